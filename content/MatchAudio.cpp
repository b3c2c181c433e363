/*
 * Synthesises the match's sounds at run time and wires them into the scene. Make fills one
 * MatchAudio with a mixer, its two groups and the effect sounds; CurrentMatchAudio builds it on
 * first use and hands out the same object from then on. BuildMatchAudio creates the sound manager,
 * music layers and listener from it, and BindMatchSounds hangs sounds on scene objects that
 * already exist. RegisterAudioTemplates has to come before BuildMatchAudio, which loads the pooled
 * source by the same path. BuildMenuSounds stands apart and uses neither the mixer nor the pool.
 */
#include "content/MatchAudio.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "foundation/GameControllers.h"
#include "foundation/Sound.h"
#include "presentation/audio/AudioListenerController.h"
#include "presentation/audio/BackgroundMusicManager.h"
#include "presentation/audio/SoundComponents.h"
#include "presentation/audio/SoundManager.h"
#include "presentation/audio/MenuSounds.h"
#include "presentation/visual/TimeOfDay.h"
#include "content/MatchContent.h"
#include "content/Scenes.h"
#include "match/GameSessionManager.h"
#include "match/destruction/UFOAction.h"

namespace content {

namespace {

constexpr int kRate = 22050;

// A decaying noise burst: the explosion.
std::shared_ptr<engine::AudioClip> Burst(const char* name, float seconds, float decayPerSecond) {
    // The fixed seed gives every burst the same noise sequence on each run; bursts differ only in
    // length and decay.
    engine::RandomSource random(1234u);
    const int n = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<std::size_t>(n));
    float low = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Each step moves low a fifth of the way to a fresh value in -1..1: from 0, a draw of 1
        // gives 0.2 and a second one 0.36. Being a blend of values in that range, low cannot leave
        // it, so the samples stay within 0.8 either way.
        low += 0.2f * (random.Range(-1.0f, 1.0f) - low);  // a little low-passed, so it rumbles
        // Decay and length together set how quiet the end is: the explosion's 4.0 over 1.2 s
        // leaves exp(-4.8), under 1% of the start, and the break's 12.0 over 0.4 s leaves the
        // same.
        samples[static_cast<std::size_t>(i)] = 0.8f * low * std::exp(-decayPerSecond * t);
    }
    return engine::AudioClip::FromSamples(name, std::move(samples), 1, kRate);
}

// A chord of sines that loops without a click: every partial fits a whole number of periods.
std::shared_ptr<engine::AudioClip> Chord(const char* name, std::vector<float> cyclesPerClip, float seconds,
                                         float amplitude, float pulsesPerClip = 0.0f) {
    const int n = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<std::size_t>(n));
    // Dividing by the number of partials keeps their sum within amplitude even when all peak
    // together: two at 0.5 are scaled by 0.25 each. The list needs at least one entry, since its
    // size is the divisor.
    const float scale = amplitude / static_cast<float>(cyclesPerClip.size());
    for (int i = 0; i < n; ++i) {
        // Phase stops at (n - 1) / n, so the sample that would follow the last is the first one
        // again. Cycles are counted per clip, not per second: ZoneTick's 88 cycles in 0.1 s sound
        // at 880 Hz.
        const float phase = static_cast<float>(i) / static_cast<float>(n);  // 0..1 over the clip
        float v = 0.0f;
        for (float cycles : cyclesPerClip) v += std::sin(2.0f * engine::Mathf::PI * cycles * phase);
        // Swells the chord between silence and full level. The pulse count must be whole too, or
        // the level would jump where the clip loops; 0 leaves the chord steady.
        if (pulsesPerClip > 0.0f) v *= 0.5f + 0.5f * std::sin(2.0f * engine::Mathf::PI * pulsesPerClip * phase);
        samples[static_cast<std::size_t>(i)] = v * scale;
    }
    return engine::AudioClip::FromSamples(name, std::move(samples), 1, kRate);
}

