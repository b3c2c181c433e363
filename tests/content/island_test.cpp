// The island and the templates as the match code needs them: every point the spawner, the
// loot and the parachute use lies on the navigation mesh, the red circle starts round the whole
// island, each prop action is placed, and every template named by a path carries what its
// users look for.
#include <gtest/gtest.h>

#include "IslandScene.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/EngineSetup.h"
#include "backend/bridge/RelayRegistryBridge.h"
#include "content/Content.h"
#include "content/MatchContent.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "foundation/GameControllers.h"
#include "match/EndGameManager.h"
#include "match/Level.h"
#include "ui/endgame/EndScreens.h"
#include "match/LootBase.h"
#include "match/LootFall.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "match/Parachute.h"
#include "match/destruction/Destruct.h"
#include "match/destruction/DestructParent.h"
#include "match/destruction/RocketAction.h"
#include "match/destruction/UFOAction.h"
#include "match/destruction/WindAction.h"
#include "network/NetworkBehaviour.h"
#include "network/NetworkManager.h"
#include "presentation/LevelCameraController.h"
#include "engine/ui/Text.h"
#include "ui/hud/KillStreaks.h"
#include "ui/hud/UIController.h"
#include "engine/ui/RectTransform.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/Module.h"
#include "units/combat/Projectile.h"
#include "units/combat/ModuleController.h"
#include "units/combat/ModuleLootHelper.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"
#include "units/visual/CharacterAnimation.h"
#include "units/visual/VisionState.h"

namespace {

using engine::Vector3;

class Island : public contenttest::IslandScene {
protected:
    // The distance is measured in three dimensions, so height counts as much as a sideways offset:
    // with the default 0.5, a point 0.6 m above flat mesh fails. The comparison is strict, so a
    // hit at exactly `within` fails as well.
    static bool OnMesh(const Vector3& p, float within = 0.5f) {
        engine::NavMeshHit hit;
        return engine::NavMesh::SamplePosition(p, hit, within, 1) && (hit.position - p).magnitude() < within;
    }

    // A unit template made at `at`: its unit.
    static UnitBase* Place(const char* path, const Vector3& at) {
        return Make(path, at)->GetComponentInChildren<UnitBase>(true);
    }
};

TEST_F(Island, TheHubHoldsTheManagersTheMatchReaches) {
    EXPECT_TRUE(hub->LevelCameraController);
    EXPECT_TRUE(hub->TouchInputController);
    EXPECT_TRUE(hub->GameSessionManager);
    EXPECT_TRUE(hub->SpawnManager);
    EXPECT_TRUE(hub->SoundManager);
    EXPECT_TRUE(hub->Level);
    EXPECT_TRUE(hub->PoolManager);
    EXPECT_TRUE(hub->UIController);
    EXPECT_TRUE(hub->TimeOfDay);
    EXPECT_NE(LootManager::Instance(), nullptr);
    EXPECT_NE(MovingBattleArea::Instance(), nullptr);
    // Offline without the backend hub: a replication manager without a relay session.
    auto* network = GameSparks::NetworkFramework::Managers::NetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->NetworkStream(), nullptr);
    // gtest evaluates the streamed message only when the expectation fails, so `errors.front()` is
    // reached only with a list that is not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Island, SpawnAndLootPointsAreDistinctAndOnTheMesh) {
    // One point for each participant of a full match: the player and 20 bots.
    ASSERT_GE(registry->SpawnPlayerPoints.size(), 21u);
    std::set<std::tuple<int, int>> seen;
    for (const auto& point : registry->SpawnPlayerPoints) {
        const Vector3 p = point->transform().position();
        EXPECT_TRUE(OnMesh(p)) << point->name();
        // Positions are cut to a 10 cm grid and height is left out: (1.23, 4.56) becomes (12, 45),
        // and a second point in that cell makes `insert` report false. Truncation goes toward
        // zero, so the cells around zero are twice as wide: -0.05 and 0.05 both give 0.
        EXPECT_TRUE(seen.insert({static_cast<int>(p.x * 10), static_cast<int>(p.z * 10)}).second) << point->name();
    }
    const LootManager* loot = LootManager::Instance();
    ASSERT_NE(loot, nullptr);
    ASSERT_GE(loot->LootSpawnPoints.size(), 20u);
    for (const auto& point : loot->LootSpawnPoints) {
        ASSERT_TRUE(point);
        EXPECT_TRUE(OnMesh(point->transform().position())) << point->gameObject().name();
        // Each point must have all seven templates filled. The message names the point only, so a
        // failure leaves you to find which of the seven is missing.
        for (const engine::Template* t : {point->Module, point->SmallArmor, point->BigArmor, point->SmallHealth,
                                          point->BigHealth, point->SmallAmmo, point->BigAmmo})
            EXPECT_NE(t, nullptr) << point->gameObject().name();
    }
    ASSERT_TRUE(loot->SpawnLootPrefab);
    // The parachute lands at the world marker, at height 0.86 over the ground.
    EXPECT_TRUE(OnMesh(Vector3::zero));
    EXPECT_FLOAT_EQ(hub->Level->GetLevelHeight(), 0.0f);
}

