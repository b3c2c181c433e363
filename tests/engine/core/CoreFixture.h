#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "tests/support/EngineTest.h"

// A fresh engine per test, stepped with a fixed 1/60 s frame.
class CoreFixture : public ::testing::Test, protected QuietLog {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void Frames(int n) { engine::RunFrames(engine, n, kFrame); }
    // Declared before the engine so that components writing to it in their last steps
    // (at the engine's teardown) still find it.
    std::vector<std::string> journal;
    std::vector<std::string> out;
    engine::Engine engine;
};

// Records its life-cycle calls into a shared journal as "<name>.<step>".
class Journal : public engine::Component {
public:
    explicit Journal(std::vector<std::string>* out, std::string tag = "") : _out(out), _tag(std::move(tag)) {}
    std::string Name() const { return _tag.empty() ? gameObject().name() : _tag; }
    void Awake() override { _out->push_back(Name() + ".Awake"); }
    void OnEnable() override { _out->push_back(Name() + ".OnEnable"); }
    void Start() override { _out->push_back(Name() + ".Start" + (startNote.empty() ? "" : ":" + startNote)); }
    void Update() override {
        if (logUpdates) _out->push_back(Name() + ".Update");
    }
    void LateUpdate() override {
        if (logUpdates) _out->push_back(Name() + ".LateUpdate");
    }
    void OnDisable() override { _out->push_back(Name() + ".OnDisable"); }
    void OnDestroy() override { _out->push_back(Name() + ".OnDestroy"); }
    std::string startNote;
    bool logUpdates = false;

private:
    std::vector<std::string>* _out;
    std::string _tag;
};
