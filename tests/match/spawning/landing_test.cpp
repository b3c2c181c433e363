// The landing: the landing point chosen on the map, the fall past the camera, the parachute's
// descent under the move stick, and the player's unit on the ground where it came down.
#include <cmath>

#include "SpawnScene.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/AnimationCurve.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Rendering.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "foundation/Sound.h"
#include "match/CharacterFallAnimation.h"
#include "match/LandingHooks.h"
#include "match/MapPlaceSelection.h"
#include "match/Marker.h"
#include "match/Parachute.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/UnitBase.h"

namespace spawntest {
namespace {

using engine::Vector2;
using engine::Vector3;

// Plays the landing from a point on the map to a unit on the ground, in an offline match with a
// camera, a start canvas and recorded camera hooks. A press or a marker turns a screen position
// into a world point; the fall leaves the camera's view, which opens a parachute near that point,
// and the parachute's touchdown brings the unit into the registry. The Landing fixture holds the
// scene that the tests share, and MarkerOnMap adds a marker with a world map of its own. Time
// moves only through the stepping helpers, so tests wire references first and then step.
engine::ui::RectTransform* Rect(const std::string& name, engine::Transform& parent, Vector2 size) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform().SetParent(&parent, false);
    engine::ui::RectTransform& r = engine::ui::RequireRectTransform(*go);
    r.SetSizeDelta(size);
    return &r;
}

class Landing : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        RegisterParachute();
        engine::ResetRenderGlobals();
        engine::InstallRendering(eng, true, engine::WindowOptions{"landing", 800, 600});
        // Kept equal to the window size: the screen's centre is then (400, 300), the origin from
        // which the pointer positions in these tests are worked out.
        engine::ui::UISystem::Ensure(eng).SetScreenSize(Vector2(800.0f, 600.0f));

        engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->transform().SetPosition(Vector3(0.0f, 20.0f, -20.0f));
        // The position has to be set first, since the rotation is worked out from where the camera
        // stands.
        cameraObject->transform().LookAt(Vector3::zero);
        camera = cameraObject->AddComponent<engine::Camera>();

        // The start canvas: a 700 px map in the middle of the screen depicting a plane of
        // 70 x 70 m at the origin (10 px a metre).
        engine::GameObject* canvasObject = engine::GameObject::Create("BattleTab");
        canvas = canvasObject->AddComponent<engine::ui::Canvas>();
        map = Rect("Map", canvasObject->transform(), Vector2(700.0f, 700.0f));
        mapMarker = Rect("MapMarker", map->transform(), Vector2(20.0f, 20.0f));
        selection = map->gameObject().AddComponent<MapPlaceSelection>();
        selection->marker = mapMarker;
        plane = engine::GameObject::Create("MapPlane");
        plane->transform().SetLocalScale(Vector3(70.0f, 70.0f, 1.0f));
        selection->MapPlane = plane;
        testCube = engine::GameObject::Create("TestCube");
        selection->TestCube = testCube;

