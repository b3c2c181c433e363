// The event system fed by the input module, as in the game: input installed first, the UI
// reading its state through InputModuleSource, the input played from a script.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModuleSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using namespace engine::ui;

namespace {

class InputModuleUi : public EngineTest {
protected:
    InputModuleUi() {
        input = InstallInput(engine, true);
        InstallUI(engine).SetScreenSize(Vector2(1920, 1080));
        events = EventSystem::current();
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }

    // A box in screen pixels (the canvas is unscaled), with an image to take pointers.
    RectTransform* Box(const std::string& name, Vector2 bottomLeft, Vector2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&canvas->transform(), false);
        RectTransform& r = RequireRectTransform(*go);
        r.SetAnchors(Vector2(0, 0), Vector2(0, 0));
        r.SetPivot(Vector2(0, 0));
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(bottomLeft);
        go->AddComponent<Image>();
        return &r;
    }

    long long Next() const { return Time::frameCount() + 1; }
    void Frame(int n = 1) { RunFrames(engine, n, 1.0f / 60.0f); }
    void Click(Vector2 at) {
        input->script().MoveMouse(at, Next());
        input->script().PressMouseButton(0, Next());
        input->script().ReleaseMouseButton(0, Next() + 1);
        Frame(2);
    }

    InputSystem* input = nullptr;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace

TEST_F(InputModuleUi, ScriptedTypingReachesTheSelectedFieldWithinItsLimit) {
    ASSERT_NE(dynamic_cast<InputModuleSource*>(events->inputSource()), nullptr);
    auto* field = Box("field", Vector2(0, 0), Vector2(300, 40))->gameObject().AddComponent<InputField>();
    field->SetCharacterLimit(5);
    std::vector<std::string> changes;
    field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });

    input->script().TypeText("lost", Next());  // nothing selected yet
    Frame();
    EXPECT_EQ(field->text(), "");
    Click(Vector2(100, 20));
    ASSERT_TRUE(field->isFocused());

    input->script().TypeText("h\xC3\xA9", Next());
    Frame();
    // A second pass over the same input frame types nothing more.
    events->Process();
    EXPECT_EQ(field->text(), "h\xC3\xA9");
    // Characters, not bytes, count against the limit; the rest of the frame's text is cut.
    input->script().TypeText("ll", Next());
    input->script().TypeText("o w\xC3\xB6rld", Next());
    Frame();
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    input->script().PressKey(KeyCode::Backspace, Next());
    input->script().ReleaseKey(KeyCode::Backspace, Next() + 1);
    Frame();
    events->Process();
    EXPECT_EQ(field->text(), "h\xC3\xA9ll");
    Frame(2);  // text and keys of past frames are not typed again
    EXPECT_EQ(field->text(), "h\xC3\xA9ll");
    EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9", "h\xC3\xA9llo", "h\xC3\xA9ll"}));
}

TEST_F(InputModuleUi, AFingerWhereTheMouseIsHeldIsItsOwnPointer) {
    auto* button = Box("button", Vector2(0, 0), Vector2(200, 200))->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // The mouse standing in for finger 0 is the mouse pointer only: one click, no finger 0.
    input->script().MoveMouse(Vector2(100, 100), Next());
    input->script().PressMouseButton(0, Next());
    Frame();
    ASSERT_EQ(input->state().touchCount(), 1);
    EXPECT_EQ(events->pointer(0), nullptr);
    input->script().ReleaseMouseButton(0, Next());
    Frame();
    EXPECT_EQ(clicks, 1);

    // A real finger at the very spot of the held mouse still taps on its own.
    input->script().PressMouseButton(0, Next());
    input->script().TouchDown(2, Vector2(100, 100), Next() + 1);
    input->script().TouchUp(2, Vector2(100, 100), Next() + 2);
    Frame(2);
    ASSERT_NE(events->pointer(2), nullptr);
    EXPECT_EQ(events->pointer(2)->pointerPress.Get(), &button->gameObject());
    Frame(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(events->pointer(2), nullptr);
    EXPECT_TRUE(input->state().GetKey(KeyCode::Mouse0));
}

// A tap shorter than a frame: the press and the release land in the same input step.
TEST_F(InputModuleUi, APressAndReleaseInOneFrameStillClick) {
    auto* button = Box("button", Vector2(0, 0), Vector2(200, 200))->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    struct Case {
        const char* what;
        std::function<void(ScriptedInput&, long long)> queue;
    };
    const Case cases[] = {
        {"mouse",
         [](ScriptedInput& s, long long f) {
             s.PressMouseButton(0, f);
             s.ReleaseMouseButton(0, f);
         }},
        {"finger",
         [](ScriptedInput& s, long long f) {
             s.TouchDown(3, Vector2(100, 100), f);
             s.TouchUp(3, Vector2(100, 100), f);
         }},
    };
    input->script().MoveMouse(Vector2(100, 100), Next());
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        c.queue(input->script(), Next());
        Frame();
        // A second pass over the same input frame clicks no more.
        events->Process();
        Frame(2);
        EXPECT_EQ(clicks, 1);
    }

    // Held, let go and pressed again within a frame: the release clicks and the press holds.
    clicks = 0;
    input->script().PressMouseButton(0, Next());
    Frame();
    input->script().ReleaseMouseButton(0, Next());
    input->script().PressMouseButton(0, Next());
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->pointer(-1)->pointerPress.Get(), &button->gameObject());
    input->script().ReleaseMouseButton(0, Next());
    Frame();
    EXPECT_EQ(clicks, 2);
}