// Online the relay server chooses the level's loot: one op 151 per point index, the module
// index within the models a module loot shows.
TEST_F(Island, TheServersLootSetUpFitsTheIsland) {
    const LootManager* loot = LootManager::Instance();
    ASSERT_NE(loot, nullptr);
    // Equality is needed, not just enough points: with fewer, some of the server's indices would
    // have no point on the island, and with more, some points would get no loot from it.
    EXPECT_EQ(static_cast<int>(loot->LootSpawnPoints.size()), backend::RelayRegistryBridge::MatchLevelLootPoints);
    engine::GameObject* module = engine::Instantiate(*engine::Resources::LoadTemplate(content::ModuleLootPath),
                                                     Vector3(6.0f, 0.0f, 6.0f), engine::Quaternion::identity);
    // The model list is a field of the loot component, so it is read from an instance made for
    // this purpose.
    EXPECT_EQ(static_cast<int>(module->GetComponent<ModuleLoot>()->Modules.size()),
              backend::RelayRegistryBridge::MatchLevelModuleModels);
}

TEST_F(Island, TheRedCircleStartsRoundTheWholeIsland) {
    const MovingBattleArea* zone = MovingBattleArea::Instance();
    ASSERT_NE(zone, nullptr);
    // Fatal, because the red circle is dereferenced right below.
    ASSERT_TRUE(zone->RedCircle && zone->WhiteCircle && zone->TimeBeetwenChangingSize && zone->TimeInChangingSize);
    EXPECT_TRUE(zone->ResetupAreasOnStart);
    EXPECT_TRUE(zone->TimerSound && zone->AreaChangeSizeSound);
    const Vector3 centre = zone->RedCircle->transform().position();
    const float radius = zone->RedCircle->Radius;
    const float island = content::CurrentTuning().Island.Radius;
    // The island is measured from the origin, but the circle may sit off it, so its radius must
    // cover that offset too. With an island of 50 m and a circle 3 m off centre, anything up to 53
    // m would leave part of the shore outside.
    EXPECT_GT(radius, island + centre.magnitude());
    // Nothing walkable lies beyond it: the mesh ends at the shore.
    for (float a = 0.0f; a < 6.28f; a += 0.5f) {
        // Thirteen directions, 0 to 6 radians in steps of 0.5. In each, mesh must be found within
        // 0.5 m of a point 2 m inside the shore, and none within 1 m of a point 2 m outside, which
        // puts the edge of the mesh between 2.5 m inside and 1 m beyond the tuned radius.
        const Vector3 dir(std::sin(a), 0.0f, std::cos(a));
        EXPECT_TRUE(OnMesh(dir * (island - 2.0f)));
        EXPECT_FALSE(OnMesh(dir * (island + 2.0f), 1.0f));
    }
    // The zone's start points are drawn within its overall radius: all on the island.
    EXPECT_LE(zone->OverallRadius, island + 2.0f);
}

