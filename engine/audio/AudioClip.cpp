/*
 * Makes clips from a formula, from caller samples or from a decoded file, and keeps a registry of
 * them by path. Each factory settles the channel count and rate before calling the private
 * constructor, which stores them unchecked. Load ties the parts together: registry first, then
 * LoadFile, whose result is registered for the next call.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace detail {
// In AudioDecode.cpp: the file decoded by SDL2_mixer into interleaved floats.
bool DecodeSoundFile(const std::string& path, std::vector<float>& samples, int& channels, int& rate,
                     std::string& error);
}  // namespace detail

namespace {
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Registry() {
    static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    return clips;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
    : _name(std::move(name)), _data(std::move(data)), _channels(channels), _frequency(frequency) {}

// Counts frames, not floats: 88200 floats in 2 channels are 44100 frames, which length() turns
// into 1 second at 44100 Hz. The division relies on a channel count of at least 1.
int AudioClip::samples() const { return static_cast<int>(_data.size() / static_cast<std::size_t>(_channels)); }

float AudioClip::length() const { return static_cast<float>(samples()) / static_cast<float>(_frequency); }

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float frequencyHz, float seconds, float amplitude,
                                           int sampleRate) {
    // The rate is a divisor below and in length(), so it must not be 0.
    sampleRate = Mathf::Max(1, sampleRate);
    // A NaN or infinite duration becomes 0, giving an empty clip instead of an unusable frame
    // count.
    const float duration = std::isfinite(seconds) ? Mathf::Max(0.0f, seconds) : 0.0f;
    const int frames = static_cast<int>(std::lround(duration * static_cast<float>(sampleRate)));
    const float amp = Mathf::Clamp01(amplitude);
    // 5 ms ramps (at most a quarter of the tone each) keep the ends from clicking.
    const int ramp = Mathf::Min(static_cast<int>(0.005f * static_cast<float>(sampleRate)), frames / 4);
    std::vector<float> data(static_cast<std::size_t>(frames));
    // Phase advance per frame in radians, about 0.0627 for 440 Hz at 44100 Hz. Kept in double so
    // the phase stays accurate at high frame numbers.
    const double step = 2.0 * 3.14159265358979323846 * static_cast<double>(frequencyHz) / sampleRate;
    for (int i = 0; i < frames; ++i) {
        // Rises from 0 on the first frame and falls to 0 on the last. At 44100 Hz the ramp is 220
        // frames, but a 441-frame tone gets 441 / 4 = 110. Tones under 4 frames have a ramp of 0
        // and skip the divisions.
        float envelope = 1.0f;
        if (ramp > 0) {
            if (i < ramp)
                envelope = static_cast<float>(i) / static_cast<float>(ramp);
            else if (i >= frames - ramp)
                envelope = static_cast<float>(frames - 1 - i) / static_cast<float>(ramp);
        }
        data[static_cast<std::size_t>(i)] = amp * envelope * static_cast<float>(std::sin(step * i));
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(data), 1, sampleRate));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int sampleRate) {
    // The channel test comes first, so the modulo is not reached with 0 channels. Five samples in
    // 2 channels are refused; an empty vector passes.
    if (channels < 1 || sampleRate < 1 || samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("AudioClip '" + name + "': samples do not fit " + std::to_string(channels) + " channels at " +
                   std::to_string(sampleRate) + " Hz");
        return nullptr;
    }
    // Clamping alone is no answer to NaN, so non-finite samples become silence first.
    for (float& s : samples) s = std::isfinite(s) ? Mathf::Clamp(s, -1.0f, 1.0f) : 0.0f;
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, sampleRate));
}

void AudioClip::Register(std::string path, std::shared_ptr<AudioClip> clip) {
    Registry()[std::move(path)] = std::move(clip);
}

void AudioClip::ClearRegistry() { Registry().clear(); }

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    auto& reg = Registry();
    if (auto it = reg.find(path); it != reg.end()) return it->second;
    auto clip = LoadFile(std::string(path));
    // Failures are not stored, so a later Load of the same path tries the file again.
    if (clip) reg[std::string(path)] = clip;
    return clip;
}

// Decodes anew on each call and leaves the registry alone; Load is the cached way in.
std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& filePath) {
    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
    std::string error;
    if (!detail::DecodeSoundFile(filePath, samples, channels, rate, error)) {
        Log::Error("AudioClip: cannot load '" + filePath + "': " + error);
        return nullptr;
    }
    auto slash = filePath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    // Cuts at the last dot, so "sfx/step.left.wav" is named "step.left". A name whose one dot
    // comes first, such as ".wav", stays whole.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, rate));
}

}  // namespace engine
