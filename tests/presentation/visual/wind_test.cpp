// The wind formula against values worked out independently, the published wind's easing,
// the random wind velocity and the plant sway it drives.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "presentation/visual/Wind.h"
#include "tests/presentation/visual/VisualFixture.h"

namespace {

using engine::Vector2;
using engine::Vector4;

// Follows the wind from its formula to the plants it bends. WindManager is first called with
// explicit times, then stepped through frames to check the value it publishes. WindProperties gets
// its random numbers from the test, so each draw can be predicted. The foliage tests replace the
// plant's random values with fixed ones and compare the sway with a steady state worked out by
// hand.
class WindTest : public VisualTest {};

TEST_F(WindTest, TheFormulaMatchesWorkedValues) {
    Vector4 s, c;
    // Inputs from 0 to 1 cover one full turn, starting half a turn early, so the sine is near 0,
    // -1, 0 and 1 at these points. The approximation is rough, about -1.19 for a cosine of -1, so
    // the test compares with worked values and not with the standard functions.
    WindManager::FastSinCos(Vector4(0.0f, 0.25f, 0.5f, 0.75f), s, c);
    // The cosine's last two terms both use the sixth power.
    const float sinExpected[] = {-0.0813747f, -1.0177989f, 0.0627917f, 1.0186110f};
    const float cosExpected[] = {-1.1875092f, 0.0309789f, 0.9980267f, -0.0950008f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s[i], sinExpected[i], 1e-5f) << i;
        EXPECT_NEAR(c[i], cosExpected[i], 1e-5f) << i;
    }
    // The fraction is measured from the next lower whole number, so it is never negative: -0.25
    // gives 0.75 and -2.5 gives 0.5.
    const Vector4 f = WindManager::frac(Vector4(1.25f, -0.25f, 3.0f, -2.5f));
    EXPECT_NEAR(f.x, 0.25f, 1e-6f);
    EXPECT_NEAR(f.y, 0.75f, 1e-6f);
    EXPECT_NEAR(f.z, 0.0f, 1e-6f);
    EXPECT_NEAR(f.w, 0.5f, 1e-6f);

    // Left inactive on purpose: the formula is called directly with a time, and no frame is
    // needed.
    engine::GameObject* o = Inactive("Wind");
    auto* wind = o->AddComponent<WindManager>();
    // The time and ShakeTime put in, the four wave positions in between, and the wind that comes
    // out. A failure then shows which half of the formula is wrong.
    struct Case {
        float t;
        float shakeTime;
        Vector4 waves;
        Vector2 result;
    };
    // The wave positions are not wrapped into 0 to 1, so 7.496 is kept whole. ShakeTime matters a
    // lot: at 0.5, one second takes the second wave from 0.1 to 3.1, while at 1, three seconds
    // take it only to -0.2.
    const Case cases[] = {
        {0.0f, 1.0f, Vector4(0.072f, 0.1f, 0.32f, 0.296f), Vector2(0.0155199f, 0.0047013f)},
        // With the default ShakeTime only the t / 20 term moves the waves, backwards.
        {3.0f, 1.0f, Vector4(-0.108f, -0.2f, 0.08f, -0.424f), Vector2(0.0406466f, 0.0205287f)},
        {1.0f, 0.5f, Vector4(1.872f, 3.1f, 2.72f, 7.496f), Vector2(-0.0004568f, -0.0007385f)},
    };
    for (const Case& k : cases) {
        wind->ShakeTime = k.shakeTime;
        const Vector4 w = wind->Waves(Vector2(1.0f, 1.0f), k.t);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[i], k.waves[i], 1e-5f) << k.t << " " << i;
        const Vector2 r = wind->Wind(Vector2(1.0f, 1.0f), k.t);
        EXPECT_NEAR(r.x, k.result.x, 1e-5f) << k.t;
        EXPECT_NEAR(r.y, k.result.y, 1e-5f) << k.t;
    }
}

