// The day cycle: the light phase from a cycle position (also from the relay's value), the
// lighting it drives each frame, the wrap at the end of the cycle, the random start offline,
// the light values handed to the shaders, the night light and the test pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldDraw.h"
#include "foundation/GameControllers.h"
#include "match/MatchHooks.h"
#include "presentation/visual/TimeOfDay.h"
#include "tests/presentation/visual/VisualFixture.h"

namespace {

using engine::Color;
using engine::Vector3;

// Drives the day cycle through its relay hook, its own calls and its plain fields, and reads the
// outcome from the global shader values, the render settings and the sun. Two numbers matter
// throughout: CurrentTime, the position in the cycle from 0 to 1, and DayTime, the light phase,
// which climbs to 1 at half the cycle and falls back to 0. Initialize sets both at once, while a
// frame moves the phase only part of the way. The macro evaluates each colour once, compares red,
// green and blue, and leaves alpha out.
#define EXPECT_COLOR_NEAR(actual, expected, tol) \
    do {                                         \
        const Color a_ = (actual);               \
        const Color e_ = (expected);             \
        EXPECT_NEAR(a_.r, e_.r, tol);            \
        EXPECT_NEAR(a_.g, e_.g, tol);            \
        EXPECT_NEAR(a_.b, e_.b, tol);            \
    } while (0)

// Holds the parts that the last Make built. The sun stays null after Make(false), so only tests
// that ask for a sun may use it.
class TimeOfDayTest : public VisualTest {
protected:
    // A time of day over a black-to-white gradient with a sun and three base colours.
    TimeOfDay* Make(bool withSun = true) {
        engine::GameObject* o = Inactive("TimeOfDay");
        time = o->AddComponent<TimeOfDay>();
        // With this gradient the colour at phase d is the grey (d, d, d), so the tests can write
        // down the expected tint straight from the phase.
        time->TimeOfDayColor.SetKeys({{Color::black, 0.0f}, {Color::white, 1.0f}}, {});
        // The three base colours all differ, so a mix-up of sky, equator and ground would show.
        time->SkyColor = Color(0.5f, 0.6f, 1.0f, 1.0f);
        time->EquatorColor = Color(0.8f, 0.8f, 0.6f, 1.0f);
        time->GroundColor = Color(0.3f, 0.25f, 0.2f, 1.0f);
        if (withSun) {
            engine::GameObject* sunObject = engine::GameObject::Create("Sun");
            sun = sunObject->AddComponent<engine::Light>();
            time->Sun = sun;
        }
        // Activated last, so that the component starts with its gradient, base colours and sun
        // already in place.
        o->SetActive(true);
        return time;
    }

    TimeOfDay* time = nullptr;
    engine::Light* sun = nullptr;
};

TEST_F(TimeOfDayTest, TheRelayValueSetsThePhaseAtOnceAndBadValuesAreIgnored) {
    Make();
    // A cycle position as it is received, the light phase it must give, and whether that phase
    // counts as night.
    struct Case {
        float value;
        float dayTime;
        bool night;
    };
    // The phase is a triangle over the cycle: 0.25 gives 0.5, 0.5 gives the peak of 1, and 0.75 is
    // back at 0.5. Midday is phase 0.5, passed twice in a cycle, and both ends of the phase are
    // night.
    const Case cases[] = {
        {0.0f, 0.0f, true}, {0.25f, 0.5f, false}, {0.5f, 1.0f, true}, {0.75f, 0.5f, false}, {1.0f, 0.0f, true}};
    for (const Case& c : cases) {
        // Through the seam relay operation 152 is handled by.
        MatchHooks::Current().InitializeTimeOfDay(c.value);
        // No frame runs in between, so this also shows that the value takes effect at once and
        // isn't eased in.
        EXPECT_FLOAT_EQ(time->CurrentTime, c.value);
        EXPECT_NEAR(time->DayTime, c.dayTime, 1e-6f) << c.value;
        EXPECT_EQ(time->IsNight(), c.night) << c.value;
    }

    // Night is strictly outside 0.2 to 0.8.
    for (float d : {0.2f, 0.8f}) {
        time->DayTime = d;
        EXPECT_FALSE(time->IsNight()) << d;
    }

    // A known good state: a rejected value must leave exactly this position and phase behind.
    time->Initialize(0.25f);
    problems.clear();
    // NaN needs its own check, because each comparison with it is false and a plain test for below
    // 0 or above 1 would let it through.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.01f, 1.5f}) {
        time->Initialize(bad);
        EXPECT_FLOAT_EQ(time->CurrentTime, 0.25f);
        EXPECT_FLOAT_EQ(time->DayTime, 0.5f);
    }
    // One reported problem for each of the four bad values. The list was cleared above, so earlier
    // reports don't count.
    EXPECT_EQ(problems.size(), 4u);
    Frames(3);
    // A phase that is not finite would never recover, since easing from NaN gives NaN again, and
    // it would reach the shaders through this colour.
    EXPECT_TRUE(std::isfinite(engine::Shader::GetGlobalColor("_TimeOfDayColor").r));
}