// Must not call CurrentMatchAudio, not even through MusicLayer: this runs inside that function's
// static initialisation, and entering it again is undefined behaviour.
MatchAudio Make() {
    MatchAudio audio;
    audio.Mixer = engine::AudioMixer::Create("MatchMixer");
    audio.Mixer->ExposeVolume(SoundManager::kMasterVolume, audio.Mixer->masterGroup());
    audio.Effects = audio.Mixer->AddGroup("Effects");
    audio.Music = audio.Mixer->AddGroup("Music");
    // All four music layers play through this group, so this one level sets the balance of music
    // against effects without touching a clip.
    audio.Music->SetVolume(-6.0f);
    auto explode = std::make_shared<Sound>();
    explode->clip = {Burst("Explosion", 1.2f, 4.0f)};
    explode->mixerGroup = audio.Effects;
    explode->is3D = true;
    explode->Distance = engine::Vector2(2.0f, 40.0f);
    audio.Explode = explode;

    // ZoneTick, ZoneChange and StartHorn leave is3D and Distance at Sound's defaults; the other
    // sounds set both.
    auto tick = std::make_shared<Sound>();
    tick->clip = {Chord("ZoneTick", {88.0f}, 0.1f, 0.6f)};
    tick->mixerGroup = audio.Effects;
    audio.ZoneTick = tick;
    auto change = std::make_shared<Sound>();
    change->clip = {Chord("ZoneChange", {220.0f, 330.0f}, 1.0f, 0.5f, 4.0f)};
    change->mixerGroup = audio.Effects;
    audio.ZoneChange = change;
    auto crack = std::make_shared<Sound>();
    crack->clip = {Burst("Break", 0.4f, 12.0f)};
    crack->mixerGroup = audio.Effects;
    crack->is3D = true;
    crack->Distance = engine::Vector2(1.0f, 8.0f);
    audio.Break = crack;

    auto step = std::make_shared<Sound>();
    step->clip = {Burst("Footstep", 0.08f, 40.0f)};
    step->mixerGroup = audio.Effects;
    // One volume and pitch: nothing to draw for each of the many steps.
    step->volume = engine::Vector2(0.3f, 0.3f);
    step->pitch = engine::Vector2(1.0f, 1.0f);
    step->is3D = true;
    step->Distance = engine::Vector2(1.0f, 10.0f);
    audio.Footstep = step;
    auto horn = std::make_shared<Sound>();
    horn->clip = {Chord("StartHorn", {196.0f, 294.0f}, 1.0f, 0.5f)};
    horn->mixerGroup = audio.Effects;
    audio.StartHorn = horn;
    auto hum = std::make_shared<Sound>();
    hum->clip = {Chord("BeamHum", {330.0f, 440.0f}, 1.0f, 0.4f, 6.0f)};
    hum->mixerGroup = audio.Effects;
    hum->is3D = true;
    hum->Distance = engine::Vector2(2.0f, 25.0f);
    audio.BeamHum = hum;
    auto click = std::make_shared<Sound>();
    click->clip = {Chord("LampClick", {24.0f}, 0.03f, 0.4f)};
    click->mixerGroup = audio.Effects;
    click->is3D = true;
    click->Distance = engine::Vector2(1.0f, 8.0f);
    audio.LampClick = click;
    return audio;
}

// Makes a looping source under the parent, routed to the music group. It gets no clip here: the
// clips go into the manager's lists in BuildMatchAudio.
engine::Ref<engine::AudioSource> MusicLayer(engine::GameObject& parent, const char* name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    auto* source = object->AddComponent<engine::AudioSource>();
    source->SetLoop(true);
    source->SetOutputAudioMixerGroup(CurrentMatchAudio().Music);
    return source;
}

}  // namespace

const MatchAudio& CurrentMatchAudio() {
    // Built on the first call, once even if several threads arrive together, and kept until the
    // program exits.
    static const MatchAudio audio = Make();
    return audio;
}

void RegisterAudioTemplates() {
    engine::Resources::RegisterTemplate(PooledAudioSourcePath, [](engine::GameObject& root) {
        root.AddComponent<engine::AudioSource>();
        root.AddComponent<Managers::SoundSystem::DisableSoundAfterFinish>();
    });
}

