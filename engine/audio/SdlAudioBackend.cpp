// SDL2_mixer rendering of the voice model: one mixer channel per voice slot. The model keeps
// the clock; this side only follows it (start, stop, pause, volume, balance). Pitch is baked
// into a resampled copy of the clip when a voice starts.
#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <cmath>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kChannels = 2;
constexpr int kFrameBytes = 2 * kChannels;

bool g_open = false;  // SDL_mixer is process-wide: one backend at a time

// The clip converted to the device format, played `pitch` times faster.
Mix_Chunk* MakeChunk(const AudioClip& clip, float pitch) {
    const int srcRate = Mathf::Max(1, static_cast<int>(std::lround(static_cast<double>(clip.frequency()) * pitch)));
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(clip.channels()), srcRate, kFormat, kChannels, kRate);
    if (!stream) return nullptr;
    const auto& data = clip.data();
    if (!data.empty() && SDL_AudioStreamPut(stream, data.data(), static_cast<int>(data.size() * sizeof(float))) != 0) {
        SDL_FreeAudioStream(stream);
        return nullptr;
    }
    SDL_AudioStreamFlush(stream);
    const int bytes = SDL_AudioStreamAvailable(stream);
    auto* buffer = static_cast<Uint8*>(SDL_malloc(static_cast<std::size_t>(Mathf::Max(bytes, kFrameBytes))));
    const int got = bytes > 0 ? SDL_AudioStreamGet(stream, buffer, bytes) : 0;
    SDL_FreeAudioStream(stream);
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    chunk->allocated = 1;  // Mix_FreeChunk frees the buffer too
    chunk->abuf = buffer;
    chunk->alen = static_cast<Uint32>(Mathf::Max(got, 0) / kFrameBytes * kFrameBytes);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

class SdlAudioBackend final : public AudioBackend {
public:
    ~SdlAudioBackend() override {
        Mix_HaltChannel(-1);
        for (auto& ch : _channels) FreeOffset(ch);
        for (auto& [clip, entry] : _cache)
            for (auto& [key, chunk] : entry.byPitch) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_open = false;
    }

    const char* name() const override { return "sdl"; }

    bool Start(int id, const std::shared_ptr<AudioClip>& clip, float seconds, bool loop, float pitch) override {
        Channel& ch = _channels[static_cast<std::size_t>(id)];
        Halt(id);
        ch.clip = clip;
        ch.pitch = Mathf::Clamp(pitch, 0.05f, 3.0f);
        ch.loop = loop;
        ch.paused = false;
        return Play(id, seconds);
    }

    void Stop(int id) override {
        Halt(id);
        _channels[static_cast<std::size_t>(id)].clip.reset();
    }

    void SetPaused(int id, bool paused) override {
        Channel& ch = _channels[static_cast<std::size_t>(id)];
        ch.paused = paused;
        if (paused)
            Mix_Pause(id);
        else
            Mix_Resume(id);
    }

    void SetMix(int id, float gain, float pan) override {
        Channel& ch = _channels[static_cast<std::size_t>(id)];
        const int volume = Mathf::Clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
        if (volume != ch.volume) {
            Mix_Volume(id, volume);
            ch.volume = volume;
        }
        // Balance, not constant power: a centred sound keeps its full level on both sides.
        const int left = static_cast<int>(std::lround(255.0f * (pan > 0.0f ? 1.0f - pan : 1.0f)));
        const int right = static_cast<int>(std::lround(255.0f * (pan < 0.0f ? 1.0f + pan : 1.0f)));
        if (left != ch.left || right != ch.right) {
            Mix_SetPanning(id, static_cast<Uint8>(left), static_cast<Uint8>(right));
            ch.left = left;
            ch.right = right;
        }
    }

    void Wrapped(int id) override {
        Channel& ch = _channels[static_cast<std::size_t>(id)];
        // A voice started part-way (or before looping was turned on) plays once; restart it whole.
        if (ch.clip && (ch.offset || !ch.looping)) {
            ch.loop = true;
            Play(id, 0.0f);
        }
    }