        LandingHooks& hooks = LandingHooks::Current();
        // The hooks write into fixture members, so a test can check what the match code asked of
        // the camera without a camera controller in the scene.
        hooks.SetCameraTarget = [this](engine::Transform* t) { cameraTarget = t; };
        hooks.SetCameraZoomIn = [this](bool z) { zoomIn = z; };
        // Counting the calls as well as dropping the target tells one clear from several, which a
        // null target alone could not show.
        VisualHooks::Current().ClearCameraDebugTarget = [this] {
            cameraTarget = nullptr;
            ++cleared;
        };
        // The selection's marker, plane and cube are assigned after AddComponent, so they must be
        // in place before this first frame runs.
        Step();
    }
    void TearDown() override { engine::ResetRenderGlobals(); }

    // The fall on a child of the camera: the path runs from 10 m in front of the camera to far
    // off to its right; the falling body is a small box.
    CharacterFallAnimation* MakeFall() {
        engine::GameObject* fallObject = Child(camera->gameObject(), "Fall");
        auto* fall = fallObject->AddComponent<CharacterFallAnimation>();
        // The knots are in camera space. The last one lies 300 m aside at a depth of 10 m, about
        // 88 degrees off the view axis, so the body is bound to leave the picture; the second, at
        // 4 m aside, is only about 22 degrees off.
        for (Vector3 local : {Vector3(0.0f, 0.0f, 10.0f), Vector3(4.0f, -1.0f, 10.0f), Vector3(300.0f, -2.0f, 10.0f)}) {
            engine::GameObject* knot = Child(camera->gameObject(), "Knot");
            knot->transform().SetLocalPosition(local);
            fall->CurvePoints.emplace_back(knot);
        }
        engine::GameObject* body = Child(*fallObject, "Body");
        body->transform().SetLocalScale(Vector3::one * 0.01f);
        body->AddComponent<engine::MeshRenderer>();
        body->AddComponent<Invisble>();
        // This is the template itself, not an instance, so no parachute is in the scene until the
        // fall creates one.
        fall->ParachuteCharacter = engine::Resources::LoadTemplate(kParachutePath);
        return fall;
    }

    // Calls the selection's handler directly, without the event system; the screen position is the
    // only field filled in.
    void Press(Vector2 screen) {
        engine::ui::PointerEventData data;
        data.position = screen;
        selection->OnPointerDown(data);
    }

    // Null means that no parachute has opened yet, which the tests use both as a wait condition
    // and as an expected result.
    Parachute* FindParachute() {
        auto roots = Named("ParachuteRoot");
        return roots.empty() ? nullptr : roots[0]->GetComponent<Parachute>();
    }

    // Steps until `done` holds, at most `seconds`; whether it held.
    template <class F>
    bool StepUntil(F done, float seconds) {
        // The condition is checked before each frame, so one that already holds costs no step. The
        // frame count is cut to a whole number, and the check after the loop catches a condition
        // that the last frame made true.
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    engine::Camera* camera = nullptr;
    engine::ui::Canvas* canvas = nullptr;
    engine::ui::RectTransform* map = nullptr;
    engine::ui::RectTransform* mapMarker = nullptr;
    MapPlaceSelection* selection = nullptr;
    engine::GameObject* plane = nullptr;
    engine::GameObject* testCube = nullptr;
    // Null both before a target is requested and after a clear; read it together with the clear
    // count.
    engine::Transform* cameraTarget = nullptr;
    bool zoomIn = false;
    int cleared = 0;
};

