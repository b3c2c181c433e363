// The touch gesture service under scripted touches and mouse: press, hold and release events,
// taps and double taps on objects, ground taps, the drag threshold in canvas units, pinch,
// the canvas position, the blocking flags and the pointer latch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "presentation/PresentationHooks.h"
#include "presentation/TouchInputController.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Drives a TouchInputController with scripted touches and mouse input and checks the events it
// raises. TouchScene builds the world inside the current engine and its listeners append what they
// hear to one list, in the order raised, while stay events are just counted. The TouchTest fixture
// owns one such scene and gives the cases short names for its parts. A case queues input against
// absolute frame numbers, runs the engine past the last of them, then compares the list or the
// controller's state. HudStandIn supplies a canvas for cases that depend on its scale, and the
// frame rate case builds a new engine and scene for each rate.
struct Seen {
    std::string kind;  // began, ended, end, single, double
    Vector3 arg;
    std::string object;
    bool operator==(const Seen& o) const {
        // Positions match within 1e-3, so rounding in the projection doesn't fail a comparison of
        // whole event lists.
        return kind == o.kind && object == o.object && (arg - o.arg).magnitude() < 1e-3f;
    }
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.kind << "(" << s.arg.x << "," << s.arg.y << "," << s.arg.z << ")" << s.object;
}

// What every case stands on, in the current engine: input from the script, physics, a main
// camera straight down over the origin from 20 m, a crate to tap, and the service with every
// event recorded.
struct TouchScene {
    // An engine must already be current when this runs: the camera, crate and controller are all
    // created in it.
    TouchScene() {
        engine::Engine& e = engine::Engine::Current();
        engine::Screen::SetResolution(1920, 1080, false);
        engine::Time::SetFixedDeltaTime(0.02f);
        input = engine::InstallInput(e, true);
        engine::PhysicsWorld::Of(e);
        engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition(Vector3(0.0f, 20.0f, 0.0f));
        camObject->transform().SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
        cam = camObject->AddComponent<engine::Camera>();
        box = engine::GameObject::Create("Crate");
        box->transform().SetPosition(Vector3(5.0f, 0.0f, 5.0f));
        box->AddComponent<engine::BoxCollider>(Vector3(2.0f, 2.0f, 2.0f));

        // The listeners capture this and write to seen and stays, so the scene has to stay at one
        // address; that is why copying is deleted below.
        touch = engine::GameObject::Create("Touch")->AddComponent<TouchInputController>();
        touch->EventBegan().AddListener([this](Vector3 v) { seen.push_back({"began", v, ""}); });
        touch->EventEnded().AddListener([this](Vector3 v) { seen.push_back({"ended", v, ""}); });
        touch->EventEnd().AddListener([this](Vector3 v) { seen.push_back({"end", v, ""}); });
        // Stays are counted rather than listed, since their number depends on how long a press is
        // held. The time limit lets a case leave later presses out of the count.
        touch->EventStay().AddListener([this](Vector3) {
            if (engine::Time::time() < countStaysUntil) ++stays;
        });
        // Object taps carry no position, so they are stored with a zero vector and told apart by
        // the object's name.
        touch->EventEndGameObjectSingleTap().AddListener([this](engine::GameObject* o) {
            seen.push_back({"single", Vector3::zero, o->name()});
        });
        touch->EventEndGameObjectDoubleTap().AddListener([this](engine::GameObject* o) {
            seen.push_back({"double", Vector3::zero, o->name()});
        });
    }
    TouchScene(const TouchScene&) = delete;
    TouchScene& operator=(const TouchScene&) = delete;

    // Drops the depth that WorldToScreenPoint returns in z; scripted touches take pixels alone.
    Vector2 ScreenOf(const Vector3& world) const {
        const Vector3 p = cam->WorldToScreenPoint(world);
        return Vector2(p.x, p.y);
    }
    // The crate is centred on y = 0 and its collider is 2 high, so (5, 1, 5) is the middle of its
    // top face, the part the camera looks down on.
    Vector2 CratePixel() const { return ScreenOf(Vector3(5.0f, 1.0f, 5.0f)); }

