#pragma once
// The marker on the start canvas's map: placed at random when the match opens and at the
// pointer when the player presses the map; each placement pulses the marker and sets the
// registry's landing point to the world point it depicts, snapped to the navigation mesh.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class Sound;
namespace engine::ui {
class Canvas;
class RectTransform;
}  // namespace engine::ui

namespace MainMenu {

class Marker : public engine::Component {
public:
    // Taken at first activation: the marker's own rectangle and its first child, the pulsing
    // image.
    engine::Ref<engine::ui::RectTransform> targetRect;
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::RectTransform> markerRect;
    // Raised with each chosen world point.
    engine::Event<engine::Vector3> OnMapPointSet;
    // The map image and the world object it depicts.
    engine::Ref<engine::ui::RectTransform> Map;
    engine::Ref<engine::GameObject> WorldMap;
    engine::Ref<engine::ui::RectTransform> canvasRect;
    // One pulse: its duration and the image's height over it (0..1).
    float seconds = 1.0f;
    engine::AnimationCurve MarkerCurve;
    std::shared_ptr<const Sound> sound;
    engine::Vector2 targetOriginalSize;

    static constexpr float kSnapDistance = 3.5f;

    void PlaceMarkerInRandomPos();
    // At the pointer's screen position, with the placing sound.
    void PlaceMarker();
    // The same at a given screen point (a press's own position: a touch moves no mouse).
    void PlaceMarkerAt(engine::Vector2 screenPoint);
    static float PingPong(float aValue, float aMin, float aMax);

    // The world point a marker position depicts, before the snap.
    engine::Vector3 WorldPoint(engine::Vector2 anchored) const;
    // The landing point for a depicted point: the navigation mesh within kSnapDistance; farther
    // off (the sea around the island) the nearest mesh point the map depicts; without any, the
    // depicted point itself.
    engine::Vector3 LandingPoint(engine::Vector3 depicted) const;

protected:
    void Start() override;

private:
    void Placed();
    engine::Task Pulse();

    bool _ready = false;
    engine::TaskHandle _pulse;
};

}  // namespace MainMenu
