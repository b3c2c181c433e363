/*
 * Keeps templates and texts in one process-wide registry and turns templates or build functions
 * into object trees. Each build runs between BeginBuild and EndBuild on the current Engine, so an
 * Engine must exist. A std::exception thrown while building is logged, and the partly built root
 * is still finished and returned.
 */
#include "engine/core/Resources.h"

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct Registry {
    std::map<std::string, Template, std::less<>> templates;
    std::map<std::string, std::string, std::less<>> texts;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

void Resources::RegisterTemplate(std::string path, std::function<void(GameObject&)> build) {
    // The path is copied here because the next line moves it into the key. Registering a path
    // again replaces the template in place, so pointers handed out earlier see the new content.
    Template t{path, std::move(build)};
    Reg().templates[std::move(path)] = std::move(t);
}

// The pointer stays valid until ClearAll, since map nodes don't move when others are added.
const Template* Resources::LoadTemplate(std::string_view path) {
    auto it = Reg().templates.find(path);
    return it == Reg().templates.end() ? nullptr : &it->second;
}

std::vector<const Template*> Resources::LoadAllTemplates(std::string_view folder) {
    std::string prefix(folder);
    // The slash keeps folder "ui" from matching "uikit/button". An empty folder matches every
    // template, and results come in path order.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<const Template*> out;
    for (const auto& [path, t] : Reg().templates)
        if (prefix.empty() || path.compare(0, prefix.size(), prefix) == 0) out.push_back(&t);
    return out;
}

void Resources::RegisterText(std::string name, std::string text) { Reg().texts[std::move(name)] = std::move(text); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
    auto it = Reg().texts.find(name);
    if (it == Reg().texts.end()) return std::nullopt;
    return it->second;
}

void Resources::ClearAll() {
    Reg().templates.clear();
    Reg().texts.clear();
}

namespace {
std::string BaseName(const std::string& path) {
    auto pos = path.rfind('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}
}  // namespace

GameObject* BuildObject(std::string name, const std::function<void(GameObject&)>& build, Transform* parent) {
    Engine& engine = Engine::Current();
    // Must come before Create, which copies engine.building() into the new object's _building
    // flag.
    engine.BeginBuild();
    GameObject* root = GameObject::Create(std::move(name));
    try {
        // Parented before the build runs, so the build function can already see its parent;
        // Instantiate does it the other way round.
        if (parent) root->transform().SetParent(parent, false);
        if (build) build(*root);
    } catch (const std::exception& e) {
        Log::Exception(std::string("building '") + root->name() + "' failed: " + e.what());
    }
    engine.EndBuild(*root);
    return root;
}

GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    Engine& engine = Engine::Current();
    engine.BeginBuild();
    GameObject* root = GameObject::Create(BaseName(source.path) + "(Clone)");
    try {
        if (source.build) source.build(*root);
        if (parent) root->transform().SetParent(parent, false);
        // The pose is applied after building and parenting, so it overrides whatever the template
        // set on the root.
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
    } catch (const std::exception& e) {
        Log::Exception("instantiating '" + source.path + "' failed: " + e.what());
    }
    engine.EndBuild(*root);
    return root;
}

// Takes no pose, so the root keeps the one its build gave it, subject to how SetParent treats
// worldPositionStays.
GameObject* Instantiate(const Template& source, Transform* parent, bool worldPositionStays) {
    Engine& engine = Engine::Current();
    engine.BeginBuild();
    GameObject* root = GameObject::Create(BaseName(source.path) + "(Clone)");
    try {
        if (source.build) source.build(*root);
        if (parent) root->transform().SetParent(parent, worldPositionStays);
    } catch (const std::exception& e) {
        Log::Exception("instantiating '" + source.path + "' failed: " + e.what());
    }
    engine.EndBuild(*root);
    return root;
}

}  // namespace engine