    engine::InputSystem* input = nullptr;
    engine::Camera* cam = nullptr;
    engine::GameObject* box = nullptr;
    TouchInputController* touch = nullptr;
    std::vector<Seen> seen;
    int stays = 0;
    float countStaysUntil = 1e9f;
};

// Frames until the given game time at a frame rate.
long long FrameAt(float seconds, float fps) { return std::lround(seconds * fps); }

class TouchTest : public EngineTest {
protected:
    engine::ScriptedInput& script() { return scene.input->script(); }
    // The middle of the 1920x1080 screen. The camera looks straight down over the origin, so this
    // pixel lies over world x = 0, z = 0, clear of the crate at (5, 5).
    Vector2 Center() const { return Vector2(960.0f, 540.0f); }
    Vector2 CratePixel() const { return scene.CratePixel(); }
    // Picks out one kind of event in the order raised, for cases where the other kinds don't
    // matter.
    std::vector<Seen> Kinds(const std::string& kind) const {
        std::vector<Seen> out;
        for (const Seen& s : scene.seen)
            if (s.kind == kind) out.push_back(s);
        return out;
    }

    // Must stay above the three members below: members are initialised in declaration order, and
    // those take their pointer and references from the scene.
    TouchScene scene;
    TouchInputController* touch = scene.touch;
    std::vector<Seen>& seen = scene.seen;
    int& stays = scene.stays;
};

// A press released where it began over empty ground.
TEST_F(TouchTest, AStillPressOverGroundIsATapOnThePlaneUnderThePointer) {
    script().TouchDown(0, Center(), 5);
    script().TouchUp(0, Center(), 15);
    Frames(20, 0.02f);
    const Vector3 px(960.0f, 540.0f, 0.0f);
    // Began and ended carry the pointer in pixels, whereas end carries the world point under it.
    // The centre pixel therefore comes back as (0, 1, 0), on a plane at y = 1.
    const std::vector<Seen> expected{{"began", px, ""}, {"ended", px, ""}, {"end", Vector3(0.0f, 1.0f, 0.0f), ""}};
    EXPECT_EQ(seen, expected);
    // The press lasts from frame 5 to frame 15. Frames and physics steps are both 0.02 s long, so
    // ten frames give ten stays.
    EXPECT_EQ(stays, 10);
    EXPECT_NEAR(touch->PositionHit().y, 1.0f, 1e-4f);
}

TEST_F(TouchTest, NothingPressedAtTheStartRaisesNothing) {
    Frames(30, 0.02f);
    // seen.front() is evaluated just when the check fails, and then the list has an element, so an
    // empty list is never read.
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_FALSE(touch->IsExit());
}