void BuildMatchAudio(GameControllers& hub) {
    const MatchAudio& audio = CurrentMatchAudio();
    engine::GameObject* managerObject = engine::GameObject::Create("SoundManager");
    auto* manager = managerObject->AddComponent<SoundManager>();
    manager->AudioSourceTemplate = engine::Resources::LoadTemplate(PooledAudioSourcePath);
    manager->audioSourcePoolSize = MatchAudioSourcePoolSize;
    manager->MasterGroup = audio.Mixer->masterGroup();
    manager->ExplodeSound = audio.Explode;
    hub.SoundManager = manager;

    engine::GameObject* musicObject = engine::GameObject::Create("BackgroundMusic");
    auto* music = musicObject->AddComponent<BackgroundMusicManager>();
    music->AmbienceSource = MusicLayer(*musicObject, "Ambience");
    music->MidlleGameMusicSource = MusicLayer(*musicObject, "MiddleGame");
    music->LastMinuteGameMusicSource = MusicLayer(*musicObject, "LastMinute");
    music->NearFightMusicSource = MusicLayer(*musicObject, "NearFight");
    // Clip lengths are whole seconds, so the partials' cycle counts are their frequencies times that.
    static const auto ambienceA = Chord("AmbienceA", {110 * 8, 165 * 8, 220 * 8}, 8.0f, 0.25f);
    // Static like the other layers' clips, so a later match reuses them. Each ambience clip is 8 x
    // 22050 = 176400 samples of three sines, work done once per run.
    static const auto ambienceB = Chord("AmbienceB", {98 * 8, 147 * 8, 196 * 8}, 8.0f, 0.25f);
    static const auto middle = Chord("MiddleGame", {220 * 4, 277 * 4, 330 * 4}, 4.0f, 0.3f, 8.0f);
    // Pulses are counted per clip: 16 in 4 s beat four times a second, twice the rate of the
    // middle-game layer's 8 in 4 s.
    static const auto lastMinute = Chord("LastMinute", {294 * 4, 370 * 4}, 4.0f, 0.3f, 16.0f);
    static const auto nearFight = Chord("NearFight", {147 * 2, 220 * 2}, 2.0f, 0.3f, 8.0f);
    music->AmbienceMusics = {ambienceA, ambienceB};
    music->MidlleMusics = {middle};
    music->LastMinuteMusics = {lastMinute};
    music->NearFightMusics = {nearFight};
    // The near-fight layer comes in while another unit is within a rifle's reach of the player.
    music->NearFightRadius = 10.0f;

    // No player unit is needed yet: the listener starts on an object of its own, and the
    // controller is handed that object.
    engine::GameObject* ears = engine::GameObject::Create("AudioListener");
    ears->AddComponent<engine::AudioListener>();
    auto* follow = engine::GameObject::Create("AudioListenerController")->AddComponent<AudioListenerController>();
    follow->listener = ears;
}

void BuildMenuSounds() {
    // Two short tones, the game having no recorded sounds.
    engine::GameObject* object = engine::GameObject::Create("MenuSounds");
    // The source is given no mixer group, and nothing here needs a match to have been set up.
    object->AddComponent<engine::AudioSource>();
    auto* sounds = object->AddComponent<MenuSounds>();
    sounds->ButtonSimple = engine::AudioClip::Tone("MenuClick", 880.0f, 0.05f, 0.3f);
    sounds->ButtonBack = engine::AudioClip::Tone("MenuBack", 520.0f, 0.06f, 0.3f);
}

void BindMatchSounds(MatchScene& scene) {
    const MatchAudio& audio = CurrentMatchAudio();
    // Each part is optional: a missing session, UFO, beam light or lamp light is skipped. Whatever
    // is to sound must exist by now, as the search is made only once.
    if (scene.Session) {
        auto* horn = scene.Session->gameObject().AddComponent<Managers::SoundSystem::SoundPlayer>();
        horn->_sound = audio.StartHorn;
        // The horn player is a component of the session's own object, so the bare pointer in the
        // lambda goes away together with the session.
        scene.Session->AfterGameStartedEvent.AddListener(*horn, [horn] { horn->PlayOneShoot(); });
    }
    // The component goes on the light itself, not on the UFO, because the light's switching on is
    // what starts the hum.
    if (UFOAction* ufo = engine::FindObjectOfType<UFOAction>(true); ufo && ufo->UfoLight)
        ufo->UfoLight->AddComponent<Managers::SoundSystem::PlaySoundOnEnable>()->_sound = audio.BeamHum;
    // Every lamp with a light gets its own component, but they all share the one LampClick sound.
    for (LightShaft* lamp : engine::FindObjectsOfType<LightShaft>(true))
        if (engine::GameObject* light = lamp->Light.Get())
            light->AddComponent<Managers::SoundSystem::PlaySoundOnDisable>()->_sound = audio.LampClick;
}

}  // namespace content
