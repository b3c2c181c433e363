/*
 * Checks how clips are generated, registered, decoded from disk and refused. The tone test reads
 * raw samples, while the file tests write small files into a temporary directory and load them
 * back. Their fixture collects error messages, so a test can count what a failed load logs.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "AudioFixture.h"

using namespace engine;

namespace {

// A 16-bit PCM WAV file of a 500 Hz sine at half scale.
void WriteWav(const std::filesystem::path& path, int rate, int channels, int frames) {
    std::ofstream out(path, std::ios::binary);
    // The bytes of v go out as they lie in memory, so the host must be little-endian, the order
    // RIFF uses.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. With 5512 mono frames, dataBytes is 11024 and this field 11060.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            u16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(16384.0 * std::sin(2.0 * M_PI * 500.0 * i / rate))));
}

class AudioClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        // The handler captures this, so TearDown has to drop it before the fixture is destroyed.
        Log::MessageReceived().Subscribe([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(text);
        });
        // The test's name is part of the path, so two tests of this fixture do not share files.
        dir = std::filesystem::temp_directory_path() /
              ("quorvex-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        AudioClip::ClearRegistry();
        std::filesystem::remove_all(dir);
        Log::MessageReceived().Clear();
        Log::SetStderrEnabled(true);
    }
    std::vector<std::string> errors;
    std::filesystem::path dir;
};

}  // namespace

TEST(AudioClipTone, GeneratedToneHasItsLengthAmplitudeAndSilentEnds) {
    auto clip = AudioClip::Tone("beep", 440.0f, 0.5f, 0.5f);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->samples(), 22050);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    float peak = 0.0f;
    int crossings = 0;
    const auto& d = clip->data();
    for (std::size_t i = 0; i < d.size(); ++i) {
        peak = std::max(peak, std::fabs(d[i]));
        // Zero counts as positive here, so the silent first sample followed by a rising sine adds
        // no crossing.
        if (i > 0 && (d[i - 1] < 0.0f) != (d[i] < 0.0f)) ++crossings;
    }
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_NEAR(crossings, 440, 3);  // two per cycle, 220 cycles
    EXPECT_EQ(d.front(), 0.0f);
    EXPECT_NEAR(d.back(), 0.0f, 1e-6f);
    // A negative length gives an empty clip, not a null pointer.
    EXPECT_EQ(AudioClip::Tone("nothing", 440.0f, -1.0f)->samples(), 0);
}

TEST_F(AudioClipFiles, RegisteredClipIsFoundByResourcePath) {
    auto clip = AudioClip::Tone("click", 1000.0f, 0.05f);
    AudioClip::Register("Sounds/Menu/Click", clip);
    EXPECT_EQ(AudioClip::Load("Sounds/Menu/Click"), clip);
    EXPECT_EQ(AudioClip::Load("Sounds/Menu/Missing"), nullptr);
    // The missing path logs the single error; the successful lookup before it adds none.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(AudioClipFiles, WavFileDecodesToTheMixerFormatWithItsLength) {
    const auto path = dir / "square.wav";
    WriteWav(path, 22050, 1, 5512);  // 0.25 s mono
    auto clip = AudioClip::Load(path.string());
    ASSERT_NE(clip, nullptr) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(clip->name(), "square");
    // The 22050 Hz mono input comes back as 44100 Hz stereo, so length is compared in seconds and
    // not in samples.
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_NEAR(clip->length(), 0.25f, 0.002f);
    float peak = 0.0f;
    for (float v : clip->data()) peak = std::max(peak, std::fabs(v));
    // A sample of 16384 out of 32768 decodes to 0.5; the tolerance leaves room for resampling.
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    EXPECT_EQ(AudioClip::Load(path.string()), clip);  // decoded once
}

TEST_F(AudioClipFiles, UnreadableFilesAreLoggedAndYieldNoClip) {
    const auto junk = dir / "junk.ogg";
    std::ofstream(junk, std::ios::binary) << "OggS this is not a real stream";
    const auto truncated = dir / "short.wav";
    std::ofstream(truncated, std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt ";
    for (const auto& p : {junk, truncated, dir / "absent.wav"}) {
        // Clearing per file makes the count below mean exactly one error for each bad input.
        errors.clear();
        EXPECT_EQ(AudioClip::LoadFile(p.string()), nullptr) << p;
        EXPECT_EQ(errors.size(), 1u) << p;
    }
}
