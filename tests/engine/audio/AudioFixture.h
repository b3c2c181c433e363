/*
 * Sets up the state shared by the audio tests: an engine with audio installed, one listener object
 * and a helper that builds positioned sources. Audio goes in before the listener and sources are
 * created.
 */
#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/EngineTest.h"

// A fresh engine with the null audio backend and a listener at the origin facing +z.
class AudioFixture : public EngineTest {
protected:
    void SetUp() override {
        audio = engine::InstallAudio(engine, true);
        listenerObject = engine::GameObject::Create("Listener");
        listenerObject->AddComponent<engine::AudioListener>();
    }

    engine::AudioSource* MakeSource(const std::string& name, engine::Vector3 position = engine::Vector3::zero) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetPosition(position);
        // No clip is assigned here, so a test sets one before it calls Play.
        return go->AddComponent<engine::AudioSource>();
    }

    engine::AudioSystem* audio = nullptr;
    engine::GameObject* listenerObject = nullptr;
};