TEST_F(WindTest, TheGlobalWindEasesTowardsEachFramesValue) {
    auto* wind = engine::GameObject::Create("Wind")->AddComponent<WindManager>();
    Frames(1, 0.0f);  // game time 0, no easing yet
    EXPECT_EQ(engine::Shader::GetGlobalVector("_GlobalWind"), Vector4::zero);
    Frames(1, 0.25f);
    // The goal is the wind at this frame's game time; a quarter of the way there.
    const Vector2 goal = wind->Wind(Vector2(1.0f, 1.0f), 0.25f);
    const Vector4 g = engine::Shader::GetGlobalVector("_GlobalWind");
    EXPECT_NEAR(g.x, goal.x * 0.25f, 1e-6f);
    EXPECT_NEAR(g.y, goal.y * 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(g.z, 0.0f);
    EXPECT_FLOAT_EQ(g.w, 0.0f);
    // A frame of a second or more jumps straight to the value (the fraction is clamped).
    engine::Time::SetTimeScale(3.0f);
    // Half a second at three times the speed is 1.5 s of game time. The fraction is held at 1;
    // without that the value would overshoot its goal by half.
    Frames(1, 0.5f);
    const Vector2 now = wind->Wind(Vector2(1.0f, 1.0f));
    EXPECT_NEAR(engine::Shader::GetGlobalVector("_GlobalWind").x, now.x, 1e-6f);
    // The time scale is global, so it is put back for the tests that follow.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(WindTest, TheWindVelocityIsDrawnFromItsRangesOnlyWhenTheyChange) {
    float next = 0.0f;
    int draws = 0;
    // The arguments are the range of the interval, then the lowest and the highest velocity. The
    // function stands in for the random source: a fraction of 0 picks the low end of a range and 1
    // the high end.
    WindProperties p(Vector2(1.0f, 3.0f), Vector2(-2.0f, 0.0f), Vector2(2.0f, 4.0f), [&] {
        ++draws;
        return next;
    });
    // One draw each for the interval and the two parts of the velocity.
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(p.randomVelocity(), Vector2(-2.0f, 0.0f));
    EXPECT_FLOAT_EQ(p.randomFrequency(), 1.0f);
    next = 1.0f;
    p.ResetProperties(Vector2(1.0f, 3.0f), Vector2(-2.0f, 0.0f), Vector2(2.0f, 4.0f));
    // The ranges are the same as before, so nothing is drawn, although the source would now give
    // another value.
    EXPECT_EQ(draws, 3);
    // Only the highest y changed, from 4 to 5, yet all three values are drawn again.
    p.ResetProperties(Vector2(1.0f, 3.0f), Vector2(-2.0f, 0.0f), Vector2(2.0f, 5.0f));
    EXPECT_EQ(draws, 6);
    EXPECT_EQ(p.randomVelocity(), Vector2(2.0f, 5.0f));
    EXPECT_FLOAT_EQ(p.randomFrequency(), 3.0f);

    // Its own clock re-draws every interval and says so.
    int changes = 0;
    p.OnPropertiesChanged = [&] { ++changes; };
    next = 0.5f;
    // The interval is the drawn value, now 3 s: 2.9 s is still short of it, and the next 0.1 s
    // reaches it.
    p.Update(2.9f);
    EXPECT_EQ(changes, 0);
    p.Update(0.1f);
    EXPECT_EQ(changes, 1);
    // A fraction of 0.5 is the middle of each range: -2 to 2 gives 0, and 0 to 5 gives 2.5.
    EXPECT_EQ(p.randomVelocity(), Vector2(0.0f, 2.5f));
}

class FoliageTest : public WindTest {
protected:
    // Builds the weather first and then a plant with two material slots. The weather is active
    // before the plant starts, so that the plant can find it.
    FoliageWaver* Plant(bool windOn, float yaw = 0.0f) {
        engine::GameObject* w = Inactive("Weather");
        auto* weather = w->AddComponent<WeatherData>();
        weather->activateWind = windOn;
        // Equal limits leave nothing to chance: the velocity is always (1, 0), however often it is
        // drawn.
        weather->minVelocity = weather->maxVelocity = Vector2(1.0f, 0.0f);
        weather->minMaxFrequency = Vector2(5.0f, 5.0f);
        w->SetActive(true);

        engine::GameObject* o = Inactive("Plant");
        o->transform().SetPosition(engine::Vector3(3.0f, 2.0f, 7.0f));
        o->transform().SetRotation(engine::Quaternion::Euler(0.0f, yaw, 0.0f));
        auto* renderer = o->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterials({std::make_shared<engine::Material>(), std::make_shared<engine::Material>()});
        auto* plant = o->AddComponent<FoliageWaver>();
        plant->rotationPivot = Vector2(0.5f, 0.25f);
        o->SetActive(true);
        // Must come after the activation, because the plant draws its random values as it starts
        // and would replace these.
        plant->SetDrawn(0.55f, 0.375f, 1.12f, 3.5f, 0.21f);
        rend = renderer;
        return plant;
    }
    engine::MeshRenderer* rend = nullptr;
};

TEST_F(FoliageTest, DrawnValuesLieInTheirRanges) {
    // Built without Plant, which would overwrite the drawn values that this test wants to see.
    engine::GameObject* o = Inactive("Plant");
    auto* plant = o->AddComponent<FoliageWaver>();
    o->SetActive(true);
    EXPECT_GE(plant->WaveDissipation(), 0.54f);
    EXPECT_LE(plant->WaveDissipation(), 0.57f);
    EXPECT_GE(plant->WaveFriction(), 0.35f);
    EXPECT_LE(plant->WaveFriction(), 0.4f);
}

TEST_F(FoliageTest, ASteadyWindSettlesTheForceAndSkew) {
    FoliageWaver* plant = Plant(true);
    Frames(400, engine::Time::fixedDeltaTime());
    // Force after the decay: vx (1 - 0.1 d) / d; the skew balances the friction.
    const float force = 1.0f * (1.0f - 0.055f) / 0.55f;
    // In the steady state each step loses what the wind adds. Before the decay the force is 1 /
    // 0.55 = 1.818; it loses 0.1 * 0.55 of that, which is 0.1, and the wind puts 0.1 back.
    EXPECT_NEAR(plant->WaveForce(), force, 1e-3f);
    const float f = 1.0f - 0.375f;
    const float forceBeforeDecay = force + 0.1f;
    // The skew settles where (skew + force) * f gives the skew again. With f = 0.625 that is 1.818
    // * 0.625 / 0.375, about 3.03.
    EXPECT_NEAR(plant->WaveScew(), forceBeforeDecay * f / (1.0f - f), 1e-2f);
    EXPECT_NEAR(plant->RotAmount(), 0.04f, 1e-6f);  // held at the limit

    // Every slot is checked, since a plant that wrote to its first material only would sway in
    // part.
    for (const auto& m : rend->materials()) {
        const Vector4 shake = m->GetVector("_FoliageShake");
        EXPECT_FLOAT_EQ(shake.x, 0.0f);
        EXPECT_NEAR(shake.y, plant->WaveScew(), 1e-5f);
        EXPECT_FLOAT_EQ(shake.z, 1.12f);
        EXPECT_FLOAT_EQ(shake.w, 3.5f);
        const Vector4 zone = m->GetVector("_FoliageZoneApplicationAndTime");
        EXPECT_FLOAT_EQ(zone.x, 0.02f);
        EXPECT_FLOAT_EQ(zone.y, 1.0f);
        EXPECT_GT(zone.z, 0.0f);
        // Skew positive: the pivot's x side is +.
        const Vector4 rot = m->GetVector("_FoliageRotation");
        // The pivot is the plant's position plus the pivot offset: 3 + 0.5 and 2 + 0.25.
        EXPECT_FLOAT_EQ(rot.x, 3.5f);
        EXPECT_FLOAT_EQ(rot.y, 2.25f);
        EXPECT_NEAR(rot.z, 0.04f, 1e-6f);
    }
}

TEST_F(FoliageTest, WithoutWindNothingSwaysAndTheTurnIsWrittenInRadians) {
    FoliageWaver* plant = Plant(false, 90.0f);
    Frames(20, engine::Time::fixedDeltaTime());
    EXPECT_FLOAT_EQ(plant->WaveForce(), 0.0f);
    EXPECT_FLOAT_EQ(plant->WaveScew(), 0.0f);
    const Vector4 turn = rend->materials()[1]->GetVector("_FoliageTransformRotation");
    EXPECT_NEAR(turn.x, 0.0f, 1e-4f);
    // 90 degrees is half of pi, 1.5708.
    EXPECT_NEAR(turn.y, 1.5708f, 1e-4f);
    EXPECT_NEAR(turn.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(turn.w, 0.0f);
    // Skew not above 0: the pivot's x side is -.
    EXPECT_FLOAT_EQ(rend->materials()[0]->GetVector("_FoliageRotation").x, 2.5f);
}

}  // namespace
