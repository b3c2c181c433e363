#include "content/LoadingScreen.h"

#include <cmath>
#include <memory>

#include "content/WidgetRects.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "match/LoadingManager.h"
#include "ui/menu/InterfaceComponents.h"
#include "ui/menu/MenuButtons.h"

namespace content {

using engine::Vector2;

namespace {

constexpr int kIconFrames = 12;

// One picture of the spinning icon: a faint white ring on a clear square with a bright quarter
// arc starting `frame` twelfths of a turn round (tinted by the image's colour).
std::shared_ptr<engine::Sprite> RingSprite(int frame) {
    constexpr int size = 64;
    constexpr float kTurn = 6.28318531f;
    auto texture = std::make_shared<engine::Texture2D>(size, size);
    const float start = kTurn * static_cast<float>(frame) / kIconFrames;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - size * 0.5f, dy = static_cast<float>(y) + 0.5f - size * 0.5f;
            const float d2 = dx * dx + dy * dy;
            engine::Color c = engine::Color::clear;
            if (d2 <= 32.0f * 32.0f && d2 >= 24.0f * 24.0f) {
                // Clockwise from the top, as the screen sees it.
                const float along = std::fmod(std::atan2(dx, dy) - start + 2.0f * kTurn, kTurn);
                c = along < kTurn * 0.25f ? engine::Color::white : engine::Color(1.0f, 1.0f, 1.0f, 0.25f);
            }
            texture->SetPixel(x, y, c);
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, size, size), Vector2(0.5f, 0.5f));
}

}  // namespace

void DrawLoadingScreen(LoadingManager& loader) {
    // Over the scenes' interface and their popups.
    ScreenCanvas(loader.gameObject(), 100);

    engine::GameObject* bg = loader.LoadingBg.Get();
    if (!bg) return;
    engine::ui::RectTransform& back = engine::ui::RequireRectTransform(*bg);
    back.SetAnchors(Vector2::zero, Vector2::one);
    back.SetSizeDelta(Vector2::zero);
    // It takes the pointer, so nothing under it is pressed while a scene loads.
    bg->AddComponent<engine::ui::Image>()->SetColor(engine::Color(0.06f, 0.08f, 0.13f, 1.0f));
    // And a click on it goes no further.
    bg->AddComponent<MainMenu::OverloadRaycastUI>();

    // The line is on the background, so it goes with it when the screen is hidden.
    if (engine::ui::Text* text = loader.LoadingText.Get()) {
        text->transform().SetParent(&bg->transform(), false);
        engine::ui::RectTransform& line = text->rectTransform();
        line.SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
        line.SetSizeDelta(Vector2(900.0f, 80.0f));
        line.SetAnchoredPosition(Vector2(0.0f, -40.0f));
        text->SetFontSize(48);
        text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
        text->SetColor(engine::Color::white);
        text->SetRaycastTarget(false);
    }
    if (engine::GameObject* circle = loader.LoadingCircle.Get()) {
        engine::ui::RectTransform* mark = &engine::ui::RequireRectTransform(*circle);
        mark->SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
        mark->SetSizeDelta(Vector2(60.0f, 60.0f));
        mark->SetAnchoredPosition(Vector2(0.0f, 60.0f));
        auto* image = circle->AddComponent<engine::ui::Image>();
        image->SetSprite(RingSprite(0));
        image->SetColor(engine::Color(0.96f, 0.6f, 0.1f, 1.0f));
        image->SetRaycastTarget(false);
        // It turns while the screen is up.
        auto* spinner = circle->AddComponent<MainMenu::RotateLoadingIcon>();
        for (int frame = 0; frame < kIconFrames; ++frame) spinner->Frames.push_back(RingSprite(frame));
        spinner->FrameTime = 0.06f;
    }
}

}  // namespace content