TEST_F(TimeOfDayTest, AFrameTintsAmbientSunAndTheGlobalColourByTheGradient) {
    Make();
    time->Initialize(0.2f);  // phase 0.4
    Frames(1, 0.1f);
    // No tick: the phase eases towards its goal, which it already has.
    const float d = 0.4f;
    EXPECT_NEAR(time->DayTime, d, 1e-6f);
    // The gradient runs from black to white, so phase 0.4 gives an even grey of 0.4.
    const Color c(d, d, d, 1.0f);
    EXPECT_COLOR_NEAR(engine::Shader::GetGlobalColor("_TimeOfDayColor"), c, 1e-5f);
    // Each base colour is multiplied by the tint channel by channel: the sky's (0.5, 0.6, 1.0)
    // becomes (0.2, 0.24, 0.4).
    EXPECT_COLOR_NEAR(engine::RenderSettings::ambientSkyColor(), time->SkyColor * c, 1e-5f);
    EXPECT_COLOR_NEAR(engine::RenderSettings::ambientEquatorColor(), time->EquatorColor * c, 1e-5f);
    EXPECT_COLOR_NEAR(engine::RenderSettings::ambientGroundColor(), time->GroundColor * c, 1e-5f);
    EXPECT_COLOR_NEAR(sun->color, c, 1e-5f);
    EXPECT_NEAR(sun->intensity, c.grayscale(), 1e-5f);
    // The shadow goes from 0.2 at phase 0 to 0.75 at phase 1; here it is 0.4 * 0.55 + 0.2 = 0.42.
    EXPECT_NEAR(sun->shadowStrength, d * 0.55f + 0.2f, 1e-5f);
    // The window's world drawing takes the same tint.
    EXPECT_COLOR_NEAR(engine::WorldLighting::FromSettings().tint, c, 1e-5f);

    // The sun turns a fraction dt of the way each frame towards its goal.
    const engine::Quaternion goal = engine::Quaternion::Euler(TimeOfDay::SunEulerAngles(d));
    // Measured after the first frame, which has already turned the sun a little. Only the ratio
    // between two frames is checked, so the starting angle doesn't matter.
    const float before = engine::Quaternion::Angle(sun->transform().localRotation(), goal);
    Frames(1, 0.1f);
    // With a frame of 0.1 s, a tenth of the remaining angle is covered and nine tenths are left.
    EXPECT_NEAR(engine::Quaternion::Angle(sun->transform().localRotation(), goal), before * 0.9f, 0.05f);
    // After 200 such frames the rest is 0.9 to the power of 200, practically nothing, so the sun
    // must stand at its goal.
    Frames(200, 0.1f);
    EXPECT_LT(engine::Quaternion::Angle(sun->transform().localRotation(), goal), 0.01f);
}

TEST_F(TimeOfDayTest, TheSunGoalStaysBetweenItsLimits) {
    struct Case {
        float dayTime;
        float x;
    };
    // The points between the limits fit a line of 360 degrees per unit of phase: 0.5 gives 90, and
    // 0.68 gives 90 + 0.18 * 360 = 154.8. Outside 0.32 to 0.68 the height is held, so the sun
    // never lies flat on the horizon.
    for (const Case& c :
         {Case{0.0f, 25.2f}, Case{0.32f, 25.2f}, Case{0.5f, 90.0f}, Case{0.68f, 154.8f}, Case{1.0f, 154.8f}}) {
        const Vector3 e = TimeOfDay::SunEulerAngles(c.dayTime);
        EXPECT_NEAR(e.x, c.x, 1e-4f) << c.dayTime;
        EXPECT_FLOAT_EQ(e.y, 45.0f);
        EXPECT_FLOAT_EQ(e.z, 0.0f);
    }
}