// The same script in game time at 30 and at 120 frames a second, physics at 50 Hz: at 30 some
// frames hold two physics steps, at 120 most hold none.
TEST_F(TouchTest, TheSameTouchesGiveTheSameEventsAtThirtyAndAHundredAndTwentyFramesASecond) {
    const Vector2 ground(700.0f, 300.0f);
    // Taken from the fixture's own camera and used in both runs, which works because every
    // TouchScene sets the same resolution and camera pose.
    const Vector2 crate = CratePixel();
    auto run = [&](float fps) {
        // Each rate gets a new engine, so frame numbers start afresh and no press is left over
        // from the other run. It has to exist before the scene, which builds itself into the
        // current engine.
        engine::Engine e;
        TouchScene at;
        // The quick taps last one frame, so their holds differ in length between the rates.
        at.countStaysUntil = 2.9f;
        engine::ScriptedInput& s = at.input->script();
        // A ground tap, two taps on the crate 0.2 s apart, then a drag of 300 pixels.
        s.TouchDown(0, ground, FrameAt(0.50f, fps));
        s.TouchUp(0, ground, FrameAt(0.60f, fps));
        s.TouchDown(0, crate, FrameAt(1.00f, fps));
        // Times round to the nearest frame. At 30 fps, 1.06 s is 31.8 and becomes frame 32, a hold
        // of two frames or 67 ms; at 120 fps it is 127.2 and becomes 127, seven frames or 58 ms.
        s.TouchUp(0, crate, FrameAt(1.06f, fps));
        s.TouchDown(0, crate, FrameAt(1.20f, fps));
        s.TouchUp(0, crate, FrameAt(1.26f, fps));
        const long long dragFrom = FrameAt(2.0f, fps);
        // The same 300 pixels are spread over 12 frames at 30 fps and 48 at 120, so a threshold
        // applied to single-frame movement would treat the two runs differently.
        const int dragFrames = static_cast<int>(FrameAt(0.4f, fps));
        s.Drag(0, Vector2(400.0f, 400.0f), Vector2(700.0f, 400.0f), dragFrom, dragFrames);
        // Quick taps, each down for one frame only, half a second apart.
        for (int i = 0; i < 6; ++i) {
            // Half a second is exactly 25 physics steps, so without the added i every tap would
            // start at the same point between two steps. One more frame per tap shifts that point,
            // which tries one-frame presses at several offsets.
            const long long f = FrameAt(3.0f + 0.5f * static_cast<float>(i), fps) + i;
            s.TouchDown(0, ground, f);
            s.TouchUp(0, ground, f + 1);
        }
        // Seven seconds cover the last tap, which starts a few frames after 5.5 s.
        engine::RunFrames(e, static_cast<int>(FrameAt(7.0f, fps)), 1.0f / fps);
        // Copies the list and the count out before the scene and its engine are destroyed.
        return std::make_pair(at.seen, at.stays);
    };
    const auto [at30, stays30] = run(30.0f);
    const auto [at120, stays120] = run(120.0f);

    const Vector3 g(ground.x, ground.y, 0.0f);
    const Vector3 c(crate.x, crate.y, 0.0f);
    // The world point is borrowed from the 30 fps run, so the comparison shows that both rates
    // agree on it, and its height is checked separately. The size test avoids reading past a short
    // list; the full comparison then reports the missing events.
    const Vector3 groundPoint = at30.size() > 2 ? at30[2].arg : Vector3::zero;
    // A tap on the crate gives single in place of end, and the second tap gives single first and
    // then double. The drag gives began and ended but no tap, having moved too far.
    std::vector<Seen> expected{{"began", g, ""},
                               {"ended", g, ""},
                               {"end", groundPoint, ""},
                               {"began", c, ""},
                               {"ended", c, ""},
                               {"single", Vector3::zero, "Crate"},
                               {"began", c, ""},
                               {"ended", c, ""},
                               {"single", Vector3::zero, "Crate"},
                               {"double", Vector3::zero, "Crate"},
                               {"began", Vector3(400.0f, 400.0f, 0.0f), ""},
                               {"ended", Vector3(700.0f, 400.0f, 0.0f), ""}};
    for (int i = 0; i < 6; ++i) {
        expected.push_back({"began", g, ""});
        expected.push_back({"ended", g, ""});
        expected.push_back({"end", groundPoint, ""});
    }
    EXPECT_NEAR(groundPoint.y, 1.0f, 1e-4f);
    EXPECT_EQ(at30, expected);
    EXPECT_EQ(at120, expected);
    // A hold raises its stay event on each physics step it spans, at either rate (give or take
    // the step at each end of the four holds).
    EXPECT_NEAR(stays30, stays120, 4);
    // The four holds add up to about 0.62 s, or 31 steps at 50 Hz. This lower bound catches stays
    // that are not raised at all, since 0 against 0 would pass the comparison above.
    EXPECT_GT(stays120, 25);
}

