#pragma once
// Templates (what the editor would hold as prefabs) and text assets, by resource path.
// content/ registers them at start-up; the registry is process-wide.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

// A builder fills a fresh, inactive-for-life-cycle root object; Instantiate then runs the
// creation and enable steps of everything the builder made.
struct Template {
    std::string path;
    std::function<void(GameObject& root)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class Resources {
public:
    static void RegisterTemplate(std::string path, std::function<void(GameObject&)> build);
    // nullptr when nothing is registered under the path.
    static const Template* LoadTemplate(std::string_view path);
    // Every template whose path lies under `folder` ("Destroyed" finds "Destroyed/Crate").
    static std::vector<const Template*> LoadAllTemplates(std::string_view folder);

    static void RegisterText(std::string name, std::string text);
    static std::optional<std::string> LoadText(std::string_view name);

    static void ClearAll();
};

// Creates an object from a template, at the root of the active scene or under `parent`.
GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Template& source, Transform* parent = nullptr, bool worldPositionStays = false);

// Runs `build` as a template would run, for objects made by code with several components
// whose creation steps must see each other.
GameObject* BuildObject(std::string name, const std::function<void(GameObject&)>& build, Transform* parent = nullptr);

}  // namespace engine
