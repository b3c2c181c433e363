#pragma once
// Sound data: interleaved float samples in [-1, 1] at the clip's own rate.
//
// Clips are shared assets. `Load` finds a clip by resource path: first among the clips
// registered by content (generated tones, for instance), then as a sound file on disk (WAV or
// OGG, decoded by SDL2_mixer). A file that cannot be read or decoded is logged and yields null.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    // A sine tone with short fades at both ends (so it does not click). Mono.
    static std::shared_ptr<AudioClip> Tone(std::string name, float frequencyHz, float seconds, float amplitude = 0.5f,
                                           int sampleRate = 44100);
    // From samples made by code; `samples` is interleaved, its size a multiple of `channels`.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int sampleRate);

    // Registered clip under `path`, else the file at `path` (kept registered once decoded).
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    static std::shared_ptr<AudioClip> LoadFile(const std::string& filePath);
    static void Register(std::string path, std::shared_ptr<AudioClip> clip);
    static void ClearRegistry();

    const std::string& name() const { return _name; }
    float length() const;  // seconds
    int samples() const;   // frames (one sample per channel)
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    const std::vector<float>& data() const { return _data; }

private:
    AudioClip(std::string name, std::vector<float> data, int channels, int frequency);
    std::string _name;
    std::vector<float> _data;
    int _channels;
    int _frequency;
};

}  // namespace engine