TEST_F(Island, PropsCarryTheirPartsAndEachActionIsPlaced) {
    std::vector<DestructParent*> props = engine::FindObjectsOfType<DestructParent>(true);
    ASSERT_GE(props.size(), 10u);
    for (DestructParent* prop : props) {
        ASSERT_TRUE(prop->Replacement) << prop->gameObject().name();
        // The replacement has to wait switched off while the prop is whole, otherwise both would
        // show in the same place.
        EXPECT_FALSE(prop->Replacement->activeSelf());
        EXPECT_TRUE(prop->sound);
        EXPECT_NE(prop->GetComponent<engine::Collider>(), nullptr);
        EXPECT_NE(prop->Replacement->GetComponent<Destruct>(), nullptr);
        EXPECT_FALSE(prop->Replacement->GetComponent<Destruct>()->Objects.empty());
    }
    EXPECT_NE(engine::FindObjectOfType<UFOAction>(true), nullptr);
    EXPECT_NE(engine::FindObjectOfType<RocketAction>(true), nullptr);
    EXPECT_NE(engine::FindObjectOfType<WindAction>(true), nullptr);
    ASSERT_NE(engine::FindObjectOfType<UFOAction>(true)->PickUpObjects.size(), 0u);
}

TEST_F(Island, SceneNetworkedComponentsHaveFixedDistinctIds) {
    const InstanceIdManager* ids = InstanceIdManager::Instance();
    ASSERT_NE(ids, nullptr);
    std::vector<int> first;
    for (const auto& b : ids->NetworkBehaviours()) {
        ASSERT_TRUE(b);
        EXPECT_NE(b->InstanceId(), 0);
        first.push_back(b->InstanceId());
    }
    // The set drops repeats, so the sizes match only when the ids are distinct: 5, 7, 5 would give
    // 2 against 3.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), first.size());
    // The zone, the loot manager and every prop.
    EXPECT_GE(first.size(), 2 + engine::FindObjectsOfType<DestructParent>(true).size());
    // Another client builds the same ids, whatever its random source did before.
    engine::Random::InitState(99);
    // Loading the level a second time rebuilds its components, so the id manager is asked for
    // again below and the earlier `ids` pointer is not used any more.
    eng.LoadScene("MainLevelMap");
    std::vector<int> again;
    for (const auto& b : InstanceIdManager::Instance()->NetworkBehaviours()) again.push_back(b->InstanceId());
    // Compares the lists element by element, so the components must register in the same order as
    // well as get the same ids.
    EXPECT_EQ(again, first);
}

// Unit templates: the child with the unit has its health and weapon slot, and the slot can
// arm every weapon.
TEST_F(Island, UnitTemplatesCarryUnitHealthAndSlot) {
    for (const char* path :
         {content::CharacterPlayerUnitPath, content::CharacterBotUnitPath, content::VehicleFlyPath}) {
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        ASSERT_NE(t, nullptr) << path;
        EXPECT_TRUE(GameSparks::NetworkFramework::Managers::NetworkManager::IsNetworkTemplate(path)) << path;
        engine::GameObject* made = engine::Instantiate(*t, Vector3(3.0f, 0.0f, 3.0f), engine::Quaternion::identity);
        UnitBase* unit = made->GetComponentInChildren<UnitBase>(true);
        ASSERT_NE(unit, nullptr) << path;
        // A character wears its skin from its first frame.
        Step(1.0f / 60.0f);
        EXPECT_NE(unit->gameObject().GetComponent<HealthUnitController>(), nullptr) << path;
        if (std::string(path) == content::VehicleFlyPath) continue;
        // The skin's animation: the states and parameters the character animation drives.
        ASSERT_TRUE(unit->Visual) << path;
        const auto* animation = unit->Visual->GetComponent<CharacterAnimation>();
        ASSERT_NE(animation, nullptr) << path;
        ASSERT_TRUE(animation->Anim && animation->Unit && animation->ModuleController) << path;
        const auto& controller = animation->Anim->runtimeAnimatorController();
        ASSERT_TRUE(controller) << path;
        EXPECT_GE(controller->LayerIndex("Hand"), 1);
        for (const char* p : {"Speed", "Blend", "HasGun", "Vertical", "Horizontal", "IsWalk", "IsFire"})
            EXPECT_GE(controller->ParameterIndex(p), 0) << p;
        EXPECT_EQ(animation->StepTransforms.size(), 2u);
        auto* slot = unit->gameObject().GetComponent<Modules::Core::ModuleController>();
        ASSERT_NE(slot, nullptr) << path;
        for (int type = 100; type <= 116; ++type) {
            slot->SpawnModule(static_cast<ObjectType>(type));
            ASSERT_TRUE(slot->ActiveModule) << path << " " << type;
            EXPECT_EQ(slot->ActiveModule->ModuleConfig->ModuleType, static_cast<ObjectType>(type));
        }
    }
    const engine::Template* parachute = engine::Resources::LoadTemplate(content::ParachutePath);
    ASSERT_NE(parachute, nullptr);
    engine::GameObject* p = engine::Instantiate(*parachute, Vector3(0.0f, 5.0f, 0.0f), engine::Quaternion::identity);
    EXPECT_NE(p->GetComponent<Parachute>(), nullptr);
    EXPECT_NE(p->transform().Find("parachute"), nullptr);
}