TEST_F(Landing, FromTheChosenMapPointToAUnitOnTheGroundThere) {
    // (500, 250) on the screen is (100, -50) px from the map's centre: 10 m east, 5 m south.
    Press(Vector2(500.0f, 250.0f));
    const Vector3 chosen(10.0f, 0.0f, -5.0f);
    EXPECT_LT(Vector3::Distance(testCube->transform().position(), chosen), 1e-3f);
    EXPECT_EQ(cameraTarget, &testCube->transform());

    CharacterFallAnimation* fall = MakeFall();
    // The fall object goes away during the test, so a Ref is kept: it turns false on destruction,
    // where the raw pointer would be left dangling.
    engine::Ref<engine::GameObject> fallObject(&fall->gameObject());
    // The body has to be in view before it can leave it, so its visibility is checked before the
    // animation starts.
    Step(2);
    EXPECT_TRUE(
        fall->gameObject().transform().Find("Body")->gameObject().GetComponent<engine::MeshRenderer>()->isVisible());
    fall->StartAnimation();
    EXPECT_TRUE(zoomIn);

    // Once the body has left the view, the parachute opens above the landing marker.
    ASSERT_TRUE(StepUntil([&] { return FindParachute() != nullptr; }, 5.0f));
    Parachute* parachute = FindParachute();
    const Vector3 opened = parachute->transform().position();
    EXPECT_GT(opened.y, Parachute::kOpenHeight - 0.01f);
    EXPECT_LE(opened.y, 4.9f + 1e-3f);
    // The height is set to zero so that the bound is purely horizontal: the parachute may open up
    // to 1.3 m beside the chosen point.
    EXPECT_LE(Vector3::Distance(Vector3(opened.x, 0.0f, opened.z), chosen), 1.3f + 1e-3f);
    // The fall object is given one more frame to disappear after the parachute is found.
    Step();
    EXPECT_FALSE(fallObject);

    // Down it comes; the unit appears where it touched down, on the navigation mesh.
    engine::Ref<Parachute> chute(parachute);
    // Starting from the opening position gives the comparison below a valid value even before the
    // first frame is recorded.
    Vector3 last = opened;
    ASSERT_TRUE(StepUntil(
        [&] {
            // The parachute can be on its way out in the frame that brings the unit, so its
            // position is read only while it lives. That leaves the last airborne position to
            // compare with the landing.
            if (chute && !chute->IsDestroying()) last = chute->transform().position();
            return registry->ActiveUnit() != nullptr;
        },
        10.0f));
    UnitBase* unit = registry->ActiveUnit();
    EXPECT_EQ(unit->IsPlayer(), UnitOwner::Player);
    EXPECT_TRUE(UnitsController::Contains(registry->PlayerUnits, unit));
    EXPECT_EQ(input->Character.Get(), unit);
    // The unit component sits below a root object, and it is the root's position that is compared
    // with the touchdown.
    const Vector3 landed = unit->gameObject().transform().parent()->position();
    engine::NavMeshHit ground;
    ASSERT_TRUE(engine::NavMesh::SamplePosition(landed, ground, 0.5f, engine::NavMesh::AllAreas));
    EXPECT_NEAR(landed.y, ground.position.y, 1e-3f);
    EXPECT_NEAR(landed.x, last.x, 0.05f);
    EXPECT_NEAR(landed.z, last.z, 0.05f);
    EXPECT_LE(Vector3::Distance(Vector3(landed.x, 0.0f, landed.z), chosen), 1.3f + 0.05f);
    // The last recorded height may exceed the landing height by one frame's travel at 5 m a
    // second, plus 0.1 m of slack.
    EXPECT_LT(last.y, Parachute::kLandingHeight + 5.0f * kDt + 0.1f);
    Step();
    EXPECT_FALSE(chute);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(cameraTarget, nullptr);
    EXPECT_EQ(registry->PlayerUnits.size(), 1u);
}

