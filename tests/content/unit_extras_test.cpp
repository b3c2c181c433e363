// The unit and weapon templates in the match scene: the player's character wears the account's
// skin; a flying vehicle shows its entry circle once
// its drop has ended, and when it dies its wreck leaves the unit, crashes, throws its blades off
// and is gone; a beam weapon's line reaches the weapon's range while it fires; a damage number
// removes itself.
#include <gtest/gtest.h>

#include "IslandScene.h"

#include <optional>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/RectTransform.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/vehicles/DeadUnitController.h"
#include "units/visual/ChangeSkin.h"
#include "units/visual/Line.h"

namespace {

using engine::Vector3;

class UnitExtras : public contenttest::IslandScene {
protected:
    void Tune(content::Tuning& tuning) override {
        tuning.BotsTurnOn = false;
        tuning.PlayerLands = false;
    }
};

TEST_F(UnitExtras, AVehicleShowsItsEntryCircleAfterItsDropAndCrashesWhenItDies) {
    engine::GameObject* vehicle = Make(content::VehicleFlyPath, Vector3(5.0f, 0.0f, 5.0f));
    engine::GameObject* circle = vehicle->transform().Find("EnterCircle") ? &vehicle->transform().Find("EnterCircle")->gameObject() : nullptr;
    ASSERT_NE(circle, nullptr);
    Step(0.5f);
    EXPECT_FALSE(circle->activeSelf()) << "shown before the drop ended";
    Step(1.0f);
    EXPECT_TRUE(circle->activeSelf());

    auto* crash = vehicle->GetComponentInChildren<DeadUnitController>(true);
    ASSERT_NE(crash, nullptr);
    const engine::Ref<engine::GameObject> wreck(&crash->gameObject());
    UnitBase* unit = vehicle->GetComponentInChildren<UnitBase>(true);
    auto* health = unit->gameObject().GetComponent<HealthUnitController>();
    ASSERT_NE(health, nullptr);
    health->ApplyDamage(unit->transform().position(), 100000.0f, true, nullptr, false);
    Step(0.2f);
    ASSERT_TRUE(wreck);
    EXPECT_EQ(wreck->transform().parent(), nullptr) << "the wreck outlives the unit";
    EXPECT_TRUE(crash->IsFalling() || crash->HasLanded());
    Step(3.0f);
    EXPECT_TRUE(crash->HasLanded());
    // The blades flew off with bodies of their own.
    EXPECT_FALSE(wreck->GetComponentsInChildren<engine::Rigidbody>(true).empty());
    Step(8.0f);
    EXPECT_FALSE(wreck) << "the wreck is removed once it has sunk";
}

// The player's character wears the account's skin, each bot one of the skins drawn at random.
TEST_F(UnitExtras, ThePlayerWearsTheAccountsSkin) {
    engine::GameObject* account = engine::GameObject::Create("Account");
    auto* provider = account->AddComponent<engine::ui::RectTransform>();
    VisualHooks::Current().AccountSkinIndex.Provide(*provider, [] { return std::optional<int>(5); });
    UnitBase* player = Make(content::CharacterPlayerUnitPath, Vector3(2.0f, 0.0f, 2.0f))->GetComponentInChildren<UnitBase>(true);
    UnitBase* bot = Make(content::CharacterBotUnitPath, Vector3(-2.0f, 0.0f, 2.0f))->GetComponentInChildren<UnitBase>(true);
    Step(0.1f);
    ASSERT_TRUE(player->Visual && bot->Visual);
    EXPECT_EQ(player->Visual->name(), "Skin5");
    EXPECT_EQ(player->Visual->transform().parent()->gameObject().GetComponent<ChangeSkin>()->RndSkin(), 5);
    const std::string botSkin = bot->Visual->name();
    EXPECT_EQ(botSkin.rfind("Skin", 0), 0u) << botSkin;
    // The weapon slot holds its weapons in the skin's hand.
    auto* slot = player->gameObject().GetComponent<Modules::Core::ModuleController>();
    ASSERT_TRUE(slot && slot->ModuleParent);
    EXPECT_TRUE(slot->ModuleParent->transform().IsChildOf(player->Visual->transform()));
}

TEST_F(UnitExtras, ABeamReachesItsWeaponsRangeWhileItFires) {
    const content::WeaponTuning* laser = content::CurrentTuning().Weapon(ObjectType::Laser);
    ASSERT_NE(laser, nullptr);
    engine::GameObject* weapon = Make((std::string(content::ModulePathPrefix) + laser->Name).c_str(), Vector3::zero);
    auto* line = weapon->GetComponent<Line>();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->Lines.size(), 1u);
    engine::LineRenderer* beam = line->Lines[0].Get();
    ASSERT_NE(beam, nullptr);
    auto* module = weapon->GetComponent<Modules::Core::Module>();
    EXPECT_EQ(module->Line.Get(), line);
    // Held still: unequipped, the module would call the firing off every frame.
    module->SetEnabled(false);
    line->SetIsFiring(true);
    Step(0.1f);
    EXPECT_NEAR(beam->GetPosition(1).z, laser->Config->Range, 1e-4f);
    line->SetIsFiring(false);
    Step(0.1f);
    EXPECT_EQ(beam->GetPosition(1), Vector3::zero);
}

TEST_F(UnitExtras, ADamageNumberRemovesItself) {
    const engine::Ref<engine::GameObject> number(Make(content::DamageTextPath, Vector3::zero));
    Step(0.5f);
    EXPECT_TRUE(number);
    Step(1.0f);
    EXPECT_FALSE(number);
}

}  // namespace