TEST_F(TouchTest, TapTiming) {
    struct Case {
        float gap;
        std::vector<std::string> kinds;
    };
    // Gaps run from press to press. The limit for a double tap lies between 0.2 s, which still
    // pairs, and 0.3 s, which gives two singles.
    const std::vector<Case> cases{
        {0.20f, {"single", "single", "double"}},
        {0.30f, {"single", "single"}},
        {0.10f, {"single", "single", "double"}},
    };
    long long frame = 10;
    for (const Case& c : cases) {
        seen.clear();
        const Vector2 at = CratePixel();
        // Rounded because the float quotient can fall just under a whole number: 0.30 / 0.02 must
        // give 15 frames, and truncation could give 14.
        const long long gapFrames = std::lround(c.gap / 0.02f);
        script().TouchDown(0, at, frame);
        script().TouchUp(0, at, frame + 2);
        script().TouchDown(0, at, frame + gapFrames);
        script().TouchUp(0, at, frame + gapFrames + 2);
        // Script frames are absolute but Frames takes a count, so the frames already run are
        // subtracted. This stops 8 frames after the second release.
        Frames(static_cast<int>(frame + gapFrames + 10 - engine.time().frameCount), 0.02f);
        std::vector<std::string> kinds;
        for (const Seen& s : seen)
            if (s.kind == "single" || s.kind == "double") kinds.push_back(s.kind);
        EXPECT_EQ(kinds, c.kinds) << "gap " << c.gap;
        EXPECT_TRUE(Kinds("end").empty()) << "a tap on an object is no ground tap";
        // The next case starts 38 frames, 0.76 s, after the last release. That is well beyond the
        // 0.3 s gap that no longer pairs, so taps of different cases can't form a double.
        frame += gapFrames + 40;
    }
    // Three taps 0.2 s apart: the second and the third are both double taps.
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        script().TouchDown(0, CratePixel(), frame + 10 * i);
        script().TouchUp(0, CratePixel(), frame + 10 * i + 2);
    }
    Frames(static_cast<int>(frame + 40 - engine.time().frameCount), 0.02f);
    EXPECT_EQ(Kinds("single").size(), 3u);
    // A double tap doesn't use up its second tap: the third pairs with it again. If pairing
    // started over after each double, this would be 1.
    EXPECT_EQ(Kinds("double").size(), 2u);
}

// Publishes a canvas through the Hud hook for as long as the object lives. Create it after the
// engine is current, as its game object is made there.
class HudStandIn {
public:
    explicit HudStandIn(float scaleFactor) {
        engine::ui::UISystem::Ensure(engine::Engine::Current());
        engine::GameObject* object = engine::GameObject::Create("Canvas");
        object->AddComponent<engine::ui::RectTransform>();
        canvas = object->AddComponent<engine::ui::Canvas>();
        scaler = object->AddComponent<engine::ui::CanvasScaler>();
        scaler->SetReferenceResolution(Vector2(1920.0f, 1080.0f));
        scaler->SetScaleFactor(scaleFactor);
        // The factor goes to the scaler, the canvas and the HudCanvas record alike, so code
        // reading any of the three gets the same scale.
        canvas->SetScaleFactor(scaleFactor);
        PresentationHooks::Current().Hud = [this, scaleFactor] {
            return std::optional<HudCanvas>(HudCanvas{canvas, scaler, scaleFactor});
        };
    }
    // The hook's lambda holds this, so it is cleared here; a call after destruction would read a
    // dead object.
    ~HudStandIn() { PresentationHooks::Current().Hud = nullptr; }
    engine::ui::Canvas* canvas = nullptr;
    engine::ui::CanvasScaler* scaler = nullptr;
};

