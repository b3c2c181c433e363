#pragma once
// The navigation settings of a scene: put one in a scene to choose how its mesh is baked when
// the scene loads. With `cachePath` set, a bake is saved there and reused on later loads as
// long as the scene's geometry and the settings are unchanged.
#include <string>

#include "engine/core/Component.h"
#include "engine/navigation/NavMeshBuildSettings.h"

namespace engine {

class NavMeshSurface : public Component {
public:
    NavMeshBuildSettings settings;
    std::string cachePath;
};

}  // namespace engine
