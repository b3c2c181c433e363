// Camera shake: the fade envelope, the sum of overlapping shakes, and dropping (and releasing)
// shakes that have ended.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "presentation/SimpleCameraShaker.h"
#include "tests/support/EngineTest.h"
#include "units/hooks/UnitHooks.h"

namespace {

using State = SimpleCameraShake::CameraShakeState;
// A binary fraction, so fade steps add up without rounding drift.
constexpr float kDt = 1.0f / 64.0f;

// Gives each test a shaker that has already run a frame, so its container and its hook exist
// before the first shake is asked for.
class ShakeTest : public EngineTest {
protected:
    void SetUp() override {
        rig = engine::GameObject::Create("Rig");
        shaker = rig->AddComponent<SimpleCameraShaker>();
        Frames(1, kDt);
    }
    void Step() { Frames(1, kDt); }

    engine::GameObject* rig = nullptr;
    SimpleCameraShaker* shaker = nullptr;
};

TEST_F(ShakeTest, WithoutShakesTheShakerStaysAtZeroUnderItsContainer) {
    // The shaker writes its own local position, so the offset set here is overwritten with zero; a
    // shaken object has to be placed by moving its parent.
    rig->transform().SetPosition(engine::Vector3(3.0f, 4.0f, 5.0f));
    Frames(10, kDt);
    EXPECT_EQ(rig->transform().localPosition(), engine::Vector3::zero);
    ASSERT_NE(shaker->Container(), nullptr);
    EXPECT_EQ(shaker->Container()->name(), " Shakers ");
    EXPECT_EQ(shaker->Container()->transform().parent(), &rig->transform());
}

TEST_F(ShakeTest, DamageShakeRisesPeaksFadesAndIsReleased) {
    // The seam the units call: damage taken by the local player.
    UnitHooks::Current().Shake(0.4f, 0.2f, 0.1f, 0.6f);
    ASSERT_EQ(shaker->Shakes.size(), 1u);
    SimpleCameraShake* shake = shaker->Shakes[0].Get();
    // These references turn empty when their targets are destroyed, which lets the loop below read
    // the raw shake pointer only while it is still valid.
    engine::Ref<SimpleCameraShake> live(shake);
    engine::Ref<engine::GameObject> object(&shake->gameObject());
    EXPECT_EQ(object->name(), "ShakeInstance");
    EXPECT_EQ(object->transform().parent(), &shaker->Container()->transform());
    EXPECT_EQ(shake->CurState, State::Sustained);
    EXPECT_TRUE(shake->sustain);
    EXPECT_FLOAT_EQ(shake->currentFadeTime, 0.001f);
    EXPECT_EQ(shake->tick, std::floor(shake->tick));
    EXPECT_GE(shake->tick, -100.0f);
    EXPECT_LE(shake->tick, 99.0f);

    std::vector<float> fades;
    std::vector<State> states;
    float peak = 0.0f;
    int frames = 0;
    while (object && frames < 200) {
        Step();
        ++frames;
        if (!live || shake->CurState == State::Inactive) continue;
        fades.push_back(shake->currentFadeTime);
        states.push_back(shake->CurState);
        peak = std::max(peak, shake->currentFadeTime);
        // 0.4 is the magnitude passed to Shake. With amt within 0.5 and a fade of 1, an axis moves
        // at most 0.2.
        const float scale = 0.4f * shake->currentFadeTime;
        EXPECT_NEAR(shake->Position.x, shake->amt.x * scale, 1e-6f);
        EXPECT_NEAR(shake->Position.y, shake->amt.y * scale, 1e-6f);
        EXPECT_NEAR(shake->Position.z, shake->amt.z * scale, 1e-6f);
        EXPECT_LE(std::fabs(shake->amt.x), 0.5f);
        EXPECT_LE(std::fabs(shake->amt.y), 0.5f);
        EXPECT_LE(std::fabs(shake->amt.z), 0.5f);
    }
    ASSERT_FALSE(object) << "the ended shake's object is destroyed";
    EXPECT_TRUE(shaker->Shakes.empty());

    // Rises by dt / fadeIn a frame: at least 1 after 7 frames (about 0.1 s), not clamped.
    ASSERT_GE(fades.size(), 8u);
    // The fade starts at 0.001 and gains 0.015625 / 0.1 = 0.15625 a frame: 0.9385 after six frames
    // and 1.09475 after seven, where the rise ends.
    for (int i = 0; i < 6; ++i) {
        EXPECT_LT(fades[static_cast<std::size_t>(i)], 1.0f) << i;
        EXPECT_EQ(states[static_cast<std::size_t>(i)], State::FadingIn) << i;
    }
    EXPECT_GE(fades[6], 1.0f);
    EXPECT_FLOAT_EQ(peak, fades[6]);
    // The last rising step starts below 1, so the overshoot is less than one step.
    EXPECT_LT(peak, 1.0f + kDt / 0.1f);
    // Then falls by dt / fadeOut a frame for about 0.6 s, fading out all the way.
    for (std::size_t i = 7; i < fades.size(); ++i) {
        EXPECT_NEAR(fades[i - 1] - fades[i], kDt / 0.6f, 1e-5f) << i;
        EXPECT_EQ(states[i], State::FadingOut) << i;
    }
    // The fall starts from the overshoot and not from 1, so it lasts 0.6 * 1.09475, about 0.657 s
    // or 42 frames, a little longer than fadeOut.
    const float fallSeconds = static_cast<float>(fades.size() - 7) * kDt;
    EXPECT_NEAR(fallSeconds, 0.6f * peak, 2.0f * kDt);
    EXPECT_EQ(rig->transform().localPosition(), engine::Vector3::zero);
}

TEST_F(ShakeTest, OverlappingShakesAddUpOnTheShakersObject) {
    SimpleCameraShake* a = shaker->ShakeOnce(1.0f, 3.0f, 0.2f, 1.0f);
    SimpleCameraShake* b = shaker->ShakeOnce(0.5f, 7.0f, 0.1f, 2.0f);
    Step();
    // The 31 frames take under half a second, while the fade-outs last 1 and 2 seconds, so neither
    // shake is destroyed and a and b stay valid.
    for (int i = 0; i < 30; ++i) {
        // The shaker runs before the shakes in a frame, so it sums what they gave last frame.
        const engine::Vector3 sum = a->Position + b->Position;
        Step();
        EXPECT_NEAR(shaker->CurrentPosition.x, sum.x, 1e-6f) << i;
        EXPECT_NEAR(shaker->CurrentPosition.y, sum.y, 1e-6f) << i;
        EXPECT_NEAR(shaker->CurrentPosition.z, sum.z, 1e-6f) << i;
        EXPECT_EQ(rig->transform().localPosition(), shaker->CurrentPosition);
    }
    EXPECT_GT(shaker->CurrentPosition.magnitude(), 0.0f);
}

TEST_F(ShakeTest, FadeCasesHoldOrDecayAtOnce) {
    struct Case {
        float fadeIn, fadeOut;
        bool shakingAfter10s;
    };
    // With a fadeOut of 0 the shake rises and then holds with no end. With a fadeIn of 0 it starts
    // at full strength, is not sustained and begins to fall on its first frame, to 1 - 0.015625 /
    // 0.5 = 0.96875.
    for (const Case c : {Case{0.2f, 0.0f, true}, Case{0.0f, 0.5f, false}}) {
        SimpleCameraShake* shake = shaker->ShakeOnce(1.0f, 1.0f, c.fadeIn, c.fadeOut);
        engine::Ref<engine::GameObject> object(&shake->gameObject());
        if (c.fadeIn <= 0.0f) {
            EXPECT_FALSE(shake->sustain);
            EXPECT_FLOAT_EQ(shake->currentFadeTime, 1.0f);
            Step();
            EXPECT_NEAR(shake->currentFadeTime, 1.0f - kDt / c.fadeOut, 1e-6f);
            EXPECT_EQ(shake->CurState, State::FadingOut);
        }
        Frames(640, kDt);
        EXPECT_EQ(static_cast<bool>(object), c.shakingAfter10s) << c.fadeIn << " " << c.fadeOut;
        if (object) {
            EXPECT_TRUE(shake->IsShaking());
            EXPECT_GE(shake->currentFadeTime, 1.0f);
        }
    }
}

TEST_F(ShakeTest, NeighbouringEndedShakesAreAllDroppedInOneWalk) {
    SimpleCameraShake* keep = shaker->ShakeOnce(1.0f, 1.0f, 0.5f, 5.0f);
    // Neither a nor b is given fade times, and both end within the four frames below. They are
    // neighbours in the list, so removing a moves b into its index, and a walk that then stepped
    // on would pass over b.
    SimpleCameraShake* a = shaker->ShakeOnce(1.0f, 1.0f);
    SimpleCameraShake* b = shaker->ShakeOnce(1.0f, 1.0f);
    engine::Ref<engine::GameObject> objectA(&a->gameObject()), objectB(&b->gameObject());
    Frames(4, kDt);
    EXPECT_FALSE(objectA);
    EXPECT_FALSE(objectB);
    ASSERT_EQ(shaker->Shakes.size(), 1u);
    EXPECT_EQ(shaker->Shakes[0].Get(), keep);
}

TEST_F(ShakeTest, AnEndedShakeIsNotSummedInTheFrameItIsDropped) {
    // A fadeOut of three frames takes a third off the fade per frame. The shaker runs before the
    // shake, so the frame that ends it leaves it listed until the next walk, and the loop can
    // still read its state.
    SimpleCameraShake* shake = shaker->ShakeOnce(1.0f, 1.0f, 0.0f, 3.0f * kDt);
    while (shake->CurState != State::Inactive) Step();
    // It ended with a fade at or just under zero; the next walk drops it without adding it.
    Step();
    EXPECT_TRUE(shaker->Shakes.empty());
    EXPECT_EQ(shaker->CurrentPosition, engine::Vector3::zero);
}

TEST_F(ShakeTest, TheSeamGoesWithTheShaker) {
    engine::Object::Destroy(rig);
    // One frame lets the destruction take effect. The hook has to be released with it, or Shake
    // would call into a destroyed shaker.
    Step();
    EXPECT_FALSE(UnitHooks::Current().ShakeOnce.Available());
    UnitHooks::Current().Shake(1.0f, 1.0f, 0.1f, 0.1f);  // no shaker: nothing happens
}

}  // namespace
