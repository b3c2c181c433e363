#pragma once
// A fresh engine whose process-wide render values (shader globals, ambient, quality, screen)
// start from the defaults and are put back afterwards, with the settings store in a folder of
// its own.
#include <gtest/gtest.h>

#include "engine/math/Random.h"
#include "engine/render/RenderSettings.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempSettingsFolder.h"

class VisualTest : public EngineTest {
protected:
    VisualTest() : settings("visual-test") {
        engine::ResetRenderGlobals();
        engine::Random::InitState(7);
    }
    ~VisualTest() override { engine::ResetRenderGlobals(); }

    // An inactive object: components added to it see fields set before SetActive(true).
    static engine::GameObject* Inactive(const char* name) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetActive(false);
        return o;
    }

    TempSettingsFolder settings;
};

#define EXPECT_VEC3_NEAR(actual, expected, tol) \
    do {                                        \
        const engine::Vector3 a_ = (actual);    \
        const engine::Vector3 e_ = (expected);  \
        EXPECT_NEAR(a_.x, e_.x, tol);           \
        EXPECT_NEAR(a_.y, e_.y, tol);           \
        EXPECT_NEAR(a_.z, e_.z, tol);           \
    } while (0)
