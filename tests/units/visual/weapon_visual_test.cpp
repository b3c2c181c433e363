// Aim lines, weapon animations and the small unit components.
#include <gtest/gtest.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "tests/support/EngineTest.h"
#include "units/combat/DestroyAfterTime.h"
#include "units/combat/Module.h"
#include "units/kinds/UnitBase.h"
#include "units/visual/Line.h"
#include "units/visual/WeaponAnimations.h"

using engine::Vector3;
using Modules::Core::Module;

namespace {

// The frame counts in these tests rest on this: 45 frames are 0.9 seconds and 10 are 0.2.
constexpr float kFrame = 1.0f / 50.0f;

// Gives each test one controller with the parameters and states that the weapon animations address
// by name.
class WeaponVisuals : public EngineTest {
protected:
    void SetUp() override {
        engine::InstallAnimation(engine);
        controller = std::make_shared<engine::AnimatorController>("Weapon");
        controller->AddParameter("Firing", engine::AnimatorControllerParameterType::Bool);
        controller->AddParameter("1stShoot", engine::AnimatorControllerParameterType::Trigger);
        auto& base = controller->AddLayer("Base Layer");
        base.AddState("Idle", 1.0f, true);
        // No transition leads to these states, so the animator can be in one only if it was played
        // by name.
        for (const char* s : {"Fire1", "Fire2", "Fire3", "Fire4"}) base.AddState(s, 1.0f, false);
        base.AddState("Recoil", 0.5f, false);
        // The only transition in the controller, so reaching Recoil proves that the trigger was
        // set.
        base.FindState("Idle")->AddTransition("Recoil").AddCondition(engine::AnimatorConditionMode::If, 0, "1stShoot");
    }
    // A disabled module: the test drives its state and raises its events.
    Module* MakeModule(engine::GameObject& object) {
        auto* module = object.AddComponent<Module>();
        module->SetEnabled(false);
        return module;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }

    std::shared_ptr<engine::AnimatorController> controller;
};

}  // namespace

TEST_F(WeaponVisuals, AimLinesReachOutOnlyWhileFiring) {
    engine::GameObject* weapon = engine::GameObject::Create("Weapon");
    auto* line = weapon->AddComponent<Line>();
    std::vector<engine::LineRenderer*> renderers;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* o = engine::GameObject::Create("Line");
        o->transform().SetParent(&weapon->transform(), false);
        auto* r = o->AddComponent<engine::LineRenderer>();
        // The points are relative to the object, so the expected ends below are plain lengths
        // along its z axis.
        r->useWorldSpace = false;
        // Point 0 is the start and point 1 the end. The end has to exist before the line is drawn,
        // as the tests read it by index.
        r->SetPositionCount(2);
        renderers.push_back(r);
    }
    line->Lines = {renderers[0], renderers[1]};
    line->LinesWithAdditiveLength = {renderers[2]};
    line->SetIsFiring(true);
    Step();
    EXPECT_EQ(renderers[0]->GetPosition(1), Vector3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(renderers[1]->GetPosition(1), Vector3(0.0f, 0.0f, 5.0f));
    // The additive group reaches 0.1 further than the plain 5. The sum is not exact in a float,
    // hence the tolerance.
    EXPECT_NEAR(renderers[2]->GetPosition(1).z, 5.1f, 1e-6f);
    line->SetIsFiring(false);
    Step();
    // When firing stops, the end falls back onto the origin in both groups, which leaves a line of
    // no length.
    for (auto* r : renderers) EXPECT_EQ(r->GetPosition(1), Vector3::zero);

    // The module keeps the line's flag in step with its attack.
    auto* module = weapon->AddComponent<Module>();
    module->Line = line;
    module->CanBeRotated = false;
    module->SetTargeted(Vector3(0.0f, 0.0f, 4.0f));
    module->Action(true);
    Step(2);  // the line runs before the module in a frame: it draws the flag a frame later
    EXPECT_TRUE(line->IsFiring());
    EXPECT_EQ(renderers[0]->GetPosition(1), Vector3(0.0f, 0.0f, 5.0f));
}

