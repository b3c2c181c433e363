#pragma once
// What the camera, gestures and effects read from the parts built on top of them: the match
// HUD's canvas and scale. An empty service reads as "not there".
#include <functional>
#include <optional>

#include "engine/core/Engine.h"
#include "foundation/Service.h"

namespace engine::ui {
class Canvas;
class CanvasScaler;
}  // namespace engine::ui

// The HUD's canvas as the touch service reads it.
struct HudCanvas {
    // The canvas the pointer position is converted on; may be absent.
    engine::ui::Canvas* CanvasTemp = nullptr;
    // The main canvas scaler, whose reference resolution sets the drag threshold.
    engine::ui::CanvasScaler* MainCanvasScaler = nullptr;
    // Screen pixels per canvas unit.
    float ScaleFactor = 1.0f;
};

struct PresentationHooks {
    // The match HUD's canvas; nullopt without a HUD.
    Extentions::Patterns::Service<std::optional<HudCanvas>()> Hud{"the HUD canvas"};

    static PresentationHooks& Current() { return engine::Engine::Current().SingletonSlot<PresentationHooks>(); }

    std::optional<HudCanvas> CurrentHud() const { return Hud ? Hud() : std::nullopt; }
};
