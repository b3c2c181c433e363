/*
 * Checks how a sound definition's settings reach an audio source and what gain comes out. Most
 * tests call ApplySoundToAudioSource directly on a fresh source and read its properties back; the
 * last one plays through the fixture's manager and compares the pooled source with the voice
 * handed to the audio backend. Clip, volume and pitch come from the engine's global random state,
 * so the test that counts draws reseeds it before each comparison.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <set>
#include <string>

#include "SoundFixture.h"
#include "engine/math/Random.h"
#include "presentation/audio/AudioSourceExtenton.h"

using engine::AudioSource;
using engine::Vector3;

using SoundDefinition = SoundFixture;

TEST_F(SoundDefinition, PositionalAndFlatSoundsConfigureTheSourceDifferently) {
    struct Case {
        bool is3D;
        float blend;
        float minDistance;
        float maxDistance;
        engine::AudioRolloffMode rolloff;
    };
    // A flat sound leaves the distances and roll-off of the source as they were.
    for (const Case& c : {Case{true, 1.0f, 1.5f, 10.0f, engine::AudioRolloffMode::Custom},
                          Case{false, 0.0f, 3.0f, 30.0f, engine::AudioRolloffMode::Linear}}) {
        SCOPED_TRACE(c.is3D ? "3D" : "2D");
        AudioSource* source = engine::GameObject::Create("s")->AddComponent<AudioSource>();
        // These starting values differ from what the 3D case expects and equal what the flat case
        // expects, so the same checks prove an overwrite in one case and no write in the other.
        // The spread of 90 must drop to 0 in both.
        source->SetMinDistance(3.0f);
        source->SetMaxDistance(30.0f);
        source->SetRolloffMode(engine::AudioRolloffMode::Linear);
        source->SetSpread(90.0f);
        auto sound = MakeSound("tone");
        sound->is3D = c.is3D;
        ASSERT_TRUE(AudioSourceExtenton::ApplySoundToAudioSource(source, sound.get()));
        EXPECT_EQ(source->clip(), sound->clip[0]);
        EXPECT_EQ(source->outputAudioMixerGroup(), effects);
        EXPECT_EQ(source->spatialBlend(), c.blend);
        EXPECT_EQ(source->spread(), 0.0f);  // -360 for 3D, kept within the engine's range
        EXPECT_EQ(source->minDistance(), c.minDistance);
        EXPECT_EQ(source->maxDistance(), c.maxDistance);
        EXPECT_EQ(source->rolloffMode(), c.rolloff);
    }
}

TEST_F(SoundDefinition, MissingSourceSoundOrClipsLeaveTheSourceUntouched) {
    AudioSource* source = engine::GameObject::Create("s")->AddComponent<AudioSource>();
    auto previous = MakeSound("previous");
    ASSERT_TRUE(AudioSourceExtenton::ApplySoundToAudioSource(source, previous.get()));
    // Set by hand after a successful apply, so a rejected call that still wrote a volume would
    // show up below.
    source->SetVolume(0.3f);
    Sound empty;
    // With no clips but is3D set, this sound would turn the blend from 0 to 1 if settings were
    // written before the clip list was checked.
    empty.is3D = true;
    EXPECT_FALSE(AudioSourceExtenton::ApplySoundToAudioSource(source, &empty));
    EXPECT_FALSE(AudioSourceExtenton::ApplySoundToAudioSource(source, nullptr));
    EXPECT_FALSE(AudioSourceExtenton::ApplySoundToAudioSource(nullptr, previous.get()));
    EXPECT_EQ(source->clip(), previous->clip[0]);
    EXPECT_EQ(source->volume(), 0.3f);
    EXPECT_EQ(source->spatialBlend(), 0.0f);
}

TEST_F(SoundDefinition, ClipVolumeAndPitchAreDrawnFromTheWholeRanges) {
    AudioSource* source = engine::GameObject::Create("s")->AddComponent<AudioSource>();
    Sound sound;  // default ranges (0.95, 1.05)
    sound.clip = {engine::AudioClip::Tone("a", 440.0f, 0.1f), engine::AudioClip::Tone("b", 550.0f, 0.1f),
                  engine::AudioClip::Tone("c", 660.0f, 0.1f)};
    // The extremes start outside the reachable range on the wrong side, so the first draw replaces
    // all four.
    float lowPitch = 2, highPitch = 0, lowVolume = 2, highVolume = 0;
    std::set<std::string> clips;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(AudioSourceExtenton::ApplySoundToAudioSource(source, &sound));
        clips.insert(source->clip()->name());
        lowPitch = std::min(lowPitch, source->pitch());
        highPitch = std::max(highPitch, source->pitch());
        lowVolume = std::min(lowVolume, source->volume());
        highVolume = std::max(highVolume, source->volume());
    }
    EXPECT_EQ(clips.size(), 3u);
    EXPECT_GE(lowPitch, 0.95f);
    EXPECT_LE(highPitch, 1.05f);
    // The ends must be approached within 0.001, a hundredth of the 0.1 wide range, which is why
    // the loop makes as many as 400 draws.
    EXPECT_LT(lowPitch, 0.951f);
    EXPECT_GT(highPitch, 1.049f);
    // A source's volume stops at 1: draws above it play at full volume.
    EXPECT_GE(lowVolume, 0.95f);
    EXPECT_LT(lowVolume, 0.951f);
    EXPECT_EQ(highVolume, 1.0f);
}

TEST_F(SoundDefinition, ASoundWithNothingToChooseDrawsNothingFromTheRandomSource) {
    AudioSource* source = engine::GameObject::Create("s")->AddComponent<AudioSource>();
    Sound fixed;
    fixed.clip = {engine::AudioClip::Tone("step", 440.0f, 0.1f)};
    fixed.volume = engine::Vector2(0.3f, 0.3f);
    fixed.pitch = engine::Vector2(1.0f, 1.0f);
    // Copied once the clip, volume and pitch are set, so the pitch range is the only difference
    // and the only thing left to draw.
    Sound ranged = fixed;
    ranged.pitch = engine::Vector2(0.9f, 1.1f);
    for (const auto& [sound, draws] : {std::pair{&fixed, false}, std::pair{&ranged, true}}) {
        engine::Random::InitState(42);
        // The first value after seeding. With the same seed restored, the next value matches it
        // only if applying the sound consumed nothing; a single draw for the pitch shifts the
        // sequence.
        const float expected = engine::Random::value();
        engine::Random::InitState(42);
        ASSERT_TRUE(AudioSourceExtenton::ApplySoundToAudioSource(source, sound));
        EXPECT_EQ(engine::Random::value() != expected, draws);
        EXPECT_FLOAT_EQ(source->volume(), 0.3f);
    }
}

TEST_F(SoundDefinition, APositionalSoundsGainFollowsItsCurveWithDistance) {
    MakeManager(1);
    struct Case {
        const char* curveName;
        engine::AnimationCurve curve;
        float distance;
        float gain;
    };
    const auto linear = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    // At distance 5 both curves give 0.5, so the points at 2.5 and 7.5 tell them apart: at 0.25
    // the easing gives 1 - (3 * 0.0625 - 2 * 0.015625) = 0.84375, where the straight line gives
    // 0.75.
    const engine::AnimationCurve standard = Sound().VolumeChange;  // eases from 1 to 0
    // The curve is read at distance / maximum distance (10), and holds 0 past the maximum.
    const Case cases[] = {
        {"linear", linear, 0.0f, 1.0f},        {"linear", linear, 2.5f, 0.75f},   {"linear", linear, 5.0f, 0.5f},
        {"linear", linear, 7.5f, 0.25f},       {"linear", linear, 10.0f, 0.0f},   {"linear", linear, 40.0f, 0.0f},
        {"default", standard, 2.5f, 0.84375f}, {"default", standard, 5.0f, 0.5f}, {"default", standard, 7.5f, 0.15625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.curveName) + " at " + std::to_string(c.distance));
        auto sound = MakeSound("blast");
        sound->is3D = true;
        sound->VolumeChange = c.curve;
        manager->Play(sound, Vector3(0, 0, c.distance));
        // Read before any frame runs, so the gain must already be right when Play returns; the
        // backend's voice is checked only after a frame.
        EXPECT_NEAR(pool[0]->CurrentGain(), c.gain, 1e-5f);
        Frames(1, 0.25f);
        // What the backend is handed for the voice.
        ASSERT_EQ(audio->voiceCount(), 1);
        EXPECT_NEAR(audio->voices()[0]->gain, c.gain, 1e-5f);
    }
    // A flat sound ignores the distance.
    auto flat = MakeSound("click");
    // The distance of 40 is where the positional case above falls to 0, so a gain of 1 here shows
    // the curve was not applied.
    manager->Play(flat, Vector3(0, 0, 40.0f));
    EXPECT_NEAR(pool[0]->CurrentGain(), 1.0f, 1e-6f);
}
