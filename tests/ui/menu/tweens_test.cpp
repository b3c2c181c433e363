// Show and hide tweens: the curve applied frame by frame, the timed and the early hide, the
// restored start scale, the immediate deactivation, the colour capture rules of the fades,
// and the two setters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"
#include "ui/menu/UITweens.h"

namespace {

using engine::Vector3;
using MainMenu::EventUIScaleAnimation;

// Twenty frames make one second. A tween at speed 1 would advance by 0.05 a frame; the tests below
// see larger steps because the speed multiplies this.
constexpr float kDt = 0.05f;

// Tests build their objects inactive, set the tween's fields and then activate, since activation
// is what starts a tween. What it did is read from the scale or colour and from the recorded order
// of events.
class TweensTest : public EngineTest {
protected:
    // Activations between frames see the last frame's time, as they would inside one.
    void SetUp() override { Frames(1, kDt); }

    // An inactive object carrying a scale tween with a linear show curve and a hide curve
    // from 1 down to 0, its events recorded.
    EventUIScaleAnimation* MakeScale(Vector3 scale = Vector3::one) {
        object = engine::GameObject::Create("Popup");
        // Inactive before the tween is added, so that nothing starts until the test has set the
        // curves and times.
        object->SetActive(false);
        object->AddComponent<engine::ui::RectTransform>();
        object->transform().SetLocalScale(scale);
        auto* tween = object->AddComponent<EventUIScaleAnimation>();
        tween->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        tween->HideAnimationCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
        // The four listeners write into one list, so a test can check the order across events as
        // well as their number.
        tween->onAnimationStart.AddListener([this] { events.push_back("show start"); });
        tween->onAnimationEnd.AddListener([this] { events.push_back("show end"); });
        tween->onEndAnimationStart.AddListener([this] { events.push_back("hide start"); });
        tween->onEndAnimationEnd.AddListener([this] { events.push_back("hide end"); });
        return tween;
    }
    // The tests scale all axes alike, so x stands for the three. MakeScale must have run first, as
    // object is null until then.
    float ScaleX() const { return object->transform().localScale().x; }

    engine::GameObject* object = nullptr;
    std::vector<std::string> events;
};

TEST_F(TweensTest, ShowCurveIsAppliedEachFrameThenTheEndEventFollows) {
    EventUIScaleAnimation* tween = MakeScale();
    tween->HideByTime = false;
    object->SetActive(true);
    // The first sample is taken before any frame has run: activation itself already applies the
    // first step of the curve.
    std::vector<float> seen{ScaleX()};
    for (int i = 0; i < 4; ++i) {
        Frames(1, kDt);
        seen.push_back(ScaleX());
    }
    // The scale gains 0.25 in a frame of 0.05 s, so the tween runs at five times real time here.
    // It reaches 1 on the third frame; the fourth adds no further change and leaves room for the
    // end event.
    const std::vector<float> want{0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-4f) << i;
    EXPECT_EQ(events, (std::vector<std::string>{"show start", "show end"}));
    EXPECT_TRUE(object->activeSelf());
}

// With a start scale of 2 the curve shows up as a factor and not as the scale itself: a curve
// value of 1 gives 2, and 0.75 gives 1.5.
TEST_F(TweensTest, TimedHideDeactivatesAndRestoresTheStartScale) {
    EventUIScaleAnimation* tween = MakeScale(Vector3(2.0f, 2.0f, 2.0f));
    tween->TimeToHide = 1.0f;
    object->SetActive(true);
    Frames(19, kDt);  // 0.95 s
    EXPECT_EQ(events, (std::vector<std::string>{"show start", "show end"}));
    EXPECT_NEAR(ScaleX(), 2.0f, 1e-4f);
    int frames = 0;
    // Twenty steps of 0.05 may add up to slightly less or more than 1, so the exact frame is not
    // fixed. The loop stops at the hide's first frame, which the checks below count from, and
    // gives up after three.
    while (events.back() != "hide start" && frames < 3) {
        Frames(1, kDt);
        ++frames;
    }
    EXPECT_EQ(events.back(), "hide start");  // at 1 s after the activation, give or take a frame
    // The hide applies its first step in the frame it starts: the curve has fallen to 0.75, and 2
    // * 0.75 = 1.5. Three more steps give 1, 0.5 and 0.
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4f);
    Frames(3, kDt);  // its last value
    EXPECT_NEAR(ScaleX(), 0.0f, 1e-4f);
    EXPECT_TRUE(object->activeSelf());
    // The object stays active for the frame that shows scale 0. Only the next one deactivates it
    // and puts the start scale back, so a later activation does not begin from 0.
    Frames(1, kDt);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(events.back(), "hide end");
    EXPECT_NEAR(ScaleX(), 2.0f, 1e-4f);
}

TEST_F(TweensTest, WithoutACurveTheScaleIsZeroThroughout) {
    EventUIScaleAnimation* tween = MakeScale();
    // A curve without keys evaluates to 0, so the start scale is multiplied by 0 from the
    // activation on.
    tween->ShowAnimationCurve = engine::AnimationCurve();
    tween->HideByTime = false;
    object->SetActive(true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(ScaleX(), 0.0f) << i;
        Frames(1, kDt);
    }
}