// The threshold is a hundredth of the reference canvas (19.2 units across), and movement is
// counted in canvas units: pixels divided by the HUD's scale factor.
TEST_F(TouchTest, DragThresholdIsInCanvasUnits) {
    HudStandIn hud(2.0f);
    struct Case {
        float pixels;
        int frames;
        bool tap;
    };
    long long frame = 5;
    // At scale 2 the 19.2 unit threshold is 38.4 pixels, and the cases lie on both sides: 36 px is
    // 18 units and still a tap, 50 px is 25 units and a drag. Compared as raw pixels, 30 and 36
    // would already count as drags.
    for (const Case c : {Case{30.0f, 6, true}, Case{36.0f, 3, true}, Case{50.0f, 5, false}, Case{80.0f, 2, false}}) {
        seen.clear();
        const Vector2 from(300.0f, 300.0f);
        script().Drag(0, from, from + Vector2(c.pixels, 0.0f), frame, c.frames);
        Frames(static_cast<int>(frame + c.frames + 5 - engine.time().frameCount), 0.02f);
        EXPECT_EQ(Kinds("ended").size(), 1u) << c.pixels;
        EXPECT_EQ(Kinds("end").size(), c.tap ? 1u : 0u) << c.pixels << " px is " << c.pixels / 2.0f << " units";
        frame += c.frames + 40;
    }
}

TEST_F(TouchTest, MouseDragIsMeasuredByDistanceNotBySteps) {
    struct Case {
        float pixelsPerFrame;
        int frames;
        bool tap;
    };
    long long frame = 5;
    // The first and last cases have the same ten steps but cover 10 and 30 pixels, so counting
    // steps couldn't separate them. The last one also moves just 3 pixels at a time, so its
    // distance has to add up over the press.
    for (const Case c : {Case{1.0f, 10, true}, Case{40.0f, 2, false}, Case{3.0f, 10, false}}) {
        seen.clear();
        Vector2 at(500.0f, 500.0f);
        // The pointer is put in place one frame before the press, so the jump from the previous
        // case's end isn't part of this drag.
        script().MoveMouse(at, frame - 1);
        script().PressMouseButton(0, frame);
        for (int i = 1; i <= c.frames; ++i) {
            at += Vector2(c.pixelsPerFrame, 0.0f);
            script().MoveMouse(at, frame + i);
        }
        script().ReleaseMouseButton(0, frame + c.frames + 1);
        Frames(static_cast<int>(frame + c.frames + 5 - engine.time().frameCount), 0.02f);
        EXPECT_EQ(Kinds("began").size(), 1u);
        EXPECT_EQ(Kinds("end").size(), c.tap ? 1u : 0u) << c.pixelsPerFrame * static_cast<float>(c.frames) << " px";
        frame += c.frames + 40;
    }
    EXPECT_TRUE(touch->PreviouslyMousePresented());
}

TEST_F(TouchTest, PinchIsTheChangeOfDistanceBetweenTwoMovingFingers) {
    script().TouchDown(0, Vector2(100.0f, 500.0f), 2);
    script().TouchDown(1, Vector2(200.0f, 500.0f), 2);
    script().TouchMove(0, Vector2(110.0f, 500.0f), 4);
    script().TouchMove(1, Vector2(190.0f, 500.0f), 4);
    Frames(4, 0.02f);
    // The value is the change within the latest frame, old distance minus new: 100 - 80 = 20 when
    // closing, then 80 - 100 = -20 when opening.
    EXPECT_NEAR(touch->TwoFingersMagnitude(), 20.0f, 1e-4f) << "closing";
    script().TouchMove(0, Vector2(100.0f, 500.0f), 5);
    script().TouchMove(1, Vector2(200.0f, 500.0f), 5);
    Frames(1, 0.02f);
    EXPECT_NEAR(touch->TwoFingersMagnitude(), -20.0f, 1e-4f) << "opening";
    // Only one of them moving.
    script().TouchMove(0, Vector2(130.0f, 500.0f), 6);
    Frames(1, 0.02f);
    // The distance did change, from 100 to 70, but the second finger stood still, and a pinch
    // needs both to move in the same frame.
    EXPECT_EQ(touch->TwoFingersMagnitude(), 0.0f);
    script().TouchUp(1, Vector2(200.0f, 500.0f), 7);
    script().TouchMove(0, Vector2(150.0f, 500.0f), 9);
    // Runs frames 7 to 9, ending on the frame where the remaining finger moves, so that movement
    // is what gets checked.
    Frames(3, 0.02f);
    EXPECT_EQ(touch->TwoFingersMagnitude(), 0.0f) << "one finger";
}