TEST_F(TimeOfDayTest, TheCycleAdvancesWrapsAndThePhaseEasesWithoutJumping) {
    // Made without a sun, so this also runs the frame update with that field left null.
    Make(false);
    time->TimeTick = true;
    time->Initialize(0.99f);
    // The cycle moves by 0.1 a second here, so a whole day takes ten seconds.
    Frames(1, 0.05f);  // 0.99 + 0.005
    EXPECT_NEAR(time->CurrentTime, 0.995f, 1e-6f);
    const float before = time->DayTime;
    // 0.995 + 0.01 is past the end. The position is set to 0 and the extra 0.005 is dropped, not
    // carried over.
    Frames(1, 0.1f);  // past 1: back to 0
    EXPECT_FLOAT_EQ(time->CurrentTime, 0.0f);
    // Both ends have phase 0: the light keeps easing down, no jump.
    EXPECT_NEAR(time->DayTime, before + (0.0f - before) * 0.1f, 1e-5f);

    // Without the tick the position stays while the phase still eases towards it.
    time->TimeTick = false;
    // Writing the field moves only the position. Unlike Initialize it leaves the phase where it
    // was, which gives the easing below something to do.
    time->CurrentTime = 0.25f;
    const float from = time->DayTime;
    Frames(1, 0.2f);
    EXPECT_FLOAT_EQ(time->CurrentTime, 0.25f);
    EXPECT_NEAR(time->DayTime, from + (0.5f - from) * 0.2f, 1e-5f);
}

TEST_F(TimeOfDayTest, ARandomStartOnlyWithTheFlagAndWithoutARelaySession) {
    for (bool random : {false, true}) {
        engine::GameObject* o = Inactive("TimeOfDay");
        auto* t = o->AddComponent<TimeOfDay>();
        t->RandomStartedTime = random;
        // The two values belong together, since position 0.3 has phase 0.6. Without a random start
        // there is nothing to ease, and both must come out unchanged.
        t->CurrentTime = 0.3f;
        t->DayTime = 0.6f;
        o->SetActive(true);
        // A frame of zero length lets the component start without any time passing, so what is
        // read afterwards is the start value itself.
        Frames(1, 0.0f);
        if (!random) {
            EXPECT_FLOAT_EQ(t->CurrentTime, 0.3f);
            EXPECT_FLOAT_EQ(t->DayTime, 0.6f);
        } else {
            EXPECT_NE(t->CurrentTime, 0.3f);
            EXPECT_GE(t->CurrentTime, 0.0f);
            EXPECT_LE(t->CurrentTime, 1.0f);
            // A random start sets the phase along with the position, so the light doesn't have to
            // ease in from the old phase.
            EXPECT_FLOAT_EQ(t->DayTime, TimeOfDay::PhaseOf(t->CurrentTime));
        }
        engine::Object::Destroy(o);
        // Lets the destruction take effect before the next pass makes another time of day.
        Frames(1);
    }
}

TEST_F(TimeOfDayTest, PresetsApplyTheGradientAtMiddayAndAtNight) {
    Make();
    // Three clearly different colours show which point of the gradient a preset reads: red is
    // phase 0.5, blue is phase 1.
    time->TimeOfDayColor.SetKeys({{Color::black, 0.0f}, {Color::red, 0.5f}, {Color::blue, 1.0f}}, {});
    // A marker value. A normal frame would overwrite the intensity with the brightness of the
    // tint, but the presets change only the colour, so 0.3 must still be there after both.
    sun->intensity = 0.3f;
    time->SetToMiddle();
    EXPECT_COLOR_NEAR(engine::Shader::GetGlobalColor("_TimeOfDayColor"), Color::red, 1e-6f);
    EXPECT_COLOR_NEAR(sun->color, Color::red, 1e-6f);
    EXPECT_COLOR_NEAR(engine::RenderSettings::ambientSkyColor(), time->SkyColor * Color::red, 1e-6f);
    time->SetToNight();
    EXPECT_COLOR_NEAR(engine::Shader::GetGlobalColor("_TimeOfDayColor"), Color::blue, 1e-6f);
    EXPECT_FLOAT_EQ(sun->intensity, 0.3f);
}

