#pragma once
// A scene with the null audio backend, a listener at the origin, a mixer exposing
// "MasterVolume" on its master group, and a sound manager over a pool of sources built from a
// template (an audio source and its reset timer).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Random.h"
#include "foundation/Sound.h"
#include "presentation/audio/SoundComponents.h"
#include "presentation/audio/SoundManager.h"
#include "tests/support/EngineTest.h"

class SoundFixture : public EngineTest {
protected:
    void SetUp() override {
        engine::Random::InitState(27);
        audio = engine::InstallAudio(engine, true);
        engine::GameObject::Create("Listener")->AddComponent<engine::AudioListener>();
        mixer = engine::AudioMixer::Create("Mixer");
        mixer->ExposeVolume(SoundManager::kMasterVolume, mixer->masterGroup());
        effects = mixer->AddGroup("Effects");
    }

    // A manager with `poolSize` sources, set up by its first frame.
    SoundManager* MakeManager(int poolSize) {
        engine::GameObject* object = engine::GameObject::Create("SoundManager");
        manager = object->AddComponent<SoundManager>();
        manager->AudioSourceTemplate = &sourceTemplate;
        manager->audioSourcePoolSize = poolSize;
        manager->MasterGroup = mixer->masterGroup();
        Frames(1, 0.25f);  // quarter seconds keep every clock exact
        for (const auto& entry : manager->PoolQueue()) pool.push_back(entry->Source());
        return manager;
    }

    // A flat sound of one clip, with fixed volume and pitch.
    std::shared_ptr<Sound> MakeSound(const std::string& name, float seconds = 2.0f) {
        auto sound = std::make_shared<Sound>();
        sound->clip.push_back(engine::AudioClip::Tone(name, 440.0f, seconds));
        sound->volume = engine::Vector2(1.0f, 1.0f);
        sound->pitch = engine::Vector2(1.0f, 1.0f);
        sound->mixerGroup = effects;
        return sound;
    }

    // Pool indices of the rotation, front first.
    std::vector<int> QueueOrder() const {
        std::vector<int> order;
        for (const auto& entry : manager->PoolQueue()) order.push_back(IndexOf(entry->Source()));
        return order;
    }
    int IndexOf(const engine::AudioSource* source) const {
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (pool[i] == source) return static_cast<int>(i);
        return -1;
    }
    static std::string ClipName(const engine::AudioSource* source) {
        return source->clip() ? source->clip()->name() : std::string("(none)");
    }

    engine::Template sourceTemplate{"Test/PooledSource", [](engine::GameObject& root) {
                                        root.AddComponent<engine::AudioSource>();
                                        root.AddComponent<Managers::SoundSystem::DisableSoundAfterFinish>();
                                    }};
    engine::AudioSystem* audio = nullptr;
    std::shared_ptr<engine::AudioMixer> mixer;
    std::shared_ptr<engine::AudioMixerGroup> effects;
    SoundManager* manager = nullptr;
    std::vector<engine::AudioSource*> pool;
};
