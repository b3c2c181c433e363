// Sound files are decoded by SDL2_mixer, which converts them to the format of an open mixer.
// When no mixer is open (headless runs, tests) one is opened on SDL's silent "dummy" driver
// for the decode only, so a clip has the same samples and length with or without a device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <vector>

namespace engine::detail {

namespace {

struct DecodeMixer {
    bool temporary = false;
    bool ok = false;
    std::string error;

    DecodeMixer() {
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
        if (Mix_QuerySpec(&rate, &format, &channels)) {
            ok = true;
            return;
        }
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (rc != 0) {
            error = SDL_GetError();
            return;
        }
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
            error = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        temporary = true;
        ok = true;
    }
    ~DecodeMixer() {
        if (!temporary) return;
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

}  // namespace

bool DecodeSoundFile(const std::string& path, std::vector<float>& samples, int& channels, int& rate,
                     std::string& error) {
    DecodeMixer mixer;
    if (!mixer.ok) {
        error = "no mixer to decode with (" + mixer.error + ")";
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        error = Mix_GetError();
        return false;
    }
    bool ok = false;
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                                                 static_cast<Uint8>(channels), rate);
    if (stream && (chunk->alen == 0 || SDL_AudioStreamPut(stream, chunk->abuf, static_cast<int>(chunk->alen)) == 0)) {
        SDL_AudioStreamFlush(stream);
        const int bytes = SDL_AudioStreamAvailable(stream);
        const std::size_t frameFloats = static_cast<std::size_t>(channels);
        samples.assign(static_cast<std::size_t>(bytes) / sizeof(float) / frameFloats * frameFloats, 0.0f);
        if (!samples.empty())
            SDL_AudioStreamGet(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float)));
        ok = true;
    } else {
        error = SDL_GetError();
    }
    if (stream) SDL_FreeAudioStream(stream);
    Mix_FreeChunk(chunk);
    return ok;
}

}  // namespace engine::detail
