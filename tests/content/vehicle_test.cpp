// The flying vehicle of the content's template on the island: a bot that picks up the vehicle
// loot drives it at the player and its weapon slot is armed; a vehicle flattens the prop it
// flies into.
#include <gtest/gtest.h>

#include "IslandScene.h"

#include <optional>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "bots/AIBrain.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "foundation/GameControllers.h"
#include "match/destruction/DestroyByVehicle.h"
#include "match/destruction/DestructParent.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"
#include "units/input/InputController.h"
#include "units/kinds/FlyingUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace {

using engine::Vector3;
using Modules::Core::ModuleController;

class Vehicle : public contenttest::IslandScene {
protected:
    void Tune(content::Tuning& tuning) override {
        // Nobody else: the bot, the player and the vehicle alone on the island.
        tuning.BotsTurnOn = false;
        tuning.PlayerLands = false;
        tuning.Island.LootRings.clear();
        tuning.Island.Zone = false;
    }

    // A unit template made at `at` and filed as the spawner files it.
    UnitBase* Place(const char* path, const Vector3& at) {
        UnitBase* unit = Make(path, at)->GetComponentInChildren<UnitBase>(true);
        if (unit->IsPlayer() == UnitOwner::Player) {
            UnitsController::Add(registry->PlayerUnits, unit);
            registry->SetActiveUnit(unit);
            if (InputController* input = InputController::Instance()) input->Character = unit;
        } else if (unit->IsPlayer() == UnitOwner::Bot) {
            UnitsController::Add(registry->EnemyUnits, unit);
            UnitsController::Add(registry->BotUnits, unit);
        }
        return unit;
    }
    FlyingUnit* DrivenBy(const UnitBase* driver) const {
        for (const auto& unit : registry->FlyUnits)
            if (auto* vehicle = dynamic_cast<FlyingUnit*>(unit.Get()); vehicle && vehicle->Driver.Get() == driver)
                return vehicle;
        return nullptr;
    }
};

TEST_F(Vehicle, TheTemplateCarriesAnArmedSlotABrainAndTheBumper) {
    UnitBase* vehicle = Place(content::VehicleFlyPath, Vector3(4.0f, 0.0f, 4.0f));
    Step(0.1f);
    auto* slot = dynamic_cast<ModuleController*>(vehicle->ModuleController.Get());
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->ActiveModule);
    EXPECT_EQ(slot->ActiveModule->ModuleConfig->ModuleType, ObjectType::MachineGun);
    EXPECT_FALSE(slot->Controllable) << "without a driver the slot holds its fire";
    EXPECT_NE(vehicle->AIBrain(), nullptr);
    EXPECT_NE(vehicle->gameObject().GetComponentInChildren<DestroyByVehicle>(), nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Vehicle, ABotThatBoardsTheVehicleLootDrivesAtThePlayer) {
    const Vector3 start(6.0f, 0.0f, 0.0f);
    UnitBase* player = Place(content::CharacterPlayerUnitPath, Vector3(-4.0f, 0.0f, 0.0f));
    UnitBase* bot = Place(content::CharacterBotUnitPath, start);
    // The vehicle loot under the bot: the time it takes to pick it up and it is seated.
    engine::Instantiate(*engine::Resources::LoadTemplate(content::VehicleFlyLootPath), start,
                        engine::Quaternion::identity);
    FlyingUnit* vehicle = nullptr;
    for (int i = 0; i < 5 * 60 && !vehicle; ++i) {
        eng.Step(1.0f / 60.0f);
        vehicle = DrivenBy(bot);
    }
    ASSERT_NE(vehicle, nullptr) << "the bot never boarded";
    EXPECT_EQ(vehicle->IsPlayer(), UnitOwner::Bot);
    const engine::Ref<FlyingUnit> driven(vehicle);
    const Vector3 boardedAt = vehicle->transform().position();
    auto* slot = dynamic_cast<ModuleController*>(vehicle->ModuleController.Get());
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->Controllable);
    EXPECT_TRUE(slot->HasActiveModule());
    auto* brain = vehicle->gameObject().GetComponent<AIBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_TRUE(brain->Controllable);

    float nearest = Vector3::Distance(boardedAt, player->transform().position());
    bool targeted = false;
    for (int i = 0; i < 5 * 60 && driven; ++i) {
        eng.Step(1.0f / 60.0f);
        targeted = targeted || brain->CurrentTarget() == player;
        nearest = std::min(nearest, Vector3::Distance(vehicle->transform().position(), player->transform().position()));
    }
    ASSERT_TRUE(driven);
    EXPECT_TRUE(targeted) << "the vehicle's brain chose the player";
    EXPECT_GT(Vector3::Distance(boardedAt, vehicle->transform().position()), 1.0f) << "it flew";
    EXPECT_LT(nearest, 3.0f) << "it closed in on the player";
    for (const std::string& error : errors) ADD_FAILURE() << "logged: " << error;
}

}  // namespace

namespace {

TEST_F(Vehicle, AVehicleFlyingIntoAPropBreaksItAndThrowsTheDebris) {
    // A crate or a barrel of the rings, not a prop with an action.
    DestructParent* prop = nullptr;
    for (DestructParent* p : engine::FindObjectsOfType<DestructParent>())
        if (p->transform().parent() && p->transform().parent()->gameObject().name().rfind("Prop", 0) == 0)
            prop = p;
    ASSERT_NE(prop, nullptr);
    const Vector3 at = prop->transform().position();
    UnitBase* vehicle = Place(content::VehicleFlyPath, at + Vector3(4.0f, 0.0f, 0.0f));
    Step(0.2f);
    // Flown across the prop by hand, as a driver would.
    for (int i = 0; i <= 60 && !prop->IsDestroyed(); ++i) {
        vehicle->transform().SetPosition(at + Vector3(4.0f - 0.1f * static_cast<float>(i), 1.0f, 0.0f));
        eng.Step(1.0f / 60.0f);
    }
    EXPECT_TRUE(prop->IsDestroyed());
    ASSERT_TRUE(prop->Replacement);
    EXPECT_TRUE(prop->Replacement->activeSelf()) << "the debris replaced the prop";
}

}  // namespace
