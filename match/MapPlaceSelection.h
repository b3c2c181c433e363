#pragma once
// A press on the start canvas's map moves the map marker there and the world landing marker
// (TestCube) to the island point it depicts; the match camera then follows the world marker.
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventSystem.h"
#include "foundation/Singleton.h"

class CharacterFallAnimation;
namespace engine::ui {
class RectTransform;
}

class MapPlaceSelection : public Extentions::Patterns::Singleton<MapPlaceSelection>,
                          public engine::ui::IPointerDownHandler {
public:
    engine::Ref<engine::ui::RectTransform> marker;
    // The world landing marker, and the world plane that the map depicts.
    engine::Ref<engine::GameObject> TestCube;
    engine::Ref<engine::GameObject> MapPlane;
    // The map's rectangle, taken at first activation.
    engine::Ref<engine::ui::RectTransform> MapRectTransform;
    // Nothing reads these.
    engine::Ref<engine::ui::RectTransform> MarkerRectTransform;
    engine::Ref<CharacterFallAnimation> FallAnimation;

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    // Moves the map marker to a screen point and the world marker to what it depicts.
    void SelectAt(engine::Vector2 screenPoint);

protected:
    void Start() override;

private:
    engine::Vector3 _currentMarkerPosition;
};
