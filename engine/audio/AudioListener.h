#pragma once
// The ears of the scene: 3D sources are attenuated by their distance to it and panned by their
// side in its frame. One per scene; when several are enabled the first one enabled is used.
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem* _system = nullptr;  // the system it registered with
};

}  // namespace engine
