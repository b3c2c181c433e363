/*
 * Covers the path from mixer parameters and source settings to the gain and pan of a voice. The
 * parameter tests use a mixer alone and check clamping, refusal and the decibel conversion. The
 * routing and spatial tests play sources on the null backend, change a setting, run a frame and
 * read the voice's gain, or ask the source for its current value directly. Expected gains are
 * products: source volume, group volumes up to the master, and distance attenuation.
 */
#include <cmath>
#include <limits>

#include "AudioFixture.h"

using namespace engine;

namespace {
// Ten seconds outlasts the frames run below, so an unlooped source does not end in the middle of a
// test.
std::shared_ptr<AudioClip> LongTone() { return AudioClip::Tone("hum", 220.0f, 10.0f); }
}  // namespace

TEST(AudioMixerParameters, MasterVolumeReadsBackInDecibelsClampedToTheMixerRange) {
    auto mixer = AudioMixer::Create("Main");
    // A group's volume is reached by name through SetFloat and GetFloat once it has been exposed
    // under that name.
    ASSERT_TRUE(mixer->ExposeVolume("MasterVolume", mixer->masterGroup()));
    struct Case {
        float set;
        float read;
    };
    // Values outside -80 to 20 dB are stored clamped: -200 reads back as -80 and 35 as 20. NaN
    // compares false with both bounds, so an ordinary clamp would let it through; it has to land
    // on -80, which is silence.
    const Case cases[] = {
        {0.0f, 0.0f},      {-10.0f, -10.0f}, {-79.5f, -79.5f}, {-80.0f, -80.0f},
        {-200.0f, -80.0f}, {20.0f, 20.0f},   {35.0f, 20.0f},   {std::numeric_limits<float>::quiet_NaN(), -80.0f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(mixer->SetFloat("MasterVolume", c.set));
        // 123 lies outside the mixer range, so a GetFloat that returned true without writing would
        // fail the comparison.
        float value = 123.0f;
        ASSERT_TRUE(mixer->GetFloat("MasterVolume", value));
        EXPECT_FLOAT_EQ(value, c.read) << "set " << c.set;
    }
}

TEST(AudioMixerParameters, UnknownParameterIsRefusedAndLeavesTheOutputAlone) {
    Log::SetStderrEnabled(false);
    auto mixer = AudioMixer::Create("Main");
    mixer->ExposeVolume("MasterVolume", mixer->masterGroup());
    EXPECT_FALSE(mixer->SetFloat("Mastervolume", -40.0f));  // names are exact
    // The 7 is a marker: a failed GetFloat must leave the caller's variable as it was.
    float value = 7.0f;
    EXPECT_FALSE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, 7.0f);
    ASSERT_TRUE(mixer->GetFloat("MasterVolume", value));
    // 0 dB is the starting volume, so this also shows that the refused SetFloat did not reach the
    // exposed parameter.
    EXPECT_EQ(value, 0.0f);
    Log::SetStderrEnabled(true);
}

TEST(AudioMixerParameters, DecibelsMapToLinearGain) {
    EXPECT_FLOAT_EQ(DecibelsToGain(0.0f), 1.0f);
    // Gain is 10^(dB/20), so -10 dB gives 10^-0.5 = 0.316228.
    EXPECT_NEAR(DecibelsToGain(-10.0f), 0.316228f, 1e-5f);
    EXPECT_NEAR(DecibelsToGain(-6.0206f), 0.5f, 1e-4f);
    EXPECT_EQ(DecibelsToGain(-80.0f), 0.0f);  // silence, not 1e-4
    EXPECT_EQ(DecibelsToGain(-120.0f), 0.0f);
    EXPECT_NEAR(DecibelsToGain(40.0f), 10.0f, 1e-4f);  // clamped to +20 dB
    EXPECT_NEAR(GainToDecibels(0.5f), -6.0206f, 1e-3f);
    // The logarithm of 0 has no finite value, so zero gain maps to the bottom of the range.
    EXPECT_EQ(GainToDecibels(0.0f), -80.0f);
}

TEST(AudioMixerParameters, GroupOfAnotherMixerIsRejected) {
    Log::SetStderrEnabled(false);
    auto a = AudioMixer::Create("A");
    auto b = AudioMixer::Create("B");
    // A parent from another mixer yields no group at all; it does not fall back to this mixer's
    // master.
    EXPECT_EQ(a->AddGroup("Stray", b->masterGroup()), nullptr);
    EXPECT_FALSE(a->ExposeVolume("Stray", b->masterGroup()));
    // With no parent given, the group goes directly under the master.
    auto sfx = a->AddGroup("SFX");
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->parent(), a->masterGroup());
    EXPECT_EQ(sfx->audioMixer(), a);
    EXPECT_EQ(a->FindGroup("SFX"), sfx);
    Log::SetStderrEnabled(true);
}

using AudioMixerRouting = AudioFixture;