// A bot and the player standing in one grass patch: the bot vanishes and is no target, the
// player's own character shows through; out of the grass both are seen again.
TEST_F(Island, GrassHidesABotAndShowsThePlayerHalfSeen) {
    engine::GameObject* patch = engine::FindGameObject("GrassPatch0");
    ASSERT_NE(patch, nullptr);
    const Vector3 grass = patch->transform().position();
    struct Placed {
        UnitBase* unit;
        VisionState* vision;
        engine::MeshRenderer* skin;
    };
    // The skin worn once the unit has started: its body, the first of its shapes.
    auto worn = [](UnitBase* unit) {
        engine::GameObject* visual = unit ? unit->Visual.Get() : nullptr;
        engine::Transform* skin = visual ? visual->transform().Find("Body/astronaut") : nullptr;
        return Placed{unit, visual ? visual->GetComponent<VisionState>() : nullptr,
                      skin ? skin->gameObject().GetComponent<engine::MeshRenderer>() : nullptr};
    };
    // Within 3 m of each other, so that the bot keeps its full mode.
    UnitBase* botUnit = Place(content::CharacterBotUnitPath, grass);
    UnitBase* playerUnit = Place(content::CharacterPlayerUnitPath, grass + Vector3(1.5f, 0.0f, 0.0f));
    Step(0.1f);
    const Placed bot = worn(botUnit);
    const Placed player = worn(playerUnit);
    for (const Placed* p : {&bot, &player}) {
        ASSERT_TRUE(p->unit && p->vision && p->skin);
        // Every shape of the skin, by its name, and nothing else.
        std::size_t shapes = 0;
        for (const auto* r : p->vision->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
            if (r->gameObject().name() == "astronaut") ++shapes;
        ASSERT_GE(shapes, 1u);
        EXPECT_EQ(p->vision->skinRenderersList.size(), shapes) << "the skin, by its name";
        EXPECT_EQ(p->vision->skinRenderersList.front().Get(), p->skin);
    }
    EXPECT_TRUE(bot.vision->inGrass);
    EXPECT_EQ(bot.vision->CurrentVisibleState(), VisibleState::Invisible);
    EXPECT_FALSE(bot.skin->enabled());
    EXPECT_FALSE(VisionState::IsVisibleTarget(*bot.unit));
    ASSERT_TRUE(bot.unit->NickNameText && player.unit->NickNameText);
    EXPECT_FALSE(bot.unit->NickNameText->gameObject().activeSelf()) << "its name hides with it";
    EXPECT_TRUE(player.unit->NickNameText->gameObject().activeSelf());
    EXPECT_TRUE(player.vision->inGrass);
    EXPECT_EQ(player.vision->CurrentVisibleState(), VisibleState::HalfVisible);
    EXPECT_TRUE(player.skin->enabled());
    EXPECT_EQ(player.skin->sharedMaterial(), player.vision->SkinTransparentMaterial);
    EXPECT_LT(player.skin->sharedMaterial()->color().a, 1.0f);

    // The grass moves off them (a bot's place is its navigation agent's to keep).
    patch->transform().SetPosition(grass + Vector3(0.0f, 0.0f, -15.0f));
    Step(0.1f);
    EXPECT_FALSE(bot.vision->inGrass);
    EXPECT_EQ(bot.vision->CurrentVisibleState(), VisibleState::Visible);
    EXPECT_TRUE(bot.skin->enabled());
    EXPECT_TRUE(VisionState::IsVisibleTarget(*bot.unit));
    EXPECT_TRUE(bot.unit->NickNameText->gameObject().activeSelf());
    EXPECT_EQ(player.vision->CurrentVisibleState(), VisibleState::Visible);
    EXPECT_EQ(player.skin->sharedMaterial(), player.vision->SkinNormalMaterial);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The names over the characters: the player's always shown, a bot's for a moment after its
// health changes, both turned to the camera whichever way the unit faces.
TEST_F(Island, CharactersCarryTheirNamesOverThem) {
    UnitBase* player = Place(content::CharacterPlayerUnitPath, Vector3(2.0f, 0.0f, 2.0f));
    UnitBase* bot = Place(content::CharacterBotUnitPath, Vector3(3.5f, 0.0f, 2.0f));
    ASSERT_TRUE(player && bot);
    ASSERT_TRUE(player->NickNameText && bot->NickNameText);
    // Turned well away from its starting rotation before the frames run, so that a label merely
    // following its unit would fail the angle check below.
    player->transform().SetRotation(engine::Quaternion::Euler(0.0f, 130.0f, 0.0f));
    Step(0.5f);
    for (UnitBase* unit : {player, bot}) {
        SCOPED_TRACE(unit->gameObject().name());
        EXPECT_FALSE(unit->PlayerName.empty());
        EXPECT_EQ(unit->NickNameText->text(), unit->PlayerName);
        // Holds for the bot as well, although its name cannot be seen yet: names are shown and
        // hidden by the alpha of their colour, checked further down, and the text component stays
        // enabled.
        EXPECT_TRUE(unit->NickNameText->enabled());
        const engine::Transform& label = unit->NickNameText->transform();
        EXPECT_GT(label.position().y, unit->transform().position().y + 2.0f);
        const engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        // The label takes the camera's own rotation, within half a degree, instead of pointing at
        // the camera's position.
        EXPECT_LT(engine::Quaternion::Angle(label.rotation(), camera->transform().rotation()), 0.5f);
    }
    EXPECT_NE(player->NickNameText->text(), bot->NickNameText->text());
    EXPECT_FLOAT_EQ(player->NickNameText->color().a, 1.0f);
    EXPECT_FLOAT_EQ(bot->NickNameText->color().a, 0.0f) << "untouched, a bot's name is hidden";
    auto* health = bot->gameObject().GetComponent<HealthUnitController>();
    ASSERT_NE(health, nullptr);
    // Setting the health is enough to bring up the name; no shot or attacker is involved. By the
    // checks that follow, it is nearly opaque after 0.5 s and fully gone 3 s later.
    health->SetCurrentHealth(health->CurrentHealth() - 20.0f);
    Step(0.5f);
    EXPECT_GT(bot->NickNameText->color().a, 0.9f) << "shown after the hit";
    Step(3.0f);
    EXPECT_FLOAT_EQ(bot->NickNameText->color().a, 0.0f) << "and faded again";
    EXPECT_FLOAT_EQ(player->NickNameText->color().a, 1.0f);
}

// A player's name over the character is shown as typed, never read as markup.
TEST_F(Island, NamesOverTheCharactersAreNeverMarkup) {
    UnitBase* unit = Place(content::CharacterBotUnitPath, Vector3(2.0f, 0.0f, 2.0f));
    ASSERT_TRUE(unit && unit->NickNameText);
    unit->PlayerName = "<size=200>X";
    Step(0.2f);
    EXPECT_EQ(unit->NickNameText->visibleText(), "<size=200>X");
    for (const engine::ui::TextRun& run : unit->NickNameText->runs())
        EXPECT_FLOAT_EQ(run.style.size, unit->NickNameText->fontSizeInUnits());
}

TEST_F(Island, EveryWeaponTypeHasItsTuning) {
    const content::Tuning& tuning = content::CurrentTuning();
    // The same range of types that the unit templates' weapon slot is tested with; a type added to
    // one loop belongs in the other too.
    for (int type = 100; type <= 116; ++type) {
        const content::WeaponTuning* w = tuning.Weapon(static_cast<ObjectType>(type));
        ASSERT_NE(w, nullptr) << type;
        EXPECT_GT(w->Config->Cooldown, 0.0f) << w->Name;
        EXPECT_GT(w->Config->Range, 0.0f) << w->Name;
        // Damage is a range with its low end in x and its high end in y. The low end must be above
        // zero, and both may be equal for a fixed damage.
        EXPECT_GT(w->Config->Damage.x, 0.0f) << w->Name;
        EXPECT_GE(w->Config->Damage.y, w->Config->Damage.x) << w->Name;
        EXPECT_NE(engine::Resources::LoadTemplate(w->ProjectilePath), nullptr) << w->Name;
    }
}

// Loot templates: the manager list each is filed under and the model the module loot shows.
TEST_F(Island, LootTemplatesAreFiledUnderTheirKind) {
    using K = LootBase::PickUpType2;
    // Small and big variants share one kind, so the eight paths cover five kinds.
    const std::vector<std::pair<const char*, K>> cases{
        {content::SmallArmorLootPath, K::Armour},  {content::BigArmorLootPath, K::Armour},
        {content::SmallHealthLootPath, K::Health}, {content::BigHealthLootPath, K::Health},
        {content::SmallAmmoLootPath, K::Ammo},     {content::BigAmmoLootPath, K::Ammo},
        {content::ModuleLootPath, K::Module},      {content::VehicleFlyLootPath, K::Unit},
    };
    for (const auto& [path, kind] : cases) {
        const engine::Template* t = engine::Resources::LoadTemplate(path);
        ASSERT_NE(t, nullptr) << path;
        engine::GameObject* made = engine::Instantiate(*t, Vector3(5.0f, 0.0f, 5.0f), engine::Quaternion::identity);
        auto* loot = made->GetComponent<LootBase>();
        ASSERT_NE(loot, nullptr) << path;
        EXPECT_EQ(loot->CurrentPickUpType, kind) << path;
        EXPECT_TRUE(loot->FillAmout && loot->VisibleRenderer) << path;
        auto* trigger = made->GetComponent<engine::Collider>();
        ASSERT_NE(trigger, nullptr) << path;
        // A trigger reports overlaps without blocking movement, so a unit can walk into the loot;
        // a solid collider would stop it at the edge.
        EXPECT_TRUE(trigger->isTrigger()) << path;
    }
    engine::GameObject* module = engine::Instantiate(*engine::Resources::LoadTemplate(content::ModuleLootPath),
                                                     Vector3(6.0f, 0.0f, 6.0f), engine::Quaternion::identity);
    auto* moduleLoot = module->GetComponent<ModuleLoot>();
    // The slash descends a level: `Base` has to be a child of `ObjectLoot`, not of the root.
    EXPECT_NE(module->transform().Find("ObjectLoot/Base"), nullptr);
    ASSERT_FALSE(moduleLoot->Modules.empty());
    for (const engine::Template* model : moduleLoot->Modules) {
        engine::GameObject* shown = engine::Instantiate(*model, Vector3::zero, engine::Quaternion::identity);
        const ModuleLootHelper* helper = shown->GetComponent<ModuleLootHelper>();
        ASSERT_NE(helper, nullptr);
        // Ties each shown model to a weapon that exists: a helper type without tuning gives null
        // here.
        EXPECT_NE(content::CurrentTuning().Weapon(helper->Type), nullptr);
    }
    engine::GameObject* vehicle = engine::Instantiate(*engine::Resources::LoadTemplate(content::VehicleFlyLootPath),
                                                      Vector3(0.0f, 20.0f, 0.0f), engine::Quaternion::identity);
    const LootFall* fall = vehicle->GetComponent<LootFall>();
    ASSERT_NE(fall, nullptr);
    // No frames run in this test, so the vehicle stays where it was made, 20 m up; only its fall
    // time is checked, which must be above zero.
    EXPECT_GT(fall->FallTime, 0.0f);
}

}  // namespace

namespace {

// The ground seen from the screen's bottom edge to its top edge, through its middle.
float GroundTopToBottom(const engine::Camera& camera) {
    float z[2];
    for (int i = 0; i < 2; ++i) {
        const engine::Ray ray = camera.ViewportPointToRay(Vector3(0.5f, static_cast<float>(i), 0.0f));
        const Vector3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
        z[i] = ground.x - ground.z;
    }
    // The view looks along (-1, 0, 1) over the ground: its vertical axis runs that way.
    return std::abs(z[1] - z[0]) / std::sqrt(2.0f);
}

}  // namespace

// On a 16:9 screen the match shows about 30 m of ground from top to bottom zoomed out and 15 m
// zoomed in, round the player's unit, so a bot within a weapon's reach of it is on screen.
TEST_F(Island, TheCameraShowsThirtyMetresZoomedOutAndFifteenZoomedIn) {
    engine::Screen::SetResolution(1920, 1080, false, 60);
    registry->SetActiveUnit(Place(content::CharacterPlayerUnitPath, Vector3(5.0f, 0.0f, -3.0f)));
    LevelCameraController* rig = hub->LevelCameraController.Get();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(rig && camera);
    for (bool zoomIn : {false, true}) {
        // Held each frame: the match's start clears the flag.
        for (int i = 0; i < 6 * 60; ++i) {
            rig->SetZoomIn(zoomIn);
            eng.Step(1.0f / 60.0f);
        }
        EXPECT_NEAR(camera->fieldOfView, zoomIn ? 5.5f : 11.0f, 0.01f);
        EXPECT_NEAR(GroundTopToBottom(*camera), zoomIn ? 15.0f : 30.0f, 1.0f) << (zoomIn ? "in" : "out");
        ASSERT_NE(rig->Target(), nullptr);
        const Vector3 centre = camera->WorldToViewportPoint(rig->Target()->position());
        EXPECT_NEAR(centre.x, 0.5f, 0.01f);
        EXPECT_NEAR(centre.y, 0.5f, 0.01f);
    }
}

// Deaths in one frame give the HUD's kill feed rows that stand apart once they have slid in,
// and the rows close up apart again when the oldest goes.
TEST_F(Island, KillFeedRowsStandApart) {
    UIController* hud = hub->UIController.Get();
    ASSERT_TRUE(hud && hud->KillStreaks);
    const auto apart = [](const char* when) {
        std::vector<engine::Rect> rows;
        for (KillStreak* row : engine::FindObjectsOfType<KillStreak>(false))
            rows.push_back(engine::ui::RequireRectTransform(row->gameObject()).screenRect());
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                const engine::Rect& a = rows[i];
                const engine::Rect& b = rows[j];
                const bool overlap = a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
                EXPECT_FALSE(overlap) << when << ": rows " << i << " and " << j << " overlap";
            }
        return rows.size();
    };
    for (int i = 0; i < 4; ++i)
        hud->KillStreaks->AddKillstreak("Killer" + std::to_string(i) + "..", "Victim..", KillStreaks::KillstreakType::Weapon);
    Step(1.0f);
    EXPECT_EQ(apart("slid in"), 4u);
    hud->KillStreaks->AddKillstreak("Late..", "Victim..", KillStreaks::KillstreakType::Area);
    Step(1.7f);  // the first four have gone, the last glides up
    EXPECT_EQ(apart("closed up"), 1u);
}

