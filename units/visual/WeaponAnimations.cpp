/*
 * The machine gun copies its module's state to the animator every frame, while the other two
 * subscribe once and play only when a shot event arrives.
 */
#include "units/visual/WeaponAnimations.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "units/combat/Module.h"
#include "units/kinds/UnitBase.h"

void MachineGunAnimation::Update() {
    // Looks again each frame until an animator is found.
    if (!_animation) _animation = GetComponent<engine::Animator>();
    engine::Animator* animation = _animation.Get();
    Modules::Core::Module* module = Module.Get();
    if (animation && module) animation->SetBool("Firing", module->OnAttackNow());
}

// Index 0 gives "Fire1" and 3 gives "Fire4"; -1 or 4 gives an empty string, which OnShoot skips.
std::string AirMissilesAnimation::StateFor(int index) {
    if (index < 0 || index > 3) return {};
    return "Fire" + std::to_string(index + 1);
}

void AirMissilesAnimation::Update() {
    if (_alreadyAddListeners) return;
    // Set even if RocketLauncher is null, so that reference must be assigned before the first
    // Update.
    _alreadyAddListeners = true;
    _animation = GetComponent<engine::Animator>();
    if (Modules::Core::Module* module = RocketLauncher.Get())
        module->OnEveryShoot.AddListener(*this, [this](int index) { OnShoot(index); });
}

void AirMissilesAnimation::OnShoot(int index) {
    const std::string state = StateFor(index);
    engine::Animator* animation = _animation.Get();
    if (!state.empty() && animation) animation->Play(state, 0, 0.0f);
}

void CannonAnimation::Start() {
    if (!_animation) _animation = GetComponent<engine::Animator>();
    // Module is read once, so assigning it after Start adds no listener.
    if (Modules::Core::Module* module = Module.Get())
        module->OnFirstShoot.AddListener(*this, [this] {
            if (engine::Animator* animation = _animation.Get()) animation->SetTrigger("1stShoot");
        });
}