TEST_F(AudioMixerRouting, MasterVolumeScalesEverySourceRoutedBelowIt) {
    auto mixer = AudioMixer::Create("Main");
    auto sfx = mixer->AddGroup("SFX");
    auto music = mixer->AddGroup("Music");
    auto ui = mixer->AddGroup("UI", sfx);  // two levels below the master
    mixer->ExposeVolume("MasterVolume", mixer->masterGroup());
    mixer->ExposeVolume("MusicVolume", music);

    AudioSource* shot = MakeSource("shot");
    AudioSource* song = MakeSource("song");
    AudioSource* click = MakeSource("click");
    AudioSource* direct = MakeSource("direct");  // no group: outside the mixer
    shot->SetOutputAudioMixerGroup(sfx);
    song->SetOutputAudioMixerGroup(music);
    click->SetOutputAudioMixerGroup(ui);
    for (AudioSource* s : {shot, song, click, direct}) {
        s->SetClip(LongTone());
        s->SetLoop(true);
        s->Play();
    }
    // The volume changes after Play, so the gain read below must follow the source's present
    // setting and not the one it started with.
    song->SetVolume(0.5f);

    mixer->SetFloat("MasterVolume", -10.0f);
    Frames(1, 0.1f);
    // Returns -1 when the source has no voice, a value that fails each of the checks below, the
    // one for silence included.
    auto gainOf = [&](AudioSource* s) {
        for (const AudioVoice* v : audio->voices())
            if (v->source == s) return v->gain;
        return -1.0f;
    };
    EXPECT_NEAR(gainOf(shot), 0.316f, 0.001f);
    EXPECT_NEAR(gainOf(click), 0.316f, 0.001f);
    // Source volume and master gain multiply: 0.5 * 0.316 = 0.158.
    EXPECT_NEAR(gainOf(song), 0.158f, 0.001f);
    EXPECT_FLOAT_EQ(gainOf(direct), 1.0f);

    mixer->SetFloat("MusicVolume", -80.0f);
    Frames(1, 0.1f);
    // At -80 dB the gain is exactly 0, so the comparison needs no tolerance.
    EXPECT_EQ(gainOf(song), 0.0f);
    EXPECT_NEAR(gainOf(shot), 0.316f, 0.001f);
    EXPECT_TRUE(song->isPlaying());  // silenced, still running

    mixer->SetFloat("MasterVolume", 0.0f);
    mixer->SetFloat("MusicVolume", 0.0f);
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(gainOf(shot), 1.0f);
    EXPECT_FLOAT_EQ(gainOf(song), 0.5f);
}

using AudioSpatial = AudioFixture;

TEST_F(AudioSpatial, GainFallsWithDistanceByEachRolloffMode) {
    // Piecewise linear: 1 at 0, 0.25 at half the maximum distance, 0 at the maximum.
    const AnimationCurve custom(
        {Keyframe(0.0f, 1.0f, 0.0f, -1.5f), Keyframe(0.5f, 0.25f, -1.5f, -0.5f), Keyframe(1.0f, 0.0f, -0.5f, 0.0f)});
    struct Case {
        AudioRolloffMode mode;
        float distance;
        float gain;
    };
    // With minimum 1 and maximum 10, logarithmic gain is minimum / distance (1 / 5 = 0.2) and
    // holds at 0.1 past the maximum. Linear gain is (10 - distance) / 9, so 5.5 gives 0.5, and it
    // reaches 0. The custom curve is read at distance / 10: 2.5 becomes 0.25, and 1 - 1.5 * 0.25 =
    // 0.625.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 0.5f, 1.0f},  {AudioRolloffMode::Logarithmic, 1.0f, 1.0f},
        {AudioRolloffMode::Logarithmic, 2.0f, 0.5f},  {AudioRolloffMode::Logarithmic, 5.0f, 0.2f},
        {AudioRolloffMode::Logarithmic, 10.0f, 0.1f}, {AudioRolloffMode::Logarithmic, 40.0f, 0.1f},
        {AudioRolloffMode::Linear, 0.5f, 1.0f},       {AudioRolloffMode::Linear, 1.0f, 1.0f},
        {AudioRolloffMode::Linear, 5.5f, 0.5f},       {AudioRolloffMode::Linear, 9.1f, 0.1f},
        {AudioRolloffMode::Linear, 10.0f, 0.0f},      {AudioRolloffMode::Linear, 40.0f, 0.0f},
        {AudioRolloffMode::Custom, 0.0f, 1.0f},       {AudioRolloffMode::Custom, 2.5f, 0.625f},
        {AudioRolloffMode::Custom, 5.0f, 0.25f},      {AudioRolloffMode::Custom, 7.5f, 0.125f},
        {AudioRolloffMode::Custom, 10.0f, 0.0f},      {AudioRolloffMode::Custom, 40.0f, 0.0f},
    };
    AudioSource* s = MakeSource("emitter");
    s->SetClip(LongTone());
    s->SetLoop(true);
    s->SetSpatialBlend(1.0f);
    s->SetMinDistance(1.0f);
    s->SetMaxDistance(10.0f);
    // The key tangents equal the slopes between neighbouring keys, -1.5 and -0.5, which keeps the
    // curve's segments straight and the expected values simple.
    s->SetCustomCurve(AudioSourceCurveType::CustomRolloff, custom);
    s->Play();
    for (const Case& c : cases) {
        s->SetRolloffMode(c.mode);
        // The listener stays at the origin, so z alone is the distance.
        s->transform().SetPosition(Vector3(0.0f, 0.0f, c.distance));
        Frames(1, 0.05f);
        // One looping voice serves all the cases. The assertion also guards the index 0 used next.
        ASSERT_EQ(audio->voiceCount(), 1);
        EXPECT_NEAR(audio->voices()[0]->gain, c.gain, 1e-4f)
            << "mode " << static_cast<int>(c.mode) << " at " << c.distance;
    }
}

