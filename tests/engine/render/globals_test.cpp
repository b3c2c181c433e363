/*
 * Checks the values that game code sets globally, first by reading them back and then by their
 * effect on drawn colours. Shader globals, RenderSettings and QualitySettings are static state
 * that outlives a single test, so the plain tests clear or reset it themselves. The drawing tests
 * set a value, run a frame and then read the first vertex colour from the recording backend. A
 * change shows up in the frame run after it, not in vertices already recorded.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using namespace engine;

TEST(ShaderGlobals, SetValuesReadBackByNameAndId) {
    Shader::ClearGlobals();
    // Writes and reads deliberately mix names and ids, so both have to lead to the same entry.
    Shader::SetGlobalColor("_TimeOfDayColor", Color(0.9f, 0.6f, 0.3f, 1.0f));
    Shader::SetGlobalVector("_LightDir", Vector4(0.1f, -0.9f, 0.2f, 1.0f));
    Shader::SetGlobalVector("_GlobalWind", Vector4(0.072f, 0.1f, 0.0f, 0.0f));
    Shader::SetGlobalFloat("_LightPow", 1.75f);
    Shader::SetGlobalFloat(Shader::PropertyToID("_Light2Pow"), 0.5f);

    EXPECT_EQ(Shader::GetGlobalColor("_TimeOfDayColor"), Color(0.9f, 0.6f, 0.3f, 1.0f));
    EXPECT_EQ(Shader::GetGlobalVector(Shader::PropertyToID("_LightDir")), Vector4(0.1f, -0.9f, 0.2f, 1.0f));
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalWind"), Vector4(0.072f, 0.1f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(Shader::PropertyToID("_LightPow")), 1.75f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Light2Pow"), 0.5f);
    // A colour reads back as a vector and the other way round; floats are apart.
    EXPECT_EQ(Shader::GetGlobalVector("_TimeOfDayColor"), Vector4(0.9f, 0.6f, 0.3f, 1.0f));
    // The name holds a colour, yet reading it as a float gives 0, because floats are kept apart
    // from colours and vectors.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_TimeOfDayColor"), 0.0f);
    // Unset reads as zero; setting again replaces.
    EXPECT_EQ(Shader::GetGlobalColor("_SkyCol"), Color(0, 0, 0, 0));
    Shader::SetGlobalFloat("_LightPow", 2.0f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_LightPow"), 2.0f);
    Shader::ClearGlobals();
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_LightPow"), 0.0f);
}

TEST(RenderAndQualitySettings, KeepWhatIsSet) {
    ResetRenderGlobals();
    RenderSettings::SetAmbientSkyColor(Color::blue);
    RenderSettings::SetAmbientEquatorColor(Color::gray);
    RenderSettings::SetAmbientGroundColor(Color::black);
    EXPECT_EQ(RenderSettings::ambientSkyColor(), Color::blue);
    EXPECT_EQ(RenderSettings::ambientEquatorColor(), Color::gray);
    EXPECT_EQ(RenderSettings::ambientGroundColor(), Color::black);
    QualitySettings::SetGlobalTextureMipmapLimit(2);
    QualitySettings::SetVSyncCount(0);
    // A level past the end is clamped to the last index instead of being refused: with three
    // names, 99 would become 2.
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), 2);
    EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(QualitySettings::names().size()) - 1);
    auto mid = std::make_shared<RenderPipelineAsset>(RenderPipelineAsset{"MidQuality"});
    QualitySettings::SetRenderPipeline(mid);
    EXPECT_EQ(QualitySettings::renderPipeline(), mid);
    // Vertical sync was set to 0 above, so reading 1 afterwards proves that the reset restores the
    // default. It also keeps these settings from leaking into later tests.
    ResetRenderGlobals();
    EXPECT_EQ(QualitySettings::vSyncCount(), 1);
}

namespace {
// The colour the world drawing gave to the first triangle of the frame.
Color FirstTriangleColour(RecordingBackend& r) {
    // EXPECT records the failure but carries on, so the next line must still avoid calling front()
    // on an empty vector.
    EXPECT_FALSE(r.vertices.empty());
    return r.vertices.empty() ? Color() : r.vertices.front().color;
}
}  // namespace

TEST_F(RecordingFixture, TheTimeOfDayColourTintsTheWorld) {
    // The small z offset keeps the view direction from being exactly parallel to the up axis,
    // where a look-at rotation has no defined roll.
    MakeCamera(Vector3(0, 10, -0.01f), Vector3::zero);
    auto* quad = GameObject::Create("Ground")->AddComponent<MeshRenderer>(PrimitiveShape::Plane, Color::white);
    (void)quad;
    Frames(1);
    const Color plain = FirstTriangleColour(*recorder);

    Shader::SetGlobalColor("_TimeOfDayColor", Color(0.5f, 0.25f, 1.0f, 1.0f));
    Frames(1);
    const Color tinted = FirstTriangleColour(*recorder);
    // Comparing with the untinted frame checks the factor alone, whatever shade the default light
    // gives. The blue factor is 1, so blue must not move.
    EXPECT_NEAR(tinted.r, plain.r * 0.5f, 0.01f);
    EXPECT_NEAR(tinted.g, plain.g * 0.25f, 0.01f);
    EXPECT_NEAR(tinted.b, plain.b, 0.01f);
}

TEST_F(RecordingFixture, TheSunAndAmbientShadeSurfaces) {
    MakeCamera(Vector3(0, 10, -0.01f), Vector3::zero);
    GameObject::Create("Ground")->AddComponent<MeshRenderer>(PrimitiveShape::Plane, Color::white);
    auto* sunObject = GameObject::Create("Sun");
    // A light pointing straight down meets the upward-facing plane head on, so its full intensity
    // counts.
    sunObject->transform().SetForward(Vector3::down);
    auto* sun = sunObject->AddComponent<Light>();
    RenderSettings::SetAmbientSkyColor(Color(0.2f, 0.2f, 0.2f));
    Frames(1);
    const Color noon = FirstTriangleColour(*recorder);
    EXPECT_NEAR(noon.r, 1.0f, 0.01f);  // 0.2 ambient + full sun, clamped
    // Now 0.2 ambient + 0.3 sun = 0.5, which stays below the clamp and so proves that the two are
    // added.
    sun->intensity = 0.3f;
    Frames(1);
    EXPECT_NEAR(FirstTriangleColour(*recorder).r, 0.5f, 0.01f);
    // The day's colour reaches a sunlit surface through the sun and ambient colours only: the
    // global tint is not laid on top a second time.
    Shader::SetGlobalColor("_TimeOfDayColor", Color(0.5f, 0.5f, 0.5f, 1.0f));
    Frames(1);
    // A second tint would give 0.5 * 0.5 = 0.25 here.
    EXPECT_NEAR(FirstTriangleColour(*recorder).r, 0.5f, 0.01f);
    // Without a sun the global tint applies again. The half tint must land between 0.3 and 0.5,
    // and the white one below must exceed 0.6, so the change comes from the tint.
    sun->SetEnabled(false);  // no sun: the soft default light, tinted
    Frames(1);
    EXPECT_GT(FirstTriangleColour(*recorder).r, 0.3f);
    EXPECT_LT(FirstTriangleColour(*recorder).r, 0.5f);
    Shader::SetGlobalColor("_TimeOfDayColor", Color::white);
    Frames(1);
    EXPECT_GT(FirstTriangleColour(*recorder).r, 0.6f);
}
