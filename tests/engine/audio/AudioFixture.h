#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"

// A fresh engine with the null audio backend and a listener at the origin facing +z.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::MessageReceived().Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Info) problems.push_back(text);
            });
        audio = engine::InstallAudio(engine, true);
        listenerObject = engine::GameObject::Create("Listener");
        listenerObject->AddComponent<engine::AudioListener>();
    }
    void TearDown() override {
        engine::Log::MessageReceived().Clear();
        engine::Log::SetStderrEnabled(true);
    }

    engine::AudioSource* MakeSource(const std::string& name, engine::Vector3 position = engine::Vector3::zero) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetPosition(position);
        return go->AddComponent<engine::AudioSource>();
    }
    void Frames(int n, float seconds) { engine::RunFrames(engine, n, seconds); }

    std::vector<std::string> problems;  // warnings and errors logged
    engine::Engine engine;
    engine::AudioSystem* audio = nullptr;
    engine::GameObject* listenerObject = nullptr;
};
