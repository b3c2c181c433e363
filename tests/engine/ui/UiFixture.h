#pragma once
// A small UI scene: one engine with the UI and event systems, a screen of a chosen size, a
// canvas scaled to a 1920 x 1080 reference, and a hand-fed pointer.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/support/EngineTest.h"

namespace ui_test {

using namespace engine;
using namespace engine::ui;

class UiTest : public EngineTest {
protected:
    UiTest() {
        ui = &UISystem::Ensure(engine);
        events = &EventSystem::Ensure(engine);
        events->SetInputSource(&input);
        ui->SetScreenSize(Vector2(1920, 1080));
    }

    // A root overlay canvas that scales with the screen from a 1920 x 1080 reference.
    Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution(Vector2(1920, 1080));
        scaler->SetMatchWidthOrHeight(0.5f);
        return canvas;
    }

    RectTransform* MakeRect(const std::string& name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                            Vector2 pivot, Vector2 anchoredPosition, Vector2 sizeDelta) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent, false);
        RectTransform& r = RequireRectTransform(*go);
        r.SetAnchors(anchorMin, anchorMax);
        r.SetPivot(pivot);
        r.SetSizeDelta(sizeDelta);
        r.SetAnchoredPosition(anchoredPosition);
        return &r;
    }

    // A centred-pivot rect placed by its bottom-left corner in canvas units from the canvas's
    // bottom-left corner.
    RectTransform* MakeBox(const std::string& name, Transform& parent, Vector2 bottomLeft, Vector2 size) {
        return MakeRect(name, parent, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), bottomLeft, size);
    }

    template <class T>
    T* Add(RectTransform* r) {
        return r->gameObject().AddComponent<T>();
    }

    void Frame(int n = 1) { RunFrames(engine, n, 1.0f / 60.0f); }
    // A press and a release of the pointer at `at`, a frame each.
    void Click(Vector2 at) {
        input.Press(-1, at);
        Frame();
        input.Release(-1);
        Frame();
    }

    UISystem* ui = nullptr;
    EventSystem* events = nullptr;
    ManualInputSource input;
};

inline ::testing::AssertionResult Near(Vector2 a, Vector2 b, float eps = 1e-3f) {
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace ui_test