TEST_F(Landing, TheMoveStickSteersTheParachuteAndTheMarkerFollows) {
    struct Case {
        Vector2 stick;
        bool drifts;
    };
    // A deflection of 0.05 must count as no input, while full deflection must steer. Both cases
    // run in one scene, so each pass resets the marker and cleans up after itself.
    for (const Case& c : {Case{Vector2(0.05f, 0.0f), false}, Case{Vector2(1.0f, 0.0f), true}}) {
        SCOPED_TRACE(c.stick.x);
        testCube->transform().SetPosition(Vector3(5.0f, 0.0f, 5.0f));
        engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate(kParachutePath),
                                                       Vector3(5.0f, 4.9f, 5.0f), engine::Quaternion::identity);
        auto* chute = root->GetComponent<Parachute>();
        // At 1 m a second, even 2.6 s of uninterrupted falling from 4.9 m leaves 2.3 m, above the
        // 1.5 m checked below.
        chute->FallSpeed = 1.0f;  // long enough to steer
        chute->AnimateParachute();
        moveStick->Axis = c.stick;
        // The opening holds the parachute above its start; then it drifts.
        Step(static_cast<int>(1.6f / kDt));
        const Vector3 opened = chute->transform().position();
        Step(static_cast<int>(1.0f / kDt));
        const Vector3 p = chute->transform().position();
        // Confirms that the parachute was still in the air for the whole measured second, so the
        // drift was not cut short by a landing.
        ASSERT_GT(p.y, 1.5f);
        const Vector3 marker = testCube->transform().position();
        const float drift = Vector3::Distance(Vector3(p.x, 0.0f, p.z), Vector3(opened.x, 0.0f, opened.z));
        if (c.drifts) {
            EXPECT_NEAR(drift, 0.7f, 0.05f);  // 0.7 m a second along its heading
            EXPECT_NEAR(marker.x, p.x, 1e-4f);
            EXPECT_NEAR(marker.z, p.z, 1e-4f);
            // Turning towards the stick's world direction: (1, 0) is turned -45 degrees.
            const Vector3 wanted = InputController::StickToWorld() * Vector3::right;
            // The parachute starts with the identity rotation, so a larger dot product than plain
            // forward gives means it has turned towards the wanted direction. It need not have got
            // all the way there.
            EXPECT_GT(Vector3::Dot(chute->transform().forward(), wanted), Vector3::Dot(Vector3::forward, wanted));
        } else {
            EXPECT_LT(drift, 1e-4f);
            // Compared exactly: without steering the marker must not be moved at all.
            EXPECT_EQ(marker, Vector3(5.0f, 0.0f, 5.0f));
            EXPECT_EQ(chute->transform().rotation(), engine::Quaternion::identity);
        }
        // The stick is shared by both passes, so it goes back to neutral, and the step lets the
        // destroyed parachute go before another is made.
        moveStick->Axis = Vector2::zero;
        engine::Object::Destroy(root);
        Step();
    }
}

TEST_F(Landing, WithoutASpawnerTheParachuteCreatesItsOwnCharacter) {
    engine::Object::Destroy(&spawner->gameObject());
    // The hub's pointer is cleared by hand along with the object, so nothing can reach the
    // destroyed spawner through it.
    hub->SpawnManager = nullptr;
    Step();
    engine::GameObject* root = engine::Instantiate(*engine::Resources::LoadTemplate(kParachutePath),
                                                   Vector3(-3.0f, 1.5f, 2.0f), engine::Quaternion::identity);
    // Assigned before any frame runs. With no spawner in the hub, this template is what the
    // parachute has to make the unit from.
    root->GetComponent<Parachute>()->MainCharacterObject =
        engine::Resources::LoadTemplate(SpawnManager::kCharacterPlayerUnitPath);
    ASSERT_TRUE(StepUntil([&] { return registry->ActiveUnit() != nullptr; }, 3.0f));
    UnitBase* unit = registry->ActiveUnit();
    EXPECT_TRUE(UnitsController::Contains(registry->PlayerUnits, unit));
    EXPECT_EQ(input->Character.Get(), unit);
    const Vector3 at = unit->transform().position();
    EXPECT_NEAR(at.x, -3.0f, 1e-3f);
    EXPECT_NEAR(at.z, 2.0f, 1e-3f);
    EXPECT_LT(std::fabs(at.y), 0.3f);
}

// The single looping state has no transitions, so nothing consumes the trigger: once set, it still
// reads true in later frames.
std::shared_ptr<engine::AnimatorController> TriggerController(const std::string& trigger) {
    auto c = std::make_shared<engine::AnimatorController>("Fall");
    c->AddParameter(trigger, engine::AnimatorControllerParameterType::Trigger);
    c->AddLayer("Base Layer").AddState("Idle", 1.0f, true);
    return c;
}

