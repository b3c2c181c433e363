#pragma once
// Materials: named values (floats, colours, vectors, textures and texture offsets) that the
// drawing reads, plus a render queue. Renderers share materials through shared_ptr; a
// renderer's material() copies the shared one on first use, so a change through one renderer
// never reaches the shared material or the other renderers using it.
//
// Property names are interned: Shader::PropertyToID("_Color") gives the same id every time,
// and every name-taking call has an id-taking twin. Colours and vectors share one table (a
// colour is read back as its vector and the other way round).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {

class Shader {
public:
    static int PropertyToID(std::string_view name);
    static const std::string& IDToName(int id);

    // Values every material sees, by name (the art contract: "_TimeOfDayColor", "_LightDir",
    // "_GlobalWind" ...). Unset values read as 0.
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalFloat(int id, float value);
    static float GetGlobalFloat(std::string_view name);
    static float GetGlobalFloat(int id);
    static void SetGlobalColor(std::string_view name, const Color& value);
    static void SetGlobalColor(int id, const Color& value);
    static Color GetGlobalColor(std::string_view name);
    static Color GetGlobalColor(int id);
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static void SetGlobalVector(int id, const Vector4& value);
    static Vector4 GetGlobalVector(std::string_view name);
    static Vector4 GetGlobalVector(int id);
    // Whether a global colour or vector was set.
    static bool HasGlobalVector(int id);
    // Forgets every global value (tests, and a fresh start of the world drawing).
    static void ClearGlobals();
};

class Material {
public:
    // Geometry is drawn opaque at 2000; transparent things conventionally from 3000.
    static constexpr int kDefaultRenderQueue = 2000;

    explicit Material(std::string shaderName = "Standard");
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;
    const std::string& shader() const { return _shader; }
    void SetShader(std::string shaderName) { _shader = std::move(shaderName); }

    int renderQueue() const { return _renderQueue; }
    void SetRenderQueue(int queue) { _renderQueue = queue; }

    // "_Color" (white for a new material) and "_MainTex".
    Color color() const { return GetColor(kColorId()); }
    void SetColor(const Color& c) { SetColor(kColorId(), c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture(kMainTexId()); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture(kMainTexId(), std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset(kMainTexId()); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset(kMainTexId(), offset); }
    Vector2 mainTextureScale() const { return GetTextureScale(kMainTexId()); }
    void SetMainTextureScale(Vector2 scale) { SetTextureScale(kMainTexId(), scale); }

    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    void SetFloat(int id, float v) { _floats[id] = v; }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const;
    void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
    void SetColor(int id, const Color& c) { _vectors[id] = Vector4(c); }
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const { return Color(GetVector(id)); }
    void SetVector(std::string_view name, const Vector4& v) { SetVector(Shader::PropertyToID(name), v); }
    void SetVector(int id, const Vector4& v) { _vectors[id] = v; }
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int id) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> t) {
        SetTexture(Shader::PropertyToID(name), std::move(t));
    }
    void SetTexture(int id, std::shared_ptr<Texture2D> t) { _textures[id].texture = std::move(t); }
    std::shared_ptr<Texture2D> GetTexture(std::string_view name) const {
        return GetTexture(Shader::PropertyToID(name));
    }
    std::shared_ptr<Texture2D> GetTexture(int id) const;
    void SetTextureOffset(std::string_view name, Vector2 o) { SetTextureOffset(Shader::PropertyToID(name), o); }
    void SetTextureOffset(int id, Vector2 o) { _textures[id].offset = o; }
    Vector2 GetTextureOffset(std::string_view name) const { return GetTextureOffset(Shader::PropertyToID(name)); }
    Vector2 GetTextureOffset(int id) const;
    void SetTextureScale(std::string_view name, Vector2 s) { SetTextureScale(Shader::PropertyToID(name), s); }
    void SetTextureScale(int id, Vector2 s) { _textures[id].scale = s; }
    Vector2 GetTextureScale(std::string_view name) const { return GetTextureScale(Shader::PropertyToID(name)); }
    Vector2 GetTextureScale(int id) const;

    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const;
    // Takes every value of `other`, keeping this material's name and shader.
    void CopyPropertiesFromMaterial(const Material& other);

    // The material renderers start with: white, queue 2000. Never changed by the engine.
    static std::shared_ptr<Material> defaultMaterial();

private:
    struct TextureSlot {
        std::shared_ptr<Texture2D> texture;
        Vector2 offset = Vector2::zero;
        Vector2 scale = Vector2::one;
    };
    static int kColorId();
    static int kMainTexId();

    std::string _shader;
    int _renderQueue = kDefaultRenderQueue;
    std::map<int, float> _floats;
    std::map<int, Vector4> _vectors;
    std::map<int, TextureSlot> _textures;
};

}  // namespace engine
