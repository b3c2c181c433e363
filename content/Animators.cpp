// The animator controllers the code drives, by the parameter and state names it uses.
#include <memory>

#include "content/MatchContent.h"
#include "engine/animation/AnimatorController.h"

namespace content {

namespace {

using engine::AnimatorConditionMode;
using engine::AnimatorControllerParameterType;

// A character: walks and stops on layer 0, strikes with the bare hand on layer 1, and raises
// its footsteps and the strike's hit as animation events.
std::shared_ptr<engine::AnimatorController> Character() {
    auto c = std::make_shared<engine::AnimatorController>("Character");
    for (const char* f : {"Speed", "Blend", "HasGun", "Vertical", "Horizontal"}) c->AddFloat(f, 0.0f);
    c->AddBool("IsWalk", false);
    c->AddBool("IsFire", false);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true).AddTransition("Movement").AddCondition(AnimatorConditionMode::If, 0.0f, "IsWalk");
    auto& move = base.AddState("Movement", 0.8f, true);
    move.AddEvent(0.25f, "Footstep", 0).AddEvent(0.75f, "Footstep", 1);
    auto& toStop = move.AddTransition("StopMovement");
    toStop.AddCondition(AnimatorConditionMode::IfNot, 0.0f, "IsWalk");
    toStop.duration = 0.1f;
    auto& stop = base.AddState("StopMovement", 0.3f, false);
    stop.AddTransition("Movement").AddCondition(AnimatorConditionMode::If, 0.0f, "IsWalk");
    auto& toIdle = stop.AddTransition("Idle");
    toIdle.hasExitTime = true;
    c->AddLayer("Hand", 0.0f).AddState("Strike", 0.6f, true).AddEvent(0.5f, "FightHand", 0);
    return c;
}

// The character falling past the camera at the start of the match.
std::shared_ptr<engine::AnimatorController> Fall() {
    auto c = std::make_shared<engine::AnimatorController>("Fall");
    c->AddParameter("FallFast", AnimatorControllerParameterType::Trigger);
    auto& base = c->AddLayer("Base Layer");
    base.AddState("Fall", 1.0f, true)
        .AddTransition("FallFast")
        .AddCondition(AnimatorConditionMode::If, 0.0f, "FallFast");
    base.AddState("FallFast", 0.5f, true);
    return c;
}

}  // namespace

void RegisterAnimators() {
    engine::AnimatorController::Register(CharacterAnimatorPath, Character());
    engine::AnimatorController::Register(FallAnimatorPath, Fall());
}

}  // namespace content
