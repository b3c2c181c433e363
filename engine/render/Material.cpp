/*
 * Stores material and global shader values in maps keyed by integer property ids. Names become ids
 * through one process-wide table, so an id means the same property in every material and in the
 * globals. Setters create entries, while getters look them up without inserting and return a
 * default when nothing is found. Colours are converted to vectors and kept in the vector map.
 */
#include "engine/render/Material.h"

#include <unordered_map>
#include <vector>

namespace engine {

namespace {

struct PropertyNames {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names{""};  // id 0 is no property
};
// Built on first use, so it is ready even when another file's static initialiser asks for an id.
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

struct Globals {
    std::map<int, float> floats;
    std::map<int, Vector4> vectors;
};
Globals& G() {
    static Globals g;
    return g;
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
    PropertyNames& n = Names();
    std::string key(name);
    auto it = n.ids.find(key);
    if (it != n.ids.end()) return it->second;
    // The id is the index the name is about to take, so it must be read before push_back. The
    // first name gets 1, the next 2, and ids are never reused.
    const int id = static_cast<int>(n.names.size());
    n.names.push_back(key);
    n.ids.emplace(std::move(key), id);
    return id;
}

const std::string& Shader::IDToName(int id) {
    const PropertyNames& n = Names();
    // Zero, negative and unknown ids all read as the empty name.
    if (id <= 0 || id >= static_cast<int>(n.names.size())) return n.names[0];
    return n.names[static_cast<std::size_t>(id)];
}

void Shader::SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
void Shader::SetGlobalFloat(int id, float value) { G().floats[id] = value; }
// Reading by name also interns the name, though it stores no value.
float Shader::GetGlobalFloat(std::string_view name) { return GetGlobalFloat(PropertyToID(name)); }
float Shader::GetGlobalFloat(int id) {
    auto it = G().floats.find(id);
    return it == G().floats.end() ? 0.0f : it->second;
}
void Shader::SetGlobalColor(std::string_view name, const Color& value) { SetGlobalColor(PropertyToID(name), value); }
void Shader::SetGlobalColor(int id, const Color& value) { G().vectors[id] = Vector4(value); }
Color Shader::GetGlobalColor(std::string_view name) { return GetGlobalColor(PropertyToID(name)); }
Color Shader::GetGlobalColor(int id) { return Color(GetGlobalVector(id)); }
void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
    SetGlobalVector(PropertyToID(name), value);
}
void Shader::SetGlobalVector(int id, const Vector4& value) { G().vectors[id] = value; }
Vector4 Shader::GetGlobalVector(std::string_view name) { return GetGlobalVector(PropertyToID(name)); }
Vector4 Shader::GetGlobalVector(int id) {
    // find rather than operator[], which would insert an entry and make HasGlobalVector report an
    // unset value as set.
    auto it = G().vectors.find(id);
    return it == G().vectors.end() ? Vector4::zero : it->second;
}
bool Shader::HasGlobalVector(int id) { return G().vectors.count(id) != 0; }
// Drops values only; interned names stay, so ids held elsewhere remain valid.
void Shader::ClearGlobals() {
    G().floats.clear();
    G().vectors.clear();
}

// White has to be stored explicitly, since an unset colour reads as the zero vector.
Material::Material(std::string shaderName) : _shader(std::move(shaderName)) { SetColor(Color::white); }

// The id is looked up once and kept, sparing color() a string lookup on each call.
int Material::kColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}
int Material::kMainTexId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}

float Material::GetFloat(int id) const {
    auto it = _floats.find(id);
    return it == _floats.end() ? 0.0f : it->second;
}
Vector4 Material::GetVector(int id) const {
    auto it = _vectors.find(id);
    return it == _vectors.end() ? Vector4::zero : it->second;
}
std::shared_ptr<Texture2D> Material::GetTexture(int id) const {
    auto it = _textures.find(id);
    return it == _textures.end() ? nullptr : it->second.texture;
}
Vector2 Material::GetTextureOffset(int id) const {
    auto it = _textures.find(id);
    return it == _textures.end() ? Vector2::zero : it->second.offset;
}
// Scale defaults to one, not zero, matching a fresh TextureSlot.
Vector2 Material::GetTextureScale(int id) const {
    auto it = _textures.find(id);
    return it == _textures.end() ? Vector2::one : it->second.scale;
}
// A texture slot counts even if only its offset or scale was set, or its texture is null.
bool Material::HasProperty(int id) const { return _floats.count(id) || _vectors.count(id) || _textures.count(id); }

// Whole maps are replaced, so properties that `other` lacks disappear here. Textures are shared,
// not duplicated.
void Material::CopyPropertiesFromMaterial(const Material& other) {
    _renderQueue = other._renderQueue;
    _floats = other._floats;
    _vectors = other._vectors;
    _textures = other._textures;
}

// Every caller gets the same instance, so changing it through the pointer would show in everything
// still sharing it.
std::shared_ptr<Material> Material::defaultMaterial() {
    // Handed out const in spirit: renderers copy it before any change.
    static std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("Standard");
        mat->name = "Default-Material";
        return mat;
    }();
    return m;
}

}  // namespace engine