TEST_F(TimeOfDayTest, LightTransfersPublishTheirLights) {
    engine::GameObject* main = Inactive("Main");
    auto* mainLight = main->AddComponent<engine::Light>();
    mainLight->color = Color::red;
    mainLight->intensity = 2.0f;
    main->transform().SetRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));  // faces +x
    // The two components publish under separate names, the second with a 2 in them. Both are
    // active in the same frame below, so one writing over the other would show.
    auto* transfer = main->AddComponent<LightTransfer>();
    transfer->SkyColor = Color::cyan;
    transfer->EquatorColor = Color::yellow;
    transfer->GroundColor = Color::gray;
    engine::GameObject* second = Inactive("Second");
    auto* secondLight = second->AddComponent<engine::Light>();
    secondLight->color = Color::green;
    secondLight->intensity = 0.5f;
    second->transform().SetRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));  // faces down
    second->AddComponent<AdditiveLightTransfer>();
    main->SetActive(true);
    second->SetActive(true);
    Frames(1);

    // The vector holds the direction the light faces in x, y and z, and 1 in w.
    const engine::Vector4 dir = engine::Shader::GetGlobalVector("_LightDir");
    EXPECT_NEAR(dir.x, 1.0f, 1e-5f);
    EXPECT_NEAR(dir.y, 0.0f, 1e-5f);
    EXPECT_NEAR(dir.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(dir.w, 1.0f);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_LightCol"), Color::red);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_LightPow"), 2.0f);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_SkyCol"), Color::cyan);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_EquatorCol"), Color::yellow);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_GroundCol"), Color::gray);
    const engine::Vector4 dir2 = engine::Shader::GetGlobalVector("_Light2Dir");
    // Turned by 90 degrees about x, the light faces straight down, which is -1 in y.
    EXPECT_NEAR(dir2.y, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(dir2.w, 1.0f);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_Light2Col"), Color::green);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_Light2Pow"), 0.5f);
}

TEST_F(TimeOfDayTest, TheNightLightFollowsTheHubsTimeOfDayOnlyOnAChange) {
    auto* hub = engine::GameObject::Create("GameControllers")->AddComponent<GameControllers>();
    Make(false);
    // The shaft is given only its light; it gets the time of day from the hub, so the field must
    // be set before the first frame.
    hub->TimeOfDay = time;
    engine::GameObject* light = engine::GameObject::Create("NightLight");
    light->SetActive(false);
    auto* shaft = engine::GameObject::Create("Shaft")->AddComponent<LightShaft>();
    shaft->Light = light;

    time->Initialize(0.25f);  // day
    // With frames of zero length the phase isn't eased, so day or night is exactly what Initialize
    // has just set.
    Frames(1, 0.0f);
    EXPECT_FALSE(light->activeSelf());
    time->Initialize(0.5f);  // night
    Frames(1, 0.0f);
    EXPECT_TRUE(light->activeSelf());
    // Switched off by someone else at night: left alone, the state did not change.
    light->SetActive(false);
    Frames(1, 0.0f);
    EXPECT_FALSE(light->activeSelf());
    time->Initialize(0.25f);
    // Switched on by hand first. It was off already, and the check after the change to day would
    // otherwise pass without the shaft doing anything.
    light->SetActive(true);
    Frames(1, 0.0f);
    EXPECT_FALSE(light->activeSelf());
}

TEST_F(TimeOfDayTest, TheTestPatternIsWhereColumnAndRowShareABit) {
    engine::GameObject* o = engine::GameObject::Create("Pattern");
    auto* renderer = o->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Quad);
    auto* generator = o->AddComponent<LightShapeGenerator>();
    const auto texture = generator->GenerateTexture();
    ASSERT_EQ(texture->width(), 128);
    ASSERT_EQ(texture->height(), 128);
    EXPECT_EQ(renderer->sharedMaterial()->mainTexture(), texture);
    // The pattern must go on a material of the renderer's own. On the default material it would
    // appear on every object that uses it.
    EXPECT_NE(engine::Material::defaultMaterial()->mainTexture(), texture);
    const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    // A pixel's column and row, and whether it is white; the others are mid grey.
    struct Case {
        int x, y;
        bool white;
    };
    // A pixel is white when x & y is not 0. 3 & 5 is 1 and 127 & 64 is 64, both white; 1 & 2 and
    // 64 & 63 share no bit and are grey.
    for (const Case& c : {Case{1, 1, true}, Case{1, 2, false}, Case{0, 5, false}, Case{3, 5, true}, Case{127, 64, true},
                          Case{64, 63, false}}) {
        const Color p = texture->GetPixel(c.x, c.y);
        // The tolerance leaves room for eight-bit channels, where 0.5 comes back as 127/255 or
        // 128/255.
        EXPECT_NEAR(p.r, c.white ? 1.0f : grey.r, 0.01f) << c.x << "," << c.y;
    }
}

}  // namespace
