#pragma once
// On a character's skin model: drives its animation controller from the unit's movement,
// weapon and attack state, and answers the model's animation events for footsteps and the
// bare-hand strike.
//
// Controller contract: states "Movement" and "StopMovement" on layer 0; floats "Speed",
// "Blend", "HasGun", "Vertical", "Horizontal"; bools "IsWalk", "IsFire"; layer 1 for the hand
// strike; events "FightHand" and "Footstep" (int argument).
#include <memory>
#include <vector>

#include "engine/animation/AnimationEventHandlers.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"

class Sound;
class UnitBase;
namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine
namespace Modules::Core {
class ModuleController;
}

class CharacterAnimation : public engine::Component, public engine::AnimationEventHandlers {
public:
    // What one frame asks of the controller, before damping.
    struct Pose {
        bool HasGun = false;
        bool Moving = false;
        bool Attacking = false;
        int Fire = 0;  // any non-zero value counts
        float Blend = 0.0f;
    };
    // Blend: 0 idle, 1 walking, 2 armed idle, 3 armed walking, 4 armed attacking, 5 hand strike.
    static Pose PoseFor(bool hasGun, bool moving, bool attacking);

    engine::Ref<engine::Animator> Anim;
    std::vector<engine::Ref<engine::ParticleSystem>> StepsParticles;
    // The feet.
    std::vector<engine::Ref<engine::GameObject>> StepTransforms;
    engine::Ref<Modules::Core::ModuleController> ModuleController;
    engine::Ref<UnitBase> Unit;
    // The hand point where weapons are held.
    engine::Ref<engine::GameObject> ModulePoint;
    std::shared_ptr<const Sound> Footsteps;

    CharacterAnimation();

    // Animation events.
    void FightHand(int handIndex);
    void Footstep(int stepIndex);

    float LayerWeight() const { return _layerWeight; }
    float SpeedMag() const { return _speedMag; }

protected:
    void Update() override;

private:
    bool _previouslyMoving = false;
    float _layerWeight = 0.0f;
    float _speedMag = 0.0f;
};
