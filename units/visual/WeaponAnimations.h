#pragma once
// Weapon model animations driven by their module: the machine gun's "Firing" bool, the
// rocket launcher's "Fire1".."Fire4" states per fire point, the cannon's "1stShoot" trigger.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
}
namespace Modules::Core {
class Module;
}

class MachineGunAnimation : public engine::Component {
public:
    engine::Ref<Modules::Core::Module> Module;

protected:
    void Update() override;

private:
    engine::Ref<engine::Animator> _animation;
};

class AirMissilesAnimation : public engine::Component {
public:
    engine::Ref<Modules::Core::Module> RocketLauncher;
    std::vector<std::string> clipNames;  // not used

    // The state played for fire point `index`; empty for indices past the four launchers.
    static std::string StateFor(int index);

protected:
    void Update() override;

private:
    void OnShoot(int index);

    engine::Ref<engine::Animator> _animation;
    bool _alreadyAddListeners = false;
};

class CannonAnimation : public engine::Component {
public:
    engine::Ref<Modules::Core::Module> Module;

protected:
    void Start() override;

private:
    engine::Ref<engine::Animator> _animation;
};