TEST_F(Landing, TheFallTurnsFastPastItsMiddleAndSpawnsOnlyOnceOutOfView) {
    CharacterFallAnimation* fall = MakeFall();
    // A short path that stays in view.
    fall->CurvePoints.resize(2);
    // One metre aside at a depth of 10 m is under 6 degrees off the axis. With the far knot
    // dropped, the body stays in view to the end of the path, and so no parachute may open.
    fall->CurvePoints[1]->transform().SetLocalPosition(Vector3(1.0f, 0.0f, 10.0f));
    auto* animator = fall->gameObject().AddComponent<engine::Animator>(TriggerController("FallFast"));
    Step();
    fall->StartAnimation();
    // The trigger must stay unset in every frame up to 0.59. The loop ends on the first time
    // beyond that, and the extra step gives the fall a frame to set it.
    while (fall->Time() <= 0.59f) {
        EXPECT_FALSE(animator->GetBool("FallFast")) << fall->Time();
        Step();
    }
    Step();
    EXPECT_TRUE(animator->GetBool("FallFast"));
    EXPECT_TRUE(FindParachute() == nullptr);

    // The body's action runs once, and not while the application quits.
    auto* invisible = fall->gameObject().GetComponentInChildren<Invisble>(true);
    int runs = 0;
    // Replaces the action the component held, so the calls below only count and cannot open a
    // parachute.
    invisible->action = [&runs] { ++runs; };
    invisible->OnApplicationQuit();
    invisible->OnBecameInvisible();
    EXPECT_EQ(runs, 0);
    // The quit flag blocks the action, so it is lowered again to show that the two calls after it
    // still run the action just once.
    invisible->exitting = false;
    invisible->OnBecameInvisible();
    invisible->OnBecameInvisible();
    EXPECT_EQ(runs, 1);
}

TEST_F(Landing, TheCameraSpaceFallShrinksTheCharacterAndWidensTheViewFirst) {
    LandingHooks::Current().CameraFOV = [] { return 30.0f; };
    engine::GameObject* character = engine::GameObject::Create("FallingCharacter");
    character->SetActive(false);
    auto* animator = character->AddComponent<engine::Animator>(TriggerController("FromFreeToFast"));
    auto* fall = engine::GameObject::Create("ParachuteAnimation")->AddComponent<ParachuteAnimation>();
    fall->Character = character;
    // The character appears about one second in: still hidden at 0.9 s, shown by 1.1 s.
    StepSeconds(0.9f);
    EXPECT_FALSE(character->activeSelf());
    StepSeconds(0.2f);
    EXPECT_TRUE(character->activeSelf());
    // The view opens to 2 x 30 = 60 degrees. Narrowing at 3 degrees a second takes off only a
    // fraction of a degree by now, so 59 is a close lower bound.
    EXPECT_GT(camera->fieldOfView, 59.0f);  // twice the match camera's
    StepSeconds(3.0f);
    EXPECT_GE(fall->Alpha(), 1.0f);
    EXPECT_NEAR(character->transform().localScale().x, 10.0f, 1e-3f);
    EXPECT_TRUE(animator->GetBool("FromFreeToFast"));
    // Getting from 60 to below 55 takes about 1.7 s of narrowing, well within the 3 s just played;
    // a full 3 s would give 51.
    EXPECT_LT(camera->fieldOfView, 55.0f);  // 3 degrees a second back towards it while falling
    EXPECT_GT(camera->fieldOfView, 30.0f);
}

class MarkerOnMap : public Landing {
protected:
    // Not called from SetUp, so a test can still change the world map or the sound before the step
    // in which the marker makes its first random placement. Passing false leaves out the Pulse
    // child, which gives a marker with a missing reference.
    MainMenu::Marker* MakeMarker(bool complete = true) {
        engine::ui::RectTransform* target = Rect("Marker", canvas->transform(), Vector2(40.0f, 40.0f));
        if (complete) Rect("Pulse", target->transform(), Vector2(30.0f, 30.0f));
        auto* marker = target->gameObject().AddComponent<MainMenu::Marker>();
        marker->canvas = canvas;
        marker->Map = map;
        worldMap = engine::GameObject::Create("WorldMap");
        worldMap->transform().SetLocalScale(Vector3(350.0f, 1.0f, 350.0f));
        marker->WorldMap = worldMap;
        marker->seconds = 0.5f;
        marker->MarkerCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        // Subscribed before the first step, so the random first placement is recorded too; tests
        // that want only a later point clear the list.
        marker->OnMapPointSet.Subscribe([this](Vector3 p) { points.push_back(p); });
        return marker;
    }
    engine::GameObject* worldMap = nullptr;
    std::vector<Vector3> points;
};