    void Seek(int id, float seconds) override {
        if (_channels[static_cast<std::size_t>(id)].clip) Play(id, seconds);
    }

private:
    struct Channel {
        std::shared_ptr<AudioClip> clip;
        Mix_Chunk* offset = nullptr;  // view into a cached chunk, for starts part-way in
        float pitch = 1.0f;
        bool loop = false;
        bool looping = false;  // what the mixer channel was started with
        bool paused = false;
        int volume = -1;
        int left = -1;
        int right = -1;
    };
    struct CacheEntry {
        std::weak_ptr<AudioClip> clip;
        std::map<int, Mix_Chunk*> byPitch;
    };

    static void FreeOffset(Channel& ch) {
        if (ch.offset) Mix_FreeChunk(ch.offset);
        ch.offset = nullptr;
    }

    void Halt(int id) {
        Channel& ch = _channels[static_cast<std::size_t>(id)];
        Mix_HaltChannel(id);
        FreeOffset(ch);
        // Halting drops the channel's effects; panning must be sent again.
        ch.left = ch.right = -1;
    }

    Mix_Chunk* Chunk(const std::shared_ptr<AudioClip>& clip, float pitch) {
        Prune();
        CacheEntry& entry = _cache[clip.get()];
        if (entry.clip.lock() != clip) {
            for (auto& [key, chunk] : entry.byPitch) Mix_FreeChunk(chunk);
            entry.byPitch.clear();
            entry.clip = clip;
        }
        const int key = static_cast<int>(std::lround(pitch * 100.0f));
        auto it = entry.byPitch.find(key);
        if (it != entry.byPitch.end()) return it->second;
        Mix_Chunk* chunk = MakeChunk(*clip, static_cast<float>(key) / 100.0f);
        if (chunk) entry.byPitch[key] = chunk;
        return chunk;
    }

    // Forgets the chunks of clips nobody holds any more (none of them can be playing).
    void Prune() {
        for (auto it = _cache.begin(); it != _cache.end();) {
            if (it->second.clip.expired()) {
                for (auto& [key, chunk] : it->second.byPitch) Mix_FreeChunk(chunk);
                it = _cache.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool Play(int id, float seconds) {
        Channel& ch = _channels[static_cast<std::size_t>(id)];
        Halt(id);
        Mix_Chunk* whole = Chunk(ch.clip, ch.pitch);
        if (!whole) return false;
        if (whole->alen == 0) return true;  // nothing to hear; the model ends it
        Mix_Chunk* chunk = whole;
        Uint32 skip = static_cast<Uint32>(Mathf::Max(0.0f, seconds / ch.pitch) * kRate) * kFrameBytes;
        if (skip > 0 && skip < whole->alen) {
            ch.offset = Mix_QuickLoad_RAW(whole->abuf + skip, whole->alen - skip);
            chunk = ch.offset ? ch.offset : whole;
        }
        ch.looping = ch.loop && chunk == whole;
        if (Mix_PlayChannel(id, chunk, ch.looping ? -1 : 0) < 0) return false;
        if (ch.paused) Mix_Pause(id);
        if (ch.volume >= 0) Mix_Volume(id, ch.volume);
        return true;
    }

    std::array<Channel, AudioSystem::kMaxVoices> _channels;
    std::map<const AudioClip*, CacheEntry> _cache;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudioBackend(std::string& error) {
    if (g_open) {
        error = "the sound device is already in use by another engine";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    // No format changes allowed: SDL converts to the device, chunks are always 44.1 kHz S16 stereo.
    if (Mix_OpenAudioDevice(kRate, kFormat, kChannels, 1024, nullptr, 0) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(AudioSystem::kMaxVoices);
    g_open = true;
    return std::make_unique<SdlAudioBackend>();
}

}  // namespace engine