TEST_F(WeaponVisuals, MachineGunFiresWhileItsModuleAttacks) {
    engine::GameObject* gun = engine::GameObject::Create("MachineGun");
    auto* animator = gun->AddComponent<engine::Animator>(controller);
    auto* animation = gun->AddComponent<MachineGunAnimation>();
    Module* module = MakeModule(*gun);
    animation->Module = module;
    module->SetTargeted(Vector3(0.0f, 0.0f, 3.0f));
    module->Action(true);
    Step();
    EXPECT_TRUE(animator->GetBool("Firing"));
    // A target of zero ends the attack even though Action(true) is called again, so the animation
    // has to follow the module's attack and not the last call.
    module->SetTargeted(Vector3::zero);
    module->Action(true);
    Step();
    EXPECT_FALSE(animator->GetBool("Firing"));
}

TEST_F(WeaponVisuals, RocketLauncherPlaysOneStatePerFirePoint) {
    const std::pair<int, const char*> table[] = {{0, "Fire1"}, {1, "Fire2"}, {2, "Fire3"},
                                                 {3, "Fire4"}, {4, ""},      {-1, ""}};
    // Fire points 0 to 3 give "Fire1" to "Fire4", the name being one ahead of the index. Anything
    // outside that range gives an empty name, meaning no state to play.
    for (const auto& [index, state] : table) EXPECT_EQ(AirMissilesAnimation::StateFor(index), state) << index;

    engine::GameObject* launcher = engine::GameObject::Create("Launcher");
    auto* animator = launcher->AddComponent<engine::Animator>(controller);
    auto* animation = launcher->AddComponent<AirMissilesAnimation>();
    Module* module = MakeModule(*launcher);
    animation->RocketLauncher = module;
    Step();  // listeners are added on the first frame
    // The state is read without a step in between, so the shot has to start it at once.
    module->OnEveryShoot.Invoke(2);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Fire3");
    // Ten frames take the one-second state to about 0.2, so a normalized time of 0 after the next
    // shot shows a restart.
    Step(10);
    module->OnEveryShoot.Invoke(2);  // from its start again
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    module->OnEveryShoot.Invoke(4);  // no fifth launcher
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Fire3");
    Step(5);
    // Further frames must not subscribe again, or each shot would be handled several times.
    EXPECT_EQ(module->OnEveryShoot.ListenerCount(), 1u);  // subscribed once
}

TEST_F(WeaponVisuals, CannonSetsItsTriggerOnEachShot) {
    engine::GameObject* cannon = engine::GameObject::Create("Cannon");
    auto* animator = cannon->AddComponent<engine::Animator>(controller);
    auto* animation = cannon->AddComponent<CannonAnimation>();
    Module* module = MakeModule(*cannon);
    animation->Module = module;
    // As with the launcher, the first frame adds the listener; a shot raised before it would go
    // unheard.
    Step();
    module->OnFirstShoot.Invoke();
    // Read before the next frame, because a trigger is cleared once a transition uses it. The step
    // that follows takes that transition to Recoil.
    EXPECT_TRUE(animator->GetBool("1stShoot"));
    Step();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Recoil");
}

TEST_F(WeaponVisuals, DestroyAfterTimeCountsFromItsFirstActivation) {
    engine::GameObject* number = engine::GameObject::Create("DamageText");
    // The reference turns false once the object is destroyed, whereas the raw pointer could no
    // longer be used.
    engine::Ref<engine::GameObject> alive(number);
    number->AddComponent<DestroyAfterTime>()->deathTime = 1.0f;  // set right after adding, as the damage numbers do
    // At 0.9 seconds the object must still exist, and ten frames later, at 1.1, it must be gone.
    Step(45);
    EXPECT_TRUE(alive);
    Step(10);
    EXPECT_FALSE(alive);
}
