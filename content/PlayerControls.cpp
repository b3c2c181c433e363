#include "content/PlayerControls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "units/input/InputController.h"
#include "units/input/Joystick.h"
#include "units/input/MouseAim.h"

namespace content {

namespace {

using engine::Vector2;

// Canvas units of the 1920 x 1080 reference.
constexpr float kBaseSize = 240.0f;
constexpr float kDotSize = 120.0f;
// The bases' rest: the move stick's clear of the minimap in the bottom-left corner.
constexpr Vector2 kMoveRest{520.0f, 260.0f};
constexpr Vector2 kAimRestInset{260.0f, 260.0f};  // from the bottom-right corner

// A white disc (or ring) with a soft edge, made once.
std::shared_ptr<engine::Sprite> RoundSprite(bool ring) {
    constexpr int size = 128;
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    texture->name = ring ? "StickRing" : "StickDot";
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float a = std::clamp(r - d, 0.0f, 1.0f);
            if (ring) a *= std::clamp(d - (r - 10.0f), 0.0f, 1.0f);
            texture->SetPixel(x, y, engine::Color(1.0f, 1.0f, 1.0f, a));
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0, 0, size, size), Vector2(0.5f, 0.5f));
}

engine::ui::RectTransform& MakeRect(engine::Transform& parent, const std::string& name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&parent, false);
    return engine::ui::RequireRectTransform(*object);
}

// An area over one half of the screen that takes the pointer, with the base resting near its
// outer bottom corner and the dot inside the base.
Joystick* MakeStick(engine::ui::CanvasScaler& scaler, const std::string& name, bool right) {
    static const std::shared_ptr<engine::Sprite> ring = RoundSprite(true);
    static const std::shared_ptr<engine::Sprite> disc = RoundSprite(false);
    engine::ui::RectTransform& area = MakeRect(scaler.transform(), name);
    area.SetAnchors(Vector2(right ? 0.5f : 0.0f, 0.0f), Vector2(right ? 1.0f : 0.5f, 1.0f));
    area.SetSizeDelta(Vector2::zero);
    area.gameObject().AddComponent<engine::ui::Image>()->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));

    // The press places the base in the area's units from its bottom-left corner.
    engine::ui::RectTransform& base = MakeRect(area.transform(), "JoystickFolder");
    base.SetAnchors(Vector2::zero, Vector2::zero);
    base.SetSizeDelta(Vector2(kBaseSize, kBaseSize));
    const float halfWidth = scaler.referenceResolution().x * 0.5f;
    base.SetAnchoredPosition(right ? Vector2(halfWidth - kAimRestInset.x, kAimRestInset.y) : kMoveRest);
    auto* baseImage = base.gameObject().AddComponent<engine::ui::Image>();
    baseImage->SetSprite(ring);
    baseImage->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.45f));
    baseImage->SetRaycastTarget(false);

    engine::ui::RectTransform& dot = MakeRect(base.transform(), "JoystickDot");
    dot.SetSizeDelta(Vector2(kDotSize, kDotSize));
    auto* dotImage = dot.gameObject().AddComponent<engine::ui::Image>();
    dotImage->SetSprite(disc);
    dotImage->SetColor(right ? engine::Color(1.0f, 0.55f, 0.45f, 0.6f) : engine::Color(1.0f, 1.0f, 1.0f, 0.6f));
    dotImage->SetRaycastTarget(false);

    auto* stick = area.gameObject().AddComponent<Joystick>();
    stick->IsRight = right;
    stick->JoystickFolder = &base;
    stick->JoystickDot = &dot;
    stick->c = &scaler;
    return stick;
}

}  // namespace

engine::GameObject* BuildPlayerControls(engine::GameObject& canvas, InputController& input) {
    engine::ui::RectTransform& root = MakeRect(canvas.transform(), "Controls");
    // Fills its parent when that is a canvas too; a root canvas fits the screen itself.
    root.SetAnchors(Vector2::zero, Vector2::one);
    root.SetSizeDelta(Vector2::zero);
    root.gameObject().AddComponent<engine::ui::Canvas>();
    auto* scaler = root.gameObject().AddComponent<engine::ui::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(Vector2(1920.0f, 1080.0f));
    scaler->SetMatchWidthOrHeight(0.5f);

    input.PositionStick = MakeStick(*scaler, "MoveStick", false);
    Joystick* aim = MakeStick(*scaler, "AimStick", true);
    input.RotationStick = aim;
    root.gameObject().AddComponent<MouseAim>()->Stick = aim;
    return &root.gameObject();
}

}  // namespace content