TEST_F(TouchTest, CanvasPositionFromTheLowerLeftClampedToTheReference) {
    HudStandIn hud(2.0f);
    // Set after the scene, whose constructor chose 1920x1080. At scale 2 this screen covers the
    // 1920x1080 reference canvas exactly.
    engine::Screen::SetResolution(3840, 2160, false);
    struct Case {
        Vector2 pixels;
        Vector2 canvas;
    };
    long long frame = 3;
    // Pixels are halved and then clamped: (400, 200) gives (200, 100), while (5000, -300) gives
    // (2500, -150) and is held to (1920, 0). No button is pressed, so the position also follows a
    // hovering mouse.
    for (const Case c : {Case{Vector2(1920.0f, 1080.0f), Vector2(960.0f, 540.0f)},
                         Case{Vector2(400.0f, 200.0f), Vector2(200.0f, 100.0f)},
                         Case{Vector2(5000.0f, -300.0f), Vector2(1920.0f, 0.0f)}}) {
        script().MoveMouse(c.pixels, frame);
        Frames(static_cast<int>(frame + 1 - engine.time().frameCount), 0.02f);
        EXPECT_NEAR(touch->TouchPosOnCanvas().x, c.canvas.x, 1e-2f) << c.pixels.x;
        EXPECT_NEAR(touch->TouchPosOnCanvas().y, c.canvas.y, 1e-2f) << c.pixels.y;
        frame += 3;
    }
}

TEST_F(TouchTest, BlockingFlagsLeaveOnlyTheRelease) {
    touch->SetDontWork(true);
    script().TouchDown(0, CratePixel(), 3);
    script().TouchUp(0, CratePixel(), 8);
    Frames(10, 0.02f);
    // The press would otherwise have been a tap on the crate; with the flag set, began, stay and
    // single are all held back and the release alone gets through.
    EXPECT_EQ(seen, (std::vector<Seen>{{"ended", Vector3(CratePixel().x, CratePixel().y, 0.0f), ""}}));
    EXPECT_EQ(stays, 0);

    // While a unit is being spawned no tap counts, for 0.1 s of game time.
    touch->SetDontWork(false);
    seen.clear();
    // Set after frame 10, with the release on frame 13, so the whole tap falls inside the 0.1 s,
    // five frames of 0.02 s.
    touch->SetSpawnUnitNow(true);
    script().TouchDown(0, Center(), 11);
    script().TouchUp(0, Center(), 13);
    Frames(4, 0.02f);
    EXPECT_TRUE(Kinds("end").empty());
    EXPECT_EQ(Kinds("ended").size(), 1u);
    Frames(5, 0.02f);
    // The flag clears without a call: nine frames, 0.18 s, have passed since it was set. The tap
    // that follows counts again.
    EXPECT_FALSE(touch->SpawnUnitNow());
    script().TouchDown(0, Center(), 20);
    script().TouchUp(0, Center(), 22);
    Frames(5, 0.02f);
    EXPECT_EQ(Kinds("end").size(), 1u);
}

TEST_F(TouchTest, AfterOneMousePressTouchesAreIgnored) {
    script().MoveMouse(Vector2(800.0f, 200.0f), 2);
    script().PressMouseButton(0, 3);
    script().ReleaseMouseButton(0, 5);
    script().TouchDown(0, Vector2(100.0f, 900.0f), 10);
    script().TouchUp(0, Vector2(100.0f, 900.0f), 14);
    Frames(20, 0.02f);
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(Kinds("began").size(), 1u);
    EXPECT_EQ(Kinds("began")[0].arg, Vector3(800.0f, 200.0f, 0.0f));
    // Still the mouse's last place, not the later touch at (100, 900), so ignored touches don't
    // move the stored position either.
    EXPECT_EQ(touch->TouchPos(), Vector2(800.0f, 200.0f));
}

}  // namespace