// The HUD's weapon icon and rounds show only while the player's unit holds a weapon, and the two
// counts at the top say what they count.
TEST_F(Island, TheWeaponReadoutShowsOnlyWithAWeapon) {
    UIController* hud = hub->UIController.Get();
    ASSERT_TRUE(hud && hud->AmmoCount && hud->ActiveModule);
    UnitBase* player = Place(content::CharacterPlayerUnitPath, Vector3(2.0f, 0.0f, 2.0f));
    registry->SetActiveUnit(player);
    Step(0.2f);
    EXPECT_FALSE(hud->AmmoCount->gameObject().activeInHierarchy());
    EXPECT_FALSE(hud->ActiveModule->gameObject().activeInHierarchy());
    player->gameObject().GetComponent<Modules::Core::ModuleController>()->SpawnModule(ObjectType::Rifle);
    Step(0.2f);
    EXPECT_TRUE(hud->AmmoCount->gameObject().activeInHierarchy());
    EXPECT_TRUE(hud->ActiveModule->gameObject().activeInHierarchy());
    EXPECT_EQ(hud->AmmoCount->text(), std::to_string(content::CurrentTuning().Rifle->DefaultAmmoCount));
    for (const auto& [name, caption] :
         {std::pair{"CountOfPlayersCaption", "ALIVE"}, std::pair{"CountOfDestroyedEnemiesCaption", "KILLS"}}) {
        engine::GameObject* label = engine::FindGameObject(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->activeInHierarchy());
        EXPECT_EQ(label->GetComponent<engine::ui::Text>()->text(), caption);
    }
}

