// The minimap, the large map and the HUD's pointers: where the map, the rings and the icons
// go for known zone states, and when and where the arrows point.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/VectorLine.h"
#include "foundation/GameControllers.h"
#include "match/ArenaHooks.h"
#include "match/LootBase.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "tests/engine/ui/UiFixture.h"
#include "ui/hud/HudArrow.h"
#include "ui/hud/MiniMap.h"
#include "ui/hud/Pointers.h"
#include "units/kinds/CharacterUnit.h"
#include "units/registry/UnitsController.h"

namespace {

using namespace ui_test;

// Places a player, zone circles and vehicle loot at known points and checks where the maps draw
// them and when the pointers show. World positions become map positions through the ratio of map
// size to world size, half a map unit a metre here, and the minimap then shifts them by the
// player's own place. Arrows turn by the direction from the player to their target and show within
// bands of distance. A shared fixture builds the scene; a test moves the objects, steps a frame or
// more and reads the results. Some values are refreshed later than others, so the number of frames
// stepped matters.
constexpr float kDt = 1.0f / 50.0f;

// The z turn of an arrow's rotation, in -180..180.
float TurnOf(const Quaternion& q) {
    // Euler angles come back in 0 to 360, so a turn of -45 reads as 315 and needs 360 taken off.
    float z = q.eulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

// The turn is -45 less the target's clockwise bearing from +z: ahead gives -45, right (90) gives
// -135, left (-90) gives 45. Height plays no part, as the last case shows.
TEST(HudArrowAngle, TargetsInTheFourQuadrantsAndAboveThePlayer) {
    struct Case {
        Vector3 target;
        float turn;
    };
    // Away from the origin, so a function that ignored the player's position would fail.
    const Vector3 player(5.0f, 0.0f, -3.0f);
    for (const Case& c :
         {Case{{0, 0, 10}, -45.0f}, Case{{10, 0, 0}, -135.0f}, Case{{-10, 0, 0}, 45.0f}, Case{{10, 0, 10}, -90.0f},
          Case{{-10, 0, 10}, 0.0f}, Case{{10, 0, -10}, -180.0f}, Case{{-10, 0, -10}, 90.0f}, Case{{0, 20, 10}, -45.0f}})
        EXPECT_NEAR(HudArrowAngle(player, player + c.target), c.turn, 1e-3f)
            << c.target.x << ", " << c.target.y << ", " << c.target.z;
}

// Holds the scene that the map and pointer tests share. The player and both circles start at the
// origin, so a test sets only what it needs.
class MapTest : public UiTest {
protected:
    MapTest() {
        Canvas* canvas = MakeCanvas();
        GameObject* hubObject = GameObject::Create("GameControllers");
        hub = hubObject->AddComponent<GameControllers>();
        registry = hubObject->AddComponent<UnitsController>();
        hub->UnitsController = registry;
        player = GameObject::Create("Player")->AddComponent<CharacterUnit>();
        registry->SetActiveUnit(player);
        loot = GameObject::Create("LootManager")->AddComponent<LootManager>();

        frame = MakeRect("MiniMap", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
        minimap = frame->gameObject().AddComponent<MiniMap>();
        minimap->Controller = registry;
        world = GameObject::Create("WorldMap");
        // 1000 m of world on a map 500 units wide makes half a map unit a metre, the factor behind
        // the expected positions below.
        world->transform().SetLocalScale(Vector3(1000.0f, 1.0f, 1000.0f));
        minimap->WorldMap = world;
        minimap->Map = Child("Map", {500, 500});
        minimap->redZone = Child("RedZone", {10, 10});
        minimap->RedZoneOutLine = Child("RedRing", {0, 0})->gameObject().AddComponent<VectorLine>();
        minimap->WhiteZoneLine = Child("WhiteRing", {0, 0})->gameObject().AddComponent<VectorLine>();
        red = GameObject::Create("RedCircle")->AddComponent<Circle>();
        white = GameObject::Create("WhiteCircle")->AddComponent<Circle>();
        minimap->circle = red;
        minimap->whiteCircle = white;
        minimap->CenterPivot = Child("CenterPivot", {8, 8});
        minimap->LootPivot = Child("LootPivot", {8, 8});
        // Only two icons, so that three pieces of loot are enough to run out of them.
        for (int i = 0; i < 2; ++i) minimap->flyLoots.emplace_back(Child("FlyLoot", {10, 10}));
    }
    RectTransform* Child(const std::string& name, Vector2 size) {
        // Anchors and pivot are in the middle, so anchored positions read as offsets from the
        // frame's centre.
        return MakeRect(name, frame->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    }
    // The object is moved before the loot component is added, so the component finds it in place
    // from the start.
    LootBase* VehicleLootAt(const Vector3& at) {
        GameObject* go = GameObject::Create("VehicleLoot");
        go->transform().SetPosition(at);
        return go->AddComponent<VehicleLoot>();
    }
    void Step(int frames = 1) { RunFrames(engine, frames, kDt); }

    GameControllers* hub = nullptr;
    UnitsController* registry = nullptr;
    CharacterUnit* player = nullptr;
    LootManager* loot = nullptr;
    RectTransform* frame = nullptr;
    MiniMap* minimap = nullptr;
    GameObject* world = nullptr;
    Circle* red = nullptr;
    Circle* white = nullptr;
};

TEST_F(MapTest, TheMapScrollsUnderThePlayerAndTheRingsSitOnTheZoneCircles) {
    player->transform().SetPosition(Vector3(100.0f, 0.0f, -200.0f));
    red->Radius = 200.0f;
    red->transform().SetPosition(Vector3(50.0f, 0.0f, 50.0f));
    white->Radius = 40.0f;
    white->transform().SetPosition(Vector3(-100.0f, 0.0f, 0.0f));
    Step();
    // The map moves against the player: -100 x 0.5 = -50 and 200 x 0.5 = 100.
    EXPECT_TRUE(Near(minimap->Map->anchoredPosition(), Vector2(-50.0f, 100.0f)));
    // Ring radius: 200 m is 100 map units, drawn at twice that; the zone image 36.79 x 200.
    const auto& ring = minimap->RedZoneOutLine->drawnPoints();
    ASSERT_EQ(ring.size(), 64u);
    // Point 0 is at the top, and point 16, a quarter of the 64, is at the right, so the ring runs
    // clockwise.
    EXPECT_TRUE(Near(ring[0], Vector2(0.0f, 200.0f)));
    EXPECT_TRUE(Near(ring[16], Vector2(200.0f, 0.0f)));
    EXPECT_TRUE(Near(minimap->redZone->sizeDelta(), Vector2(7358.0f, 7358.0f), 0.05f));
    // The white ring is placed on this frame's map: (-50, 100) + (-50, 0).
    EXPECT_TRUE(Near(minimap->WhiteZoneLine->rectTransform().anchoredPosition(), Vector2(-100.0f, 100.0f)));
    // 40 m are 20 map units, drawn at twice that.
    EXPECT_TRUE(Near(minimap->WhiteZoneLine->drawnPoints()[0], Vector2(0.0f, 40.0f)));
    // The red ring used the map's place of the frame before (its first: the start, 0, 0).
    EXPECT_TRUE(Near(minimap->RedZoneOutLine->rectTransform().anchoredPosition(), Vector2(25.0f, 25.0f)));
    // By the second frame the red ring has the map's place too: (25, 25) + (-50, 100) = (-25,
    // 125).
    Step();
    EXPECT_TRUE(Near(minimap->RedZoneOutLine->rectTransform().anchoredPosition(), Vector2(-25.0f, 125.0f)));

    // With the body gone the map stays on its last place.
    Object::Destroy(&player->gameObject());
    // Two frames, so that at least one full update runs without a player.
    Step(2);
    EXPECT_TRUE(Near(minimap->Map->anchoredPosition(), Vector2(-50.0f, 100.0f)));
}

TEST_F(MapTest, TheSafeZoneArrowShowsOnlyOnceAllowedAndMoreThanThreeUnitsOutside) {
    white->Radius = 10.0f;
    Step();
    EXPECT_FALSE(minimap->CenterPivot->gameObject().activeSelf());
    // Ten units beyond the circle's edge, far past the margin, so only the missing permission
    // keeps the arrow hidden.
    player->transform().SetPosition(Vector3(0.0f, 0.0f, -20.0f));
    Step();
    EXPECT_FALSE(minimap->CenterPivot->gameObject().activeSelf());  // the zone has not allowed it
    ASSERT_TRUE(ArenaHooks::Current().SetMinimapArrow);
    // The permission comes in through the arena hook, not through a field of the minimap.
    ArenaHooks::Current().SetMinimapArrow(true);
    struct Case {
        float z;
        bool shown;
    };
    // The limit is the radius of 10 plus 3. Exactly 13 is still hidden; 13.01 shows. The order
    // switches the arrow on, off and on again, so both changes are covered.
    for (const Case& c : {Case{-13.0f, false}, Case{-13.01f, true}, Case{-5.0f, false}, Case{-30.0f, true}}) {
        player->transform().SetPosition(Vector3(0.0f, 0.0f, c.z));
        Step();
        EXPECT_EQ(minimap->CenterPivot->gameObject().activeSelf(), c.shown) << c.z;
    }
    // The zone lies straight ahead on the world's z axis.
    EXPECT_NEAR(TurnOf(minimap->CenterPivot->localRotation()), -45.0f, 1e-3f);
}

TEST_F(MapTest, VehicleLootShowsAsIconsBoundedByTheIconsAndTheLootArrowWithinItsBand) {
    VehicleLootAt(Vector3(4.0f, 0.0f, 0.0f));
    Step();
    EXPECT_TRUE(minimap->flyLoots[0]->gameObject().activeSelf());
    // One piece of loot uses one icon, and the unused icon has to be hidden.
    EXPECT_FALSE(minimap->flyLoots[1]->gameObject().activeSelf());
    // 4 m to the player's right are 2 map units. The player is at the origin, so the map adds no
    // shift.
    EXPECT_TRUE(Near(minimap->flyLoots[0]->anchoredPosition(), Vector2(2.0f, 0.0f)));
    EXPECT_TRUE(minimap->LootPivot->gameObject().activeSelf());
    EXPECT_NEAR(TurnOf(minimap->LootPivot->localRotation()), -135.0f, 1e-3f);
    // More vehicle loot than icons: the nearest are shown, no icon is made up.
    VehicleLootAt(Vector3(0.0f, 0.0f, 300.0f));
    VehicleLootAt(Vector3(0.0f, 0.0f, -200.0f));
    // The loot at 300 m was added before the one at 200 m, so the second icon landing at -100
    // shows that distance decides, not the order of adding.
    Step();
    EXPECT_TRUE(minimap->flyLoots[1]->gameObject().activeSelf());
    EXPECT_TRUE(Near(minimap->flyLoots[1]->anchoredPosition(), Vector2(0.0f, -100.0f)));

    struct Case {
        float x;
        bool shown;
    };
    // The arrow shows above 3 m and below 150 m, with both limits themselves hidden. The player
    // moves along x only, so the other two pieces stay at least 200 m away and never become the
    // nearest.
    for (const Case& c :
         {Case{1.0f, false}, Case{3.0f, false}, Case{3.01f, true}, Case{-149.9f, true}, Case{-150.0f, false}})
        for (LootBase* l : {loot->Units().front().Get()}) {
            // The nearest of the three sits at x 4: move the player relative to it.
            player->transform().SetPosition(l->transform().position() - Vector3(c.x, 0.0f, 0.0f));
            Step();
            EXPECT_EQ(minimap->LootPivot->gameObject().activeSelf(), c.shown) << c.x;
        }
}

TEST_F(MapTest, WithoutVehicleLootEveryIconHidesAndTheLootArrowKeepsItsState) {
    LootBase* only = VehicleLootAt(Vector3(10.0f, 0.0f, 0.0f));
    Step();
    ASSERT_TRUE(minimap->LootPivot->gameObject().activeSelf());
    Object::Destroy(&only->gameObject());
    // The object goes during the first frame, and the second updates the map without it.
    Step(2);
    EXPECT_FALSE(minimap->flyLoots[0]->gameObject().activeSelf());
    // With no loot there is no distance to judge, so the arrow stays as the last frame with loot
    // left it.
    EXPECT_TRUE(minimap->LootPivot->gameObject().activeSelf());
}

TEST_F(MapTest, TheLargeMapDrawsTheRingsUnscrolledAtOneAndAHalfTimesTheirRadius) {
    auto* big = GameObject::Create("BigMap")->AddComponent<MovingAreaUI>();
    // The large map shares the minimap's map image, so the scale of half a unit a metre holds here
    // too.
    big->Map = minimap->Map;
    big->WorldMap = world;
    big->circle = red;
    big->whiteCircle = white;
    big->redZone = Child("BigRedZone", {10, 10});
    big->RedZoneOutLine = Child("BigRed", {0, 0})->gameObject().AddComponent<VectorLine>();
    big->WhiteZoneLine = Child("BigWhite", {0, 0})->gameObject().AddComponent<VectorLine>();
    red->Radius = 200.0f;
    red->transform().SetPosition(Vector3(100.0f, 0.0f, 0.0f));
    white->Radius = 20.0f;
    Step();
    EXPECT_TRUE(Near(big->RedZoneOutLine->rectTransform().anchoredPosition(), Vector2(50.0f, 0.0f)));
    // 200 m are 100 map units, and 1.5 times that is 150. The minimap draws the same circle at
    // 200.
    EXPECT_TRUE(Near(big->RedZoneOutLine->drawnPoints()[0], Vector2(0.0f, 150.0f)));
    EXPECT_TRUE(Near(big->redZone->sizeDelta(), Vector2(36.79f * 150.0f, 36.79f * 150.0f), 0.05f));
    // 20 m are 10 map units, drawn at 15.
    EXPECT_TRUE(Near(big->WhiteZoneLine->drawnPoints()[0], Vector2(0.0f, 15.0f)));
}

TEST_F(MapTest, TheWarningImagePulsesFromItsFromToItsToSizeWhileFadingInOnceASecond) {
    RectTransform* r = Child("Warning", {10, 10});
    auto* image = r->gameObject().AddComponent<Image>();
    image->SetColor(Color(1, 0, 0, 0.8f));
    r->gameObject().AddComponent<MovingAreaRedImageFlow>();
    // Half a second is half a pulse: the size is midway and the alpha is half of the image's own
    // 0.8.
    Step(25);
    EXPECT_TRUE(Near(r->sizeDelta(), Vector2(110.0f, 110.0f), 0.5f));
    EXPECT_NEAR(image->color().a, 0.4f, 0.02f);
    // 51 frames are 1.02 s, so the size has dropped back to just above where a pulse begins.
    Step(26);  // a fresh pulse
    EXPECT_LT(r->sizeDelta().x, 102.0f);
    // Off and on again: the pulse begins anew.
    r->gameObject().SetActive(false);
    r->gameObject().SetActive(true);
    // A tenth of a second into the pulse, the size must still be near its start.
    Step(5);
    EXPECT_LT(r->sizeDelta().x, 105.0f);
}

// ---------------------------------------------------------------- pointers

TEST_F(MapTest, TheLootPointerShowsWithinItsBandAndRetargetsEveryHalfSecond) {
    GameObject* arrow = GameObject::Create("Arrow");
    auto* pointer = GameObject::Create("ShowWhereLoot")->AddComponent<ShowWhereLoot>();
    pointer->Arrow = arrow;
    // The pointer has to hide an arrow that was active when it was handed over.
    Step();
    EXPECT_FALSE(arrow->activeSelf());  // no vehicle loot
    LootBase* vehicle = VehicleLootAt(Vector3(10.0f, 0.0f, 0.0f));
    Step();
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_NEAR(pointer->Angle(), -135.0f, 1e-3f);
    // Moved behind the player: the target angle waits for the next check, the turn eases.
    vehicle->transform().SetPosition(Vector3(-10.0f, 0.0f, 0.0f));
    // 0.2 s is less than the half second between checks, so Angle() still gives the old direction.
    Step(10);
    EXPECT_NEAR(pointer->Angle(), -135.0f, 1e-3f);
    // 0.6 s after the move a check must have run. Angle() then gives the new target at once, while
    // the visible turn may still be on its way.
    Step(20);
    EXPECT_NEAR(pointer->Angle(), 45.0f, 1e-3f);
    struct Case {
        float x;
        bool shown;
    };
    // This pointer has its own band, above 1.5 m and below 15 m, much narrower than that of the
    // minimap's loot arrow.
    for (const Case& c : {Case{-1.5f, false}, Case{-1.6f, true}, Case{-14.9f, true}, Case{-15.0f, false}}) {
        vehicle->transform().SetPosition(Vector3(c.x, 0.0f, 0.0f));
        // 0.6 s, longer than the time between two checks, so the new distance is sure to have been
        // looked at.
        Step(30);
        EXPECT_EQ(arrow->activeSelf(), c.shown) << c.x;
    }
}

TEST_F(MapTest, TheZonePointerShowsOnlyOutsideTheWhiteCircle) {
    auto* zone = GameObject::Create("MovingBattleArea")->AddComponent<MovingBattleArea>();
    zone->SetEnabled(false);  // the circles are the test's: no zone sequence
    // The pointer is given no circle itself; the battle area is where the test supplies it.
    zone->WhiteCircle = white;
    white->Radius = 10.0f;
    // With its centre at z 10 and a radius of 10, the circle's edge passes through the origin,
    // where the first case stands.
    white->transform().SetPosition(Vector3(0.0f, 0.0f, 10.0f));
    RectTransform* r = Child("ShowWhereWhiteArea", {10, 10});
    GameObject* arrow = GameObject::Create("Arrow");
    r->gameObject().AddComponent<ShowWhereWhiteArea>()->Arrow = arrow;
    struct Case {
        float z;
        bool shown;
    };
    // On the edge counts as inside, and a hundredth of a unit beyond it is enough. There is no
    // margin of 3 as for the minimap's arrow.
    for (const Case& c : {Case{0.0f, false}, Case{-0.01f, true}, Case{5.0f, false}}) {
        player->transform().SetPosition(Vector3(0.0f, 0.0f, c.z));
        Step();
        EXPECT_EQ(arrow->activeSelf(), c.shown) << c.z;
    }
    // The pointer turns its own rectangle and switches a separate arrow. The circle lies straight
    // ahead in all three cases, so the turn is the same although the arrow was hidden last.
    EXPECT_NEAR(TurnOf(r->localRotation()), -45.0f, 1e-3f);
}

TEST_F(MapTest, TheVehicleIndicatorStaysWithinItsBandAndHidesWhileItsUnitIsClearOfTheEdges) {
    GameObject* camObject = GameObject::Create("Camera");
    camObject->SetTag("MainCamera");
    auto* cam = camObject->AddComponent<engine::Camera>();
    // Ten units back and looking along +z, so a unit at the origin appears in the middle of the
    // screen.
    camObject->transform().SetPosition(Vector3(0.0f, 0.0f, -10.0f));
    // Anchored to the bottom left, so positions count from that corner. Half its size, 50 by 30,
    // is part of the limits checked below.
    RectTransform* icon =
        MakeRect("Indicator", MakeCanvas("Overlay")->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 60});
    GameObject* shown = GameObject::Create("Shown");
    // Visibility is read from a child, because the placer sits on the icon itself and has to keep
    // running while nothing is shown.
    shown->transform().SetParent(&icon->transform(), false);
    auto* placer = icon->gameObject().AddComponent<UnitIndicatorPlacer>();
    placer->cam = cam;
    placer->canvas = icon->canvas();
    Step();
    EXPECT_TRUE(placer->IsEmpty());
    EXPECT_FALSE(shown->activeSelf());

    GameObject* vehicle = GameObject::Create("Vehicle");
    placer->SetObject(ObjectType::FlyUnit, vehicle);
    Step();  // straight ahead: mid-screen
    EXPECT_FALSE(shown->activeSelf());
    vehicle->transform().SetPosition(Vector3(0.0f, -100.0f, 1.0f));  // far below the screen
    Step();
    EXPECT_TRUE(shown->activeSelf());
    // The lowest place is half the icon's height plus a margin of 142.
    EXPECT_NEAR(icon->anchoredPosition().y, 30.0f + 142.0f, 1e-3f);
    vehicle->transform().SetPosition(Vector3(-100.0f, 100.0f, 1.0f));  // beyond the top left
    Step();
    // The upper limit depends on the canvas height, so it is read here and not written as a
    // number.
    const Vector2 size = icon->canvas()->rectTransform().rect().size();
    // The left margin is 82.6. At the top it is 70, half of the one at the bottom, so each side
    // has its own limit.
    EXPECT_NEAR(icon->anchoredPosition().x, 50.0f + 82.6f, 1e-3f);
    EXPECT_NEAR(icon->anchoredPosition().y, size.y - 30.0f - 70.0f, 1e-3f);
    // The unit is still beyond the corner, so only Disable() can be what hides the icon.
    placer->Disable();
    Step();
    EXPECT_FALSE(shown->activeSelf());
}

TEST_F(MapTest, TheClockDialRunsOneSecondThenHides) {
    GameObject* go = GameObject::Create("Clock");
    auto* mask = go->AddComponent<Image>();
    auto* clock = go->AddComponent<UnitClock>();
    clock->greenMask = mask;
    EXPECT_FALSE(go->activeSelf());  // hidden at creation
    // Activation starts the dial; it needs no other call.
    go->SetActive(true);
    Step(25);
    // Half of the one second has passed. The tolerance leaves room for one frame more or less,
    // each worth 0.02.
    EXPECT_NEAR(mask->fillAmount(), 0.52f, 0.03f);
    EXPECT_TRUE(go->activeSelf());
    // 51 frames in all, just past the full second.
    Step(26);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(MapTest, APointIsInViewWithinTheScreenAndItsMargins) {
    GameObject* camObject = GameObject::Create("Camera");
    // The check is handed no camera, and this tagged one is the only camera the test makes.
    camObject->SetTag("MainCamera");
    camObject->AddComponent<engine::Camera>();
    camObject->transform().SetPosition(Vector3(0.0f, 0.0f, -10.0f));
    auto* check = GameObject::Create("Check")->AddComponent<CheckVisibility>();
    Step();
    EXPECT_TRUE(check->InView(Vector3::zero));
    // Ten times as far to the side as ahead, about 84 degrees off the line of sight.
    EXPECT_FALSE(check->InView(Vector3(0.0f, 0.0f, 1e6f) + Vector3(1e7f, 0.0f, 0.0f)));
    check->BordersByScreenPercent = 0.5f;
    // The origin lies in the exact middle of the screen and still counts as in view with the
    // border set to a half.
    EXPECT_TRUE(check->InView(Vector3::zero));
}

}  // namespace