TEST_F(AudioSpatial, SpatialBlendMixesTwoAndThreeDimensionalGain) {
    // No minimum distance is set, and the expected 0.5 at 5.5 relies on the default being 1: (10 -
    // 5.5) / 9.
    AudioSource* s = MakeSource("emitter", Vector3(0.0f, 0.0f, 5.5f));
    s->SetRolloffMode(AudioRolloffMode::Linear);
    s->SetMaxDistance(10.0f);
    s->SetVolume(0.8f);
    s->SetSpatialBlend(0.0f);
    EXPECT_FLOAT_EQ(s->CurrentGain(), 0.8f);  // 2D ignores distance
    s->SetSpatialBlend(0.5f);
    // Halfway between the 2D gain of 1 and the 3D gain of 0.5 lies 0.75, which the volume then
    // scales. CurrentGain reflects each setter at once, with no frame in between.
    EXPECT_NEAR(s->CurrentGain(), 0.8f * 0.75f, 1e-5f);
    s->SetSpatialBlend(1.0f);
    EXPECT_NEAR(s->CurrentGain(), 0.8f * 0.5f, 1e-5f);
    s->SetMute(true);
    EXPECT_EQ(s->CurrentGain(), 0.0f);
}

TEST_F(AudioSpatial, PansBySideRelativeToTheListener) {
    AudioSource* s = MakeSource("emitter");
    s->SetSpatialBlend(1.0f);
    struct Case {
        Vector3 position;
        float listenerYaw;
        float spread;
        float pan;
    };
    // Pan is the sideways part of the unit direction in the listener's space, times 1 - spread /
    // 180. For (3, 0, 3) that is 3 / sqrt(18) = 0.70711. A spread of 180 gives factor 0, and 360
    // gives -1, which swaps the sides.
    const Case cases[] = {
        {Vector3(3, 0, 0), 0.0f, 0.0f, 1.0f},      // right
        {Vector3(-3, 0, 0), 0.0f, 0.0f, -1.0f},    // left
        {Vector3(0, 0, 3), 0.0f, 0.0f, 0.0f},      // ahead
        {Vector3(3, 0, 3), 0.0f, 0.0f, 0.70711f},  // ahead right
        {Vector3(3, 0, 0), 180.0f, 0.0f, -1.0f},   // the listener turned round
        {Vector3(3, 0, 0), 90.0f, 0.0f, 0.0f},     // now straight ahead
        {Vector3(3, 0, 0), 0.0f, 180.0f, 0.0f},    // full spread: no panning
        {Vector3(3, 0, 0), 0.0f, 360.0f, -1.0f},   // speakers swapped
        {Vector3(3, 0, 0), 0.0f, -360.0f, 1.0f},   // clamped to 0
    };
    for (const Case& c : cases) {
        s->transform().SetPosition(c.position);
        listenerObject->transform().SetRotation(Quaternion::Euler(0.0f, c.listenerYaw, 0.0f));
        s->SetSpread(c.spread);
        EXPECT_NEAR(s->CurrentPan(), c.pan, 1e-4f)
            << c.position.x << "," << c.position.z << " yaw " << c.listenerYaw << " spread " << c.spread;
    }
    s->SetSpatialBlend(0.0f);
    s->SetSpread(0.0f);
    listenerObject->transform().SetRotation(Quaternion::identity);
    // The source still sits at (3, 0, 0), which would pan fully right in 3D, so the 0 comes from
    // the blend.
    EXPECT_EQ(s->CurrentPan(), 0.0f);  // 2D sources stay centred
}

TEST_F(AudioSpatial, NothingIsHeardWithoutAnEnabledListener) {
    AudioSource* s = MakeSource("emitter");
    s->SetClip(LongTone());
    s->Play();
    listenerObject->SetActive(false);
    Frames(1, 0.1f);
    EXPECT_TRUE(s->isPlaying());
    // Losing the listener silences the voice but does not end it, so the sound is back as soon as
    // the listener is active again.
    EXPECT_EQ(audio->voices()[0]->gain, 0.0f);
    listenerObject->SetActive(true);
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(audio->voices()[0]->gain, 1.0f);
}
