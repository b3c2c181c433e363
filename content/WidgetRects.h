#pragma once
// The rectangles the interface content builds its widgets from.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace content {

// A rectangle of `size` under `parent`, anchored at the parent's centre and offset by `at`.
inline engine::GameObject* CentredRect(engine::GameObject& parent, const std::string& name, engine::Vector2 at,
                                       engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    auto* rect = object->AddComponent<engine::ui::RectTransform>();
    rect->SetAnchors(engine::Vector2(0.5f, 0.5f), engine::Vector2(0.5f, 0.5f));
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    return object;
}

// A rectangle of `size` under `parent`, anchored and pivoted at one point of it (0..1 on each
// axis) and offset from there by `position`.
inline engine::ui::RectTransform* AnchoredRect(engine::GameObject& parent, const std::string& name,
                                               engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&parent.transform(), false);
    engine::ui::RectTransform& r = engine::ui::RequireRectTransform(*object);
    r.SetAnchors(anchor, anchor);
    r.SetPivot(anchor);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return &r;
}

// Makes the object a canvas over the whole window, drawn in `sortingOrder` among the root
// canvases and scaled from the 1920 x 1080 layout as every screen of the game is.
inline engine::ui::Canvas* ScreenCanvas(engine::GameObject& object, int sortingOrder = 0) {
    engine::ui::RectTransform& r = engine::ui::RequireRectTransform(object);
    r.SetAnchors(engine::Vector2::zero, engine::Vector2::one);
    r.SetSizeDelta(engine::Vector2::zero);
    auto* canvas = object.AddComponent<engine::ui::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = object.AddComponent<engine::ui::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(engine::Vector2(1920.0f, 1080.0f));
    scaler->SetMatchWidthOrHeight(0.5f);
    return canvas;
}

}  // namespace content