// The end screens are opaque over a veil of the whole screen, and no two screens that follow
// each other have their close buttons on one spot, so one click cannot close two.
TEST_F(Island, EndScreensHideWhatIsBehindAndKeepTheirButtonsApart) {
    std::vector<engine::Rect> buttons;
    auto* end = engine::FindObjectOfType<EndGameManager>(true);
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(end->PostScreen && end->Observation && end->AfterMatch);
    for (engine::GameObject* panel :
         {&end->PostScreen.component()->gameObject(), &end->Observation.component()->gameObject(),
          &end->AfterMatch.component()->gameObject()}) {
        const std::string name = panel->name();
        panel->SetActive(true);
        eng.Step(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(panel->GetComponent<engine::ui::Image>()->color().a, 1.0f) << name;
        engine::Transform* veil = panel->transform().Find("Veil");
        engine::Transform* close = panel->transform().Find("CloseButton");
        ASSERT_TRUE(veil && close) << name;
        const engine::Rect covered = engine::ui::RequireRectTransform(veil->gameObject()).screenRect();
        EXPECT_LE(covered.x, 0.0f);
        EXPECT_LE(covered.y, 0.0f);
        EXPECT_GE(covered.xMax(), static_cast<float>(engine::Screen::width()));
        EXPECT_GE(covered.yMax(), static_cast<float>(engine::Screen::height()));
        buttons.push_back(engine::ui::RequireRectTransform(close->gameObject()).screenRect());
        panel->SetActive(false);
    }
    for (std::size_t i = 0; i + 1 < buttons.size(); ++i) {
        const engine::Rect& a = buttons[i];
        const engine::Rect& b = buttons[i + 1];
        EXPECT_FALSE(a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax())
            << "the buttons of screens " << i << " and " << i + 1 << " share a spot";
    }
}

// A hit on a character's health flashes round it for a moment; every weapon carries a muzzle
// flash for its shots and every shot a burst of sparks for its hit.
TEST_F(Island, HitsShotsAndTheirEndsAreSeen) {
    UnitBase* unit = Place(content::CharacterBotUnitPath, Vector3(3.0f, 0.0f, 3.0f));
    Step(0.1f);
    engine::Transform* flash = unit->transform().Find("HitFlash");
    ASSERT_NE(flash, nullptr);
    EXPECT_FALSE(flash->gameObject().activeSelf());
    unit->gameObject().GetComponent<HealthUnitController>()->ApplyDamage(unit->transform().position(), 10.0f, true,
                                                                         nullptr, false);
    Step(1.0f / 60.0f);
    EXPECT_TRUE(flash->gameObject().activeSelf()) << "the hit shows";
    Step(0.3f);
    EXPECT_FALSE(flash->gameObject().activeSelf()) << "and goes";
    for (const content::WeaponTuning& w : content::CurrentTuning().Weapons) {
        engine::GameObject* made = engine::Instantiate(*engine::Resources::LoadTemplate(content::ModulePathPrefix + w.Name),
                                                       Vector3::zero, engine::Quaternion::identity);
        const auto* module = made->GetComponent<Modules::Core::Module>();
        ASSERT_NE(module, nullptr) << w.Name;
        EXPECT_EQ(module->Effects.size(), module->FirePoints.size()) << w.Name;
        ASSERT_NE(module->Projectile, nullptr) << w.Name;
        engine::GameObject* shot = engine::Instantiate(*module->Projectile, Vector3::zero, engine::Quaternion::identity);
        EXPECT_TRUE(shot->GetComponent<Modules::Core::Projectile>()->OnHitVFX) << w.Name;
    }
}