TEST_F(MarkerOnMap, MarkerPositionsDepictWorldPoints) {
    MainMenu::Marker* marker = MakeMarker();
    struct Case {
        Vector3 worldMapAt;
        Vector2 anchored;
        Vector3 world;
    };
    // 700 px depict 350 m: 2 px a metre.
    for (const Case& c : {Case{Vector3(10.0f, 0.0f, 20.0f), Vector2(100.0f, -50.0f), Vector3(60.0f, 1.0f, -5.0f)},
                          Case{Vector3::zero, Vector2(-350.0f, 349.0f), Vector3(-175.0f, 1.0f, 174.5f)},
                          Case{Vector3(-5.0f, 3.0f, 0.0f), Vector2::zero, Vector3(-5.0f, 1.0f, 0.0f)}}) {
        worldMap->transform().SetPosition(c.worldMapAt);
        // For the first case, 100 px / 2 = 50 m east of the map's x of 10 gives 60, and -50 px / 2
        // = -25 m from its z of 20 gives -5. The height comes out as 1 even when the map itself
        // stands at 3.
        EXPECT_LT(Vector3::Distance(marker->WorldPoint(c.anchored), c.world), 1e-3f) << c.anchored.x;
    }
}

TEST_F(MarkerOnMap, TheRandomFirstPlacementSetsTheLandingPointOnTheMesh) {
    // A 70 m world map: every marker position depicts a point of the 80 m floor.
    engine::Random::InitState(7);
    MainMenu::Marker* marker = MakeMarker();
    // At 10 px a metre the marker reaches 35 m from the centre, inside the floor's 40 m, so the
    // point needs no search for a distant shore.
    worldMap->transform().SetLocalScale(Vector3(70.0f, 1.0f, 70.0f));
    Step();
    ASSERT_EQ(points.size(), 1u);
    const Vector2 anchored = marker->targetRect->anchoredPosition();
    EXPECT_GE(anchored.x, -350.0f);
    // The draw gives whole pixels with the upper end left out: 349 is the largest value, not 350.
    EXPECT_LE(anchored.x, 349.0f);
    EXPECT_EQ(anchored.x, std::floor(anchored.x));
    EXPECT_EQ(anchored.y, std::floor(anchored.y));
    const Vector3 depicted = marker->WorldPoint(anchored);
    EXPECT_EQ(registry->PlayerSpawnPoint, points[0]);
    EXPECT_NEAR(points[0].x, depicted.x, 0.3f);
    EXPECT_NEAR(points[0].z, depicted.z, 0.3f);
    engine::NavMeshHit ground;
    // The depicted point lies at a height of 1, above the floor, so the query needs some reach to
    // find the ground below it.
    ASSERT_TRUE(engine::NavMesh::SamplePosition(depicted, ground, 3.5f, engine::NavMesh::AllAreas));
    EXPECT_LT(Vector3::Distance(points[0], ground.position), 1e-3f);

    // The pulse starts from nothing and grows back to the image's size.
    engine::ui::RectTransform* pulse = marker->markerRect.Get();
    EXPECT_LT(pulse->sizeDelta().y, 30.0f);
    // The pulse lasts 0.5 s, so 0.6 s carries it past its end.
    Step(static_cast<int>(0.6f / kDt));
    EXPECT_NEAR(pulse->sizeDelta().y, 30.0f, 1e-3f);
    EXPECT_EQ(pulse->sizeDelta().x, 30.0f);
}