TEST_F(TweensTest, EarlyHideCancelsTheTimedOneAndDoesNothingWhileInactive) {
    EventUIScaleAnimation* tween = MakeScale();
    tween->TimeToHide = 1.0f;
    // The object has not been activated yet, so this call must neither raise an event nor start a
    // hide.
    tween->Hide();
    EXPECT_TRUE(events.empty());

    object->SetActive(true);
    Frames(10, kDt);  // 0.5 s
    tween->Hide();
    EXPECT_EQ(events.back(), "hide start");
    // The hide needs about five of these ten frames: four steps down to 0, the first of them
    // applied by Hide itself, and then the deactivation.
    Frames(10, kDt);
    EXPECT_FALSE(object->activeSelf());
    // Deactivating an inactive object changes nothing, so each hide event must still have been
    // raised exactly once.
    object->SetActive(false);
    EXPECT_EQ(std::count(events.begin(), events.end(), "hide start"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "hide end"), 1);

    // The next activation starts over from the show tween.
    events.clear();
    object->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"show start"}));
}

TEST_F(TweensTest, ImmediateHideDeactivatesWithoutATween) {
    EventUIScaleAnimation* tween = MakeScale();
    tween->HideByTime = false;
    tween->HideByTimeImmediately = true;
    tween->TimeToHide = 0.5f;
    object->SetActive(true);
    // Nine frames are 0.45 s, just short of the 0.5 s limit; the two after them pass it at 0.55 s.
    // The gap spares the test from depending on the exact frame.
    Frames(9, kDt);
    EXPECT_TRUE(object->activeSelf());
    Frames(2, kDt);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(std::count(events.begin(), events.end(), "hide start"), 0);
}

TEST_F(TweensTest, ImageFadeCapturesItsStartColourOnceUnlessTransparentBlackOrFromTheField) {
    engine::GameObject* imageObject = engine::GameObject::Create("Image");
    imageObject->SetActive(false);
    imageObject->AddComponent<engine::ui::RectTransform>();
    auto* image = imageObject->AddComponent<engine::ui::Image>();
    auto* fade = imageObject->AddComponent<MainMenu::EventUIImageColorAnimation>();
    fade->Image = image;
    fade->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    fade->AnimationSpeed = 2.0f;  // 0.1 of tween time a frame
    image->SetColor(engine::Color(1.0f, 0.0f, 0.0f, 0.8f));

    imageObject->SetActive(true);
    // The activation applies the step to 0.1 and the four frames add 0.4. The curve scales only
    // the alpha, so 0.8 * 0.5 = 0.4 while red stays at 1.
    Frames(4, kDt);  // t = 0.5
    EXPECT_NEAR(image->color().a, 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(image->color().r, 1.0f);
    imageObject->SetActive(false);
    EXPECT_NEAR(image->color().a, 0.8f, 1e-4f);  // put back

    // Captured once: a changed image colour is not taken again.
    image->SetColor(engine::Color(0.0f, 1.0f, 0.0f, 1.0f));
    imageObject->SetActive(true);
    Frames(4, kDt);
    // Still red, and the alpha is again half of 0.8: the green set above has been replaced by the
    // colour captured at the first activation.
    EXPECT_FLOAT_EQ(image->color().r, 1.0f);
    EXPECT_NEAR(image->color().a, 0.4f, 1e-4f);
    imageObject->SetActive(false);

    // From the field: read again at every activation.
    fade->GetStartColorFromVar = true;
    fade->Color = engine::Color(0.0f, 0.0f, 1.0f, 0.5f);
    imageObject->SetActive(true);
    Frames(4, kDt);
    EXPECT_FLOAT_EQ(image->color().b, 1.0f);
    // Half of the field's alpha of 0.5. Blue at 1 shows that the field took precedence over the
    // captured red.
    EXPECT_NEAR(image->color().a, 0.25f, 1e-4f);
}

TEST_F(TweensTest, TransparentBlackCountsAsNotCapturedYet) {
    engine::GameObject* labelObject = engine::GameObject::Create("Label");
    labelObject->SetActive(false);
    labelObject->AddComponent<engine::ui::RectTransform>();
    auto* label = labelObject->AddComponent<engine::ui::RichText>();
    auto* fade = labelObject->AddComponent<MainMenu::EventUITextColorAnimation>();
    fade->Text = label;
    fade->ShowAnimationCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    fade->AnimationSpeed = 2.0f;
    label->SetColor(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    // This first activation finds transparent black, which doubles as the mark for no colour
    // captured, so the next activation captures again.
    labelObject->SetActive(true);
    labelObject->SetActive(false);
    label->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    labelObject->SetActive(true);
    Frames(4, kDt);
    // White has been taken this time, so halfway through the curve the alpha is 1 * 0.5. With the
    // first colour kept it would have been 0.
    EXPECT_NEAR(label->color().a, 0.5f, 1e-4f);
}

TEST_F(TweensTest, SettersWriteAtEachActivation) {
    engine::GameObject* labelObject = engine::GameObject::Create("Digit");
    labelObject->SetActive(false);
    labelObject->AddComponent<engine::ui::RectTransform>();
    auto* label = labelObject->AddComponent<engine::ui::Text>();
    auto* number = labelObject->AddComponent<MainMenu::EventUITextSetNumber>();
    auto* colour = labelObject->AddComponent<MainMenu::EventUITextSetColor>();
    number->Text = label;
    colour->Text = label;
    EXPECT_EQ(number->Seconds, 10);
    number->Seconds = 3;
    colour->Color = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    // Both setters act during the activation itself: the text and colour are checked without
    // running a frame.
    labelObject->SetActive(true);
    EXPECT_EQ(label->text(), "3");
    EXPECT_EQ(label->color(), engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    labelObject->SetActive(false);
    // Changed while inactive, the number reaches the label only through the activation that
    // follows.
    number->Seconds = 2;
    labelObject->SetActive(true);
    EXPECT_EQ(label->text(), "2");
}

}  // namespace
