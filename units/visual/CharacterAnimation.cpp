/*
 * Translates a unit's movement, aim and weapon state into animator parameters every frame. Update
 * gathers the inputs, PoseFor reduces them to a fire flag and a blend value, and the smoothed
 * results go to the animator. Animation events come back the other way, by name, to FightHand and
 * Footstep.
 */
#include "units/visual/CharacterAnimation.h"

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/ParticleSystem.h"
#include "units/combat/ModuleController.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/UnitBase.h"

using engine::Vector3;
using engine::Mathf::Clamp01;
using engine::Mathf::Lerp;

CharacterAnimation::CharacterAnimation() {
    // The names must match the events in the animation clips, and the handlers capture this
    // object.
    animationEvents["FightHand"] = [this](int hand) { FightHand(hand); };
    animationEvents["Footstep"] = [this](int step) { Footstep(step); };
}

CharacterAnimation::Pose CharacterAnimation::PoseFor(bool hasGun, bool moving, bool attacking) {
    Pose pose;
    pose.HasGun = hasGun;
    pose.Moving = moving;
    pose.Attacking = attacking;
    // Standing armed fire counts 2 and any other attack 1, which makes up for the missing moving
    // bit in the sum below.
    pose.Fire = (attacking ? 1 : 0) + (!moving && hasGun && attacking ? 1 : 0);
    // Armed attacks land on 4 either way: standing is 2 + 2, moving is 1 + 3. Without an attack
    // the bits alone give 0 to 3.
    const int base = pose.Fire + ((hasGun ? 2 : 0) | (moving ? 1 : 0));
    // An unarmed attack goes straight to 5, whatever the base value is.
    pose.Blend = Lerp(static_cast<float>(base), 5.0f, attacking && !hasGun ? 1.0f : 0.0f);
    return pose;
}

void CharacterAnimation::Update() {
    engine::Animator* anim = Anim.Get();
    Modules::Core::ModuleController* slot = ModuleController.Get();
    UnitBase* unit = Unit.Get();
    if (!anim || !slot || !unit) return;
    const float dt = engine::Time::deltaTime();
    const bool bot = unit->IsPlayer() == UnitOwner::Bot;
    // Normalised, so its length says only whether the unit moves; the actual speed enters through
    // speedRatio.
    const Vector3 velocity = unit->Velocity().normalized();
    const float speedRatio = unit->RefSpeed() > 0.0f ? unit->Speed / unit->RefSpeed() : 0.0f;

    float c;
    engine::NavMeshAgent* agent = unit->Agent();
    if (agent && agent->isActiveAndEnabled()) {
        c = velocity.magnitude() * speedRatio;
    } else {
        const float stick = unit->InputDir.magnitude();
        // Any push of the stick starts at half strength and half a push is already full: 0.3 gives
        // 0.8, 0.5 gives 1.
        c = (unit->InputDir.normalized().magnitude() > 0.1f ? Clamp01(stick + 0.5f) : 0.0f) * speedRatio;
    }

    const bool hasGun = slot->HasActiveModule();
    const bool moving = bot ? velocity.magnitude() > 0.5f : unit->InputDir.magnitude() > 0.1f;
    const bool attacking = bot ? slot->IsAttacking() : unit->RotationStickAxis.magnitude() > 0.1f;
    const Pose pose = PoseFor(hasGun, moving, attacking);

    // Closes a share of the gap each frame instead of jumping: at a dt of 0.02 that is a tenth of
    // the way.
    _layerWeight = Lerp(_layerWeight, attacking && !hasGun ? 1.0f : 0.0f, 5.0f * dt);
    _speedMag = Lerp(_speedMag, attacking ? 4.0f : 2.0f, 2.0f * dt);
    // Squaring c damps slow movement. With c at 0.5 and a multiplier of 1, a settled _speedMag of
    // 2 gives 0.5, while the attacking value of 4 gives 1.
    float v = Clamp01(_speedMag * c * c * unit->SpeedMulriplier);

    // Cross-fades run only when movement starts or stops. Firing clears the flag, so a unit still
    // moving afterwards fades into "Movement" again and a standing one does not play
    // "StopMovement".
    if (pose.Fire != 0) {
        _previouslyMoving = false;
    } else if (_previouslyMoving && !moving) {
        anim->CrossFade("StopMovement", 0.1f);
        _previouslyMoving = false;
    } else if (!_previouslyMoving && moving) {
        anim->CrossFade("Movement", 0.1f);
        _previouslyMoving = true;
    }

    Vector3 dir = Vector3(unit->InputDir.x, 0.0f, unit->InputDir.z).normalized();
    // Bots have no stick to read, so their direction comes from the velocity.
    if (bot) dir = Vector3(velocity.x, 0.0f, velocity.z).normalized();
    static const engine::Quaternion r45 = engine::Quaternion::AngleAxis(45.0f, Vector3::up);
    const Vector3 d2 = (r45 * transform().TransformDirection(dir)).normalized();
    // Attacking while both turned components exceed 0.5 slows the animation by a quarter: (0.71,
    // 0.71) qualifies, (0.97, 0.26) does not.
    if (attacking && std::fabs(d2.x) > 0.5f && std::fabs(d2.z) > 0.5f) v *= 0.75f;

    anim->SetFloat("Speed", v, 0.2f, 4.0f * dt);
    anim->SetFloat("Blend", pose.Blend, 0.4f, 10.0f * dt);
    anim->SetLayerWeight(1, _layerWeight);
    anim->SetFloat("HasGun", hasGun ? 1.0f : 0.0f, 0.2f, 4.0f * dt);
    anim->SetFloat("Vertical", d2.z, 0.2f, 4.0f * dt);
    anim->SetFloat("Horizontal", d2.x, 0.2f, 4.0f * dt);
    anim->SetBool("IsWalk", moving);
    anim->SetBool("IsFire", pose.Fire != 0);
    // The fades above are skipped while firing, so a unit caught in its stopping state is moved
    // out of it here.
    if (pose.Fire != 0 && anim->GetCurrentAnimatorStateInfo(0).IsName("StopMovement")) anim->Play("Movement");
}

void CharacterAnimation::FightHand(int handIndex) {
    if (Modules::Core::ModuleController* slot = ModuleController.Get()) slot->FightHand(handIndex);
}

void CharacterAnimation::Footstep(int stepIndex) {
    // The index comes from the clip's event argument, so a foot that is not set up is logged and
    // skipped.
    if (stepIndex < 0 || stepIndex >= static_cast<int>(StepTransforms.size()) || !StepTransforms[stepIndex]) {
        engine::Log::Warning("CharacterAnimation: no foot " + std::to_string(stepIndex));
        return;
    }
    const Vector3 foot = StepTransforms[stepIndex]->transform().position();
    VisualHooks& hooks = VisualHooks::Current();
    for (const engine::Ref<engine::ParticleSystem>& ps : StepsParticles) {
        engine::ParticleSystem* particles = ps.Get();
        if (!particles) continue;
        // The same particle systems serve all feet, so each is moved before it emits.
        particles->transform().SetPosition(foot);
        particles->Emit(1);
        particles->Play();
        if (hooks.PlaySound) hooks.PlaySound(Footsteps, foot);
    }
}