TEST_F(MarkerOnMap, APressPlacesTheMarkerAtThePointerWithItsSound) {
    engine::InputSystem* inputSystem = engine::InstallInput(eng, true);
    int sounds = 0;
    VisualHooks::Current().PlaySound = [&sounds](const std::shared_ptr<const Sound>&, const Vector3&) { ++sounds; };
    MainMenu::Marker* marker = MakeMarker();
    // Set before the first step, so the silence checked next cannot come from a missing sound.
    marker->sound = std::make_shared<Sound>();
    Step();
    EXPECT_EQ(sounds, 0);  // the random first placement is silent
    // (440, 280) on the 800 x 600 screen: (40, -20) px from the centre, 20 m east, 10 m south.
    inputSystem->script().MoveMouse(Vector2(440.0f, 280.0f), engine::Time::frameCount() + 1);
    Step();
    points.clear();
    marker->PlaceMarker();
    EXPECT_EQ(sounds, 1);
    EXPECT_LT(Vector2::Distance(marker->targetRect->anchoredPosition(), Vector2(40.0f, -20.0f)), 1e-3f);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 20.0f, 1e-3f);
    EXPECT_NEAR(points[0].z, -10.0f, 1e-3f);
    EXPECT_EQ(registry->PlayerSpawnPoint, points[0]);
}

TEST_F(MarkerOnMap, AnOffMeshPointTakesTheNearestShoreTheMapShows) {
    MainMenu::Marker* marker = MakeMarker();
    Step();
    struct Case {
        Vector3 depicted;
        float x, z;  // where on the 80 m floor's edge it lands
    };
    // 20 m east and 30 m north of the floor, both beyond the snap.
    for (const Case& c : {Case{Vector3(60.0f, 1.0f, 10.0f), 40.0f, 10.0f}, Case{Vector3(-5.0f, 1.0f, 70.0f), -5.0f, 40.0f}}) {
        // Asks for the landing point without placing the marker. The 350 m map reaches 175 m from
        // its centre, so it shows the floor's edge: a point at x = 60 comes back to x = 40 with
        // its z kept.
        const Vector3 landing = marker->LandingPoint(c.depicted);
        EXPECT_NEAR(landing.x, c.x, 1.0f) << c.depicted.x;
        EXPECT_NEAR(landing.z, c.z, 1.0f) << c.depicted.x;
        engine::NavMeshHit ground;
        // The small radius means that the returned point itself is on the mesh, not merely close
        // to it.
        EXPECT_TRUE(engine::NavMesh::SamplePosition(landing, ground, 0.05f, engine::NavMesh::AllAreas)) << c.depicted.x;
    }
}

TEST_F(MarkerOnMap, APointWithNoMeshOnTheMapIsKeptAsDepicted) {
    MainMenu::Marker* marker = MakeMarker();
    Step();
    // The map shows 350 m around x = 5000: the floor is out of its reach.
    worldMap->transform().SetPosition(Vector3(5000.0f, 0.0f, 0.0f));
    // The first placement was made while the map still stood over the floor, so its point is
    // dropped. The map now spans x from 4825 to 5175, far from the floor's edge at 40.
    points.clear();
    marker->PlaceMarkerInRandomPos();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_LT(Vector3::Distance(points[0], marker->WorldPoint(marker->targetRect->anchoredPosition())), 1e-3f);
}

TEST_F(MarkerOnMap, MissingReferencesStopTheMarkerWithALogLine) {
    MakeMarker(false);
    Step();
    // The text is matched literally, line break included, and must appear once, so changing the
    // message or logging it again fails here.
    EXPECT_EQ(CountContaining(problems, "Marker References Are not Set\nSet the in BattleTab(Canvas) - Target"), 1u);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(registry->PlayerSpawnPoint, Vector3::zero);
}

}  // namespace
}  // namespace spawntest
