// The content's match scene with the landing on: the island's map on the start canvas, a press
// on it during the count-down, and the player's unit coming down by parachute where the map
// points (or, without a press, at the marker's random first placement).
#include <cmath>
#include <vector>

#include "content/MatchContent.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Rendering.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "match/MapPlaceSelection.h"
#include "match/Marker.h"
#include "presentation/LevelCameraController.h"
#include "tests/match/flow/MatchFixture.h"

namespace matchtest {
namespace {

using engine::Vector2;
using engine::Vector3;

// The parachute opens this far beside the world landing marker (towards the fall's end).
constexpr float kParachuteOffset = 1.3f;

Vector3 Flat(Vector3 v) { return Vector3(v.x, 0.0f, v.z); }

class LandingInTheMatchScene : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        content::CurrentTuning().PlayerLands = true;
        engine::ResetRenderGlobals();
        // Rendering, so the falling character can leave the view.
        engine::InstallRendering(eng, true, engine::WindowOptions{"landing", 1280, 720});
        engine::Screen::SetResolution(1280, 720, false);
        engine::ui::EventSystem::Ensure(eng).SetInputSource(&pointers);
    }
    void TearDown() override {
        OfflineMatch::TearDown();
        engine::ResetRenderGlobals();
    }

    // The match, a couple of frames in: the count-down runs and the map is up.
    void Load() {
        LoadMatch();
        ASSERT_TRUE(scene.session && scene.registry);
        Step(2);
        map = engine::FindGameObject("LandingMap");
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->activeInHierarchy()) << "shown during the count-down";
    }
    MainMenu::Marker* Marker() const { return map->GetComponentInChildren<MainMenu::Marker>(true); }

    // A press on the map at a fraction of its width and height from its lower-left corner.
    void PressMap(Vector2 fraction) {
        ASSERT_TRUE(map);
        const engine::Rect r = engine::ui::RequireRectTransform(*map).screenRect();
        pointers.Press(0, Vector2(r.xMin() + r.width * fraction.x, r.yMin() + r.height * fraction.y));
        Step();
        pointers.Release(0);
        Step();
    }

    // Plays on until the player's unit has come down; checks it is filed, driven and on the
    // ground, and that the map went with the count-down.
    UnitBase* Landed() {
        StepUntil([&] { return scene.session->GameStarted; }, 10.0f);
        EXPECT_TRUE(scene.session->GameStarted);
        EXPECT_TRUE(map && !map->activeInHierarchy()) << "the map goes with the count-down";
        EXPECT_EQ(scene.registry->ActiveUnit(), nullptr) << "not before the parachute is down";
        StepUntil([&] { return scene.registry->ActiveUnit() != nullptr; }, 10.0f);
        UnitBase* unit = scene.registry->ActiveUnit();
        if (!unit) return nullptr;
        EXPECT_EQ(unit->IsPlayer(), UnitOwner::Player);
        EXPECT_EQ(scene.input->Character.Get(), unit);
        const Vector3 at = unit->transform().position();
        engine::NavMeshHit ground;
        EXPECT_TRUE(engine::NavMesh::SamplePosition(at, ground, 0.5f, engine::NavMesh::AllAreas));
        EXPECT_NEAR(at.y, ground.position.y, 0.05f);
        return unit;
    }

    engine::ui::ManualInputSource pointers;
    engine::Ref<engine::GameObject> map;
};

TEST_F(LandingInTheMatchScene, APressOnTheMapLandsThePlayerWhereItPointsOnTheIsland) {
    struct Case {
        const char* where;
        Vector2 fraction;  // of the map, from its lower-left corner
    };
    for (const Case& c : {Case{"upper right corner", Vector2(0.99f, 0.99f)},
                          Case{"lower left corner", Vector2(0.01f, 0.01f)},
                          Case{"inland, north-west", Vector2(0.25f, 0.7f)}}) {
        SCOPED_TRACE(c.where);
        Load();
        PressMap(c.fraction);

        // The map depicts the island's square; a point in the sea lands on the nearest shore.
        engine::GameObject* world = Marker()->WorldMap.Get();
        ASSERT_NE(world, nullptr);
        const Vector3 size = world->transform().lossyScale();
        Vector3 expected = Flat(world->transform().position()) +
                           Vector3((c.fraction.x - 0.5f) * size.x, 0.0f, (c.fraction.y - 0.5f) * size.z);
        const float radius = content::CurrentTuning().Island.Radius;
        if (expected.magnitude() > radius) expected = expected.normalized() * radius;
        EXPECT_LT(Vector3::Distance(Flat(scene.registry->PlayerSpawnPoint), expected), 1.5f);
        // The world landing marker stands there and the camera looks at it.
        engine::GameObject* cube = MapPlaceSelection::Instance()->TestCube.Get();
        ASSERT_NE(cube, nullptr);
        EXPECT_LT(Vector3::Distance(cube->transform().position(), scene.registry->PlayerSpawnPoint), 1e-3f);
        EXPECT_EQ(scene.hub->LevelCameraController->Target(), &cube->transform());

        UnitBase* unit = Landed();
        ASSERT_NE(unit, nullptr);
        EXPECT_LT(Vector3::Distance(Flat(unit->transform().position()), expected), kParachuteOffset + 1.5f);
    }
}

TEST_F(LandingInTheMatchScene, WithoutAPressThePlayerLandsAtARandomPointOfTheIsland) {
    std::vector<Vector3> landings;
    for (std::uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        engine::Random::InitState(seed);
        Load();
        MainMenu::Marker* marker = Marker();
        ASSERT_NE(marker, nullptr);
        const Vector2 placed = marker->targetRect->anchoredPosition();
        EXPECT_EQ(placed.x, std::floor(placed.x));
        EXPECT_GE(placed.x, -350.0f);
        EXPECT_LT(placed.y, 350.0f);
        const Vector3 point = scene.registry->PlayerSpawnPoint;
        engine::NavMeshHit ground;
        EXPECT_TRUE(engine::NavMesh::SamplePosition(point, ground, 0.05f, engine::NavMesh::AllAreas))
            << "the landing point lies on the island";

        UnitBase* unit = Landed();
        ASSERT_NE(unit, nullptr);
        EXPECT_LT(Vector3::Distance(Flat(unit->transform().position()), Flat(point)), kParachuteOffset + 0.5f);
        landings.push_back(Flat(point));
    }
    ASSERT_EQ(landings.size(), 2u);
    EXPECT_GT(Vector3::Distance(landings[0], landings[1]), 1.0f) << "each match draws its own point";
}

}  // namespace
}  // namespace matchtest
