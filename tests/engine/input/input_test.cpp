/*
 * Checks keyboard, mouse, touch, text, vibration and pause handling one frame at a time. The
 * scripted tests place events at absolute frame numbers, advance the engine with Frames and then
 * read the static Input queries, so an expected value depends on how many frames have run so far.
 * The SdlInput tests push events onto SDL's own queue instead and run a frame to have them read;
 * they are skipped when there is no device. The log switch and the vibration counters are static
 * and outlive a single Engine, so tests that touch them have to think of the next one.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Handheld.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// At 60 steps a second, an axis that eases at 3 per second moves 3 / 60 = 0.05 a frame, the step
// the axis checks count in. The touch test expects the same value as deltaTime.
constexpr float kFrame = 1.0f / 60.0f;

// What a script saw in Update, frame by frame.
struct KeyFrame {
    // Comes from Time::frameCount(), which reads 1 in the first frame run, so recorded and
    // scripted frame numbers line up directly.
    long long frame;
    bool held, down, up;
    // Lets a whole recording be compared with one EXPECT_EQ on the vectors.
    bool operator==(const KeyFrame&) const = default;
};

// Samples input inside Update rather than after the frame. Held and up go by key name, down by
// KeyCode, so a recording matches only if both lookups reach the same key. The vector is borrowed
// and has to outlive the last frame run.
class KeyProbe : public Component {
public:
    explicit KeyProbe(std::vector<KeyFrame>* out) : _out(out) {}
    void Update() override {
        _out->push_back(
            KeyFrame{Time::frameCount(), Input::GetKey("q"), Input::GetKeyDown(KeyCode::Q), Input::GetKeyUp("q")});
    }

private:
    std::vector<KeyFrame>* _out;
};

class InputFrames : public EngineTest {
protected:
    void SetUp() override { input = InstallInput(engine, true); }
    ScriptedInput& script() { return input->script(); }

    InputSystem* input = nullptr;
};

}  // namespace

TEST_F(InputFrames, ScriptedKeyGivesDownHeldUpFrameByFrame) {
    std::vector<KeyFrame> seen;
    GameObject::Create("Probe")->AddComponent<KeyProbe>(&seen);
    script().HoldKey(KeyCode::Q, 2, 3);  // down in frame 2, up in frame 5
    script().PressKey(KeyCode::Q, 7);    // a tap inside one frame
    script().ReleaseKey(KeyCode::Q, 7);
    // Runs one frame past the last scripted event, so frame 8 shows that the edges of the tap do
    // not linger.
    Frames(8);
    // A hold of 3 frames from frame 2 covers 2, 3 and 4, with the up edge in 2 + 3 = 5. The tap in
    // frame 7 sets down and up together but leaves held false, so code that polls GetKey alone
    // would miss it.
    const std::vector<KeyFrame> expected{
        {1, false, false, false}, {2, true, true, false},   {3, true, false, false}, {4, true, false, false},
        {5, false, false, true},  {6, false, false, false}, {7, false, true, true},  {8, false, false, false},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(script().finished());
}

TEST_F(InputFrames, ButtonsMapToTheirKeysAndMouseButtons) {
    script().PressMouseButton(0, 1);
    script().PressKey(KeyCode::LeftAlt, 2);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // A mouse button can also be asked for as a key code, so both routes must agree on button 0.
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    EXPECT_FALSE(Input::GetButton("Fire2"));
    Frames(1);
    // Frame 2 ends the down edge of Fire1 but not the hold, since the script holds no release for
    // it.
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_TRUE(Input::GetButtonDown("Fire2"));
    EXPECT_TRUE(Input::anyKey());
}

TEST_F(InputFrames, UnknownNamesThrow) {
    // A misspelt name is an error; it does not read as an idle key, button or axis.
    EXPECT_THROW(Input::GetKey("not a key"), std::invalid_argument);
    EXPECT_THROW(Input::GetButton("Fire9"), std::invalid_argument);
    EXPECT_THROW(Input::GetAxis("Sideways"), std::invalid_argument);
    // Lookup accepts a name written with capitals, while KeyName hands names back in lower case.
    EXPECT_EQ(KeyCodeFromName("Left Shift"), KeyCode::LeftShift);
    EXPECT_EQ(KeyName(KeyCode::F5), "f5");
}

TEST_F(InputFrames, HorizontalAxisEasesInSnapsOnReversalAndFallsBack) {
    script().PressKey(KeyCode::D, 1);
    Frames(1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.05f, 1e-4f);  // 3 per second
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    Frames(9);
    // Ten steps of 0.05 make 0.5. The raw value was already 1 in the first frame because it skips
    // the easing.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    Frames(15);
    // 25 steps would add up to 1.25, so this also shows the clamp at 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    // Reversing jumps through zero.
    script().ReleaseKey(KeyCode::D, Time::frameCount() + 1);
    // Frame numbers are absolute, so an event added midway is placed from frameCount(), + 1 being
    // the next frame to run. Sharing that frame with the release of D leaves no frame at rest in
    // between.
    script().PressKey(KeyCode::LeftArrow, Time::frameCount() + 1);
    Frames(1);
    // Easing down from 1 would give 0.95. The jump sets the value to 0 first, then takes one step
    // of 0.05 the other way.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-4f);
    // Both directions held cancel out; letting go falls back to rest.
    script().PressKey(KeyCode::RightArrow, Time::frameCount() + 1);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    // One frame is enough to get from -0.05 back to 0.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    script().ReleaseKey(KeyCode::RightArrow, Time::frameCount() + 1);
    script().ReleaseKey(KeyCode::LeftArrow, Time::frameCount() + 1);
    script().PressKey(KeyCode::W, Time::frameCount() + 1);
    // Easing from 0 to 1 takes 20 steps of 0.05, so 40 frames leave ample room for Vertical to
    // arrive.
    Frames(40);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
}

TEST_F(InputFrames, MouseAxesAreThisFramesMovement) {
    script().MoveMouse(Vector2(100, 100), 1);
    script().MoveMouse(Vector2(130, 90), 2);
    script().Scroll(Vector2(0, 2), 2);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // the first position is not a movement
    Frames(1);
    // The pointer moved by (30, -10) and the axes read 3 and -1, a factor of 0.1 per pixel. A
    // scroll of 2 becomes 0.2 in the same way.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(Input::mousePosition(), Vector3(130, 90, 0));
    // Nothing is scripted for frame 3, so the movement must drop to 0 and not carry over.
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_TRUE(Input::mousePresent());
}

TEST_F(InputFrames, TheMouseStandsInForOneTouch) {
    script().MoveMouse(Vector2(10, 20), 1);
    script().PressMouseButton(0, 2);
    script().MoveMouse(Vector2(15, 26), 3);
    script().ReleaseMouseButton(0, 5);
    struct Expect {
        int count;
        TouchPhase phase;
        Vector2 delta;
    };
    // One row per frame, starting at frame 1. In rows with count 0 the phase and delta are fillers
    // that the loop skips. The move in frame 3 goes from (10, 20) to (15, 26), hence the delta (5,
    // 6).
    const Expect frames[] = {
        {0, TouchPhase::Began, {}},          {1, TouchPhase::Began, {0, 0}}, {1, TouchPhase::Moved, {5, 6}},
        {1, TouchPhase::Stationary, {0, 0}}, {1, TouchPhase::Ended, {0, 0}}, {0, TouchPhase::Began, {}},
    };
    for (const Expect& e : frames) {
        Frames(1);
        // ASSERT ends the test on a wrong count, before GetTouch can be asked for a touch that is
        // not there.
        ASSERT_EQ(Input::touchCount(), e.count) << "frame " << Time::frameCount();
        if (e.count == 0) continue;
        const Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 0);
        EXPECT_EQ(t.phase, e.phase) << "frame " << Time::frameCount();
        EXPECT_EQ(t.deltaPosition, e.delta) << "frame " << Time::frameCount();
    }
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputFrames, RealTouchesAreToldFromTheMouseStandingIn) {
    // The button goes down in frame 2 and has no release, so the mouse is still pressed under the
    // finger and can return in frame 5. Both sit at (40, 40), so position cannot tell them apart;
    // the finger id and hasRealTouches can.
    script().MoveMouse(Vector2(40, 40), 1);
    script().PressMouseButton(0, 2);
    script().TouchDown(2, Vector2(40, 40), 3);  // a finger right where the mouse is
    script().TouchUp(2, Vector2(40, 40), 4);
    struct Expect {
        int count;
        bool real;
        int fingerId;
    };
    const Expect frames[] = {
        {0, false, -1},  // nothing down
        {1, false, 0},   // the mouse as finger 0
        {1, true, 2},    // the finger hides the mouse
        {1, true, 2},    // ...also in the frame it ends
        {1, false, 0},   // the mouse again
    };
    for (const Expect& e : frames) {
        Frames(1);
        const InputState& s = input->state();
        ASSERT_EQ(s.touchCount(), e.count) << "frame " << Time::frameCount();
        EXPECT_EQ(s.hasRealTouches(), e.real) << "frame " << Time::frameCount();
        if (e.count == 0) continue;
        EXPECT_EQ(s.GetTouch(0).fingerId, e.fingerId) << "frame " << Time::frameCount();
    }
}

TEST_F(InputFrames, TypedTextLastsItsFrame) {
    script().TypeText("h\xC3\xA9", 2);
    script().TypeText("llo", 2);
    script().TypeText("!", 4);
    // The two fragments of frame 2 join in the order they were scripted. A hex escape takes in as
    // many hex digits as follow it, so the text right after \xA9 must not begin with 0-9 or a-f.
    const std::string frames[] = {"", "h\xC3\xA9llo", "", "!", ""};
    for (const std::string& expected : frames) {
        Frames(1);
        EXPECT_EQ(Input::inputString(), expected) << "frame " << Time::frameCount();
    }
}

TEST_F(InputFrames, ScriptedTouchesWithTimingAndATapInsideOneFrame) {
    script().Drag(3, Vector2(0, 0), Vector2(30, 0), 1, 3);  // down f1, moves f2..f4, up f5
    // A touch has one phase per frame. Unlike a key tap, which shows down and up together, this
    // tap is spread over frames 2 and 3.
    script().TouchDown(4, Vector2(50, 50), 2);
    script().TouchUp(4, Vector2(50, 50), 2);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The drag covers 30 pixels in 3 moves, so one move is 10.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
    EXPECT_NEAR(Input::GetTouch(0).deltaTime, kFrame, 1e-5f);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);  // the tap is seen beginning...
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);  // ...and ending a frame later
    // On to frame 5, where finger 4 is gone and finger 3 ends. Its position is where the drag
    // stopped, while rawPosition still holds where it began.
    Frames(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(30, 0));
    EXPECT_EQ(Input::GetTouch(0).rawPosition, Vector2(0, 0));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

// Without InstallInput the static queries must still answer, giving false, 0 or an empty string.
TEST(InputWithoutSystem, ReadsAsIdle) {
    Log::SetStderrEnabled(false);
    Engine engine;
    RunFrames(engine, 1, kFrame);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::inputString(), "");
    Log::SetStderrEnabled(true);
}

TEST(HandheldVibration, IsCountedAndLogged) {
    Log::SetStderrEnabled(false);
    std::vector<std::string> lines;
    // The handler captures lines by reference, so it has to be unsubscribed before the vector goes
    // out of scope.
    const auto id = Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, LogType) { lines.push_back(text); });
    Handheld::ResetVibrationCounters();
    ASSERT_TRUE(Handheld::canVibrate());
    // 15 / 2 is integer division, so this asks for 7 ms. The call with -3 still counts, but as 0
    // ms: count 2, last 0, total 7 + 0 = 7.
    Handheld::Vibrate(15 / 2);
    Handheld::Vibrate(-3);
    EXPECT_EQ(Handheld::vibrationCount(), 2);
    EXPECT_EQ(Handheld::lastVibrationMilliseconds(), 0);
    EXPECT_EQ(Handheld::totalVibrationMilliseconds(), 7);
    EXPECT_EQ(lines.front(), "vibrate 7 ms");
    Handheld::SetCanVibrate(false);
    EXPECT_FALSE(Handheld::canVibrate());
    Handheld::SetCanVibrate(true);
    Handheld::ResetVibrationCounters();
    Log::MessageReceived().Unsubscribe(id);
    Log::SetStderrEnabled(true);
}

TEST(SdlInput, KeyTextAndWheelEventsFillTheSameState) {
    Log::SetStderrEnabled(false);
    Engine engine;
    InputSystem* input = InstallInput(engine, false);
    if (!input->hasDevice()) GTEST_SKIP() << "SDL2 events unavailable";
    // The braces zero the event, so fields not set here, such as repeat, start at 0.
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_q;
    SDL_PushEvent(&down);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    // Typed text comes as its own events, a fragment each, joined in the frame.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "q\xC3\xA9");
    SDL_PushEvent(&text);
    // SDL_PushEvent copies the event into its queue, so the variable can be refilled without
    // changing the fragment already pushed.
    std::strcpy(text.text.text, "z");
    SDL_PushEvent(&text);
    RunFrames(engine, 1, kFrame);
    EXPECT_TRUE(Input::GetKeyDown("q"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.1f);
    EXPECT_EQ(Input::inputString(), "q\xC3\xA9z");
    // Repeats of a held key are not new presses; the script still plays alongside.
    SDL_Event repeat = down;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    input->script().PressKey(KeyCode::Space, Time::frameCount() + 1);
    RunFrames(engine, 1, kFrame);
    EXPECT_TRUE(Input::GetKey("q"));
    EXPECT_FALSE(Input::GetKeyDown("q"));
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    // Copied from the press to keep the same key symbol; the type alone changes.
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    SDL_PushEvent(&up);
    RunFrames(engine, 1, kFrame);
    EXPECT_TRUE(Input::GetKeyUp("q"));
    Log::SetStderrEnabled(true);
}

namespace {
// Keeps the calls in order, so a repeated notification would show up as an extra entry.
class PauseRecorder : public Component {
public:
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};
}  // namespace

TEST(SdlInput, MinimiseAndBackgroundPauseRestoreAndForegroundResumeOncePerChange) {
    Log::SetStderrEnabled(false);
    Engine engine;
    InputSystem* input = InstallInput(engine, false);
    if (!input->hasDevice()) GTEST_SKIP() << "SDL2 events unavailable";
    auto* recorder = GameObject::Create("Recorder")->AddComponent<PauseRecorder>();
    // The expected list has no entry for this frame, so starting up must not report a pause.
    RunFrames(engine, 1, kFrame);
    auto push = [](Uint32 type, Uint8 windowEvent) {
        SDL_Event ev{};
        ev.type = type;
        ev.window.event = windowEvent;
        SDL_PushEvent(&ev);
    };
    struct Case {
        Uint32 type;
        Uint8 windowEvent;
        const char* what;
    };
    // A phone sends its window's minimise beside the move to the background: one pause.
    for (const Case& c : {Case{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, "minimise"},
                          Case{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, "restore"},
                          Case{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, "restore again"},
                          Case{SDL_APP_WILLENTERBACKGROUND, 0, "background"},
                          Case{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, "minimise in the background"},
                          Case{SDL_APP_DIDENTERFOREGROUND, 0, "foreground"}}) {
        push(c.type, c.windowEvent);
        // A frame per event makes the changes arrive one by one; the order of the list depends on
        // it.
        RunFrames(engine, 1, kFrame);
    }
    // Six events give four calls: the second restore and the minimise in the background change
    // nothing. The foreground event alone ends the last pause, although no restore followed that
    // minimise.
    EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false, true, false}));
    Log::SetStderrEnabled(true);
}
