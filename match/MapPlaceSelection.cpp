/*
 * Turns a press on the map into a world position by way of the marker: its anchored position is
 * scaled to world units, and the cube placed there becomes the camera's target through
 * LandingHooks.
 */
#include "match/MapPlaceSelection.h"

#include "engine/ui/RectTransform.h"
#include "match/CharacterFallAnimation.h"
#include "match/LandingHooks.h"

void MapPlaceSelection::Start() { MapRectTransform = gameObject().GetComponent<engine::ui::RectTransform>(); }

void MapPlaceSelection::OnPointerDown(engine::ui::PointerEventData& data) { SelectAt(data.position); }

void MapPlaceSelection::SelectAt(engine::Vector2 screenPoint) {
    engine::ui::RectTransform* mark = marker.Get();
    engine::ui::RectTransform* map = MapRectTransform.Get();
    engine::GameObject* plane = MapPlane.Get();
    engine::GameObject* cube = TestCube.Get();
    // A missing reference drops the press before anything has moved.
    if (!mark || !map || !plane || !cube) return;
    mark->SetPosition(engine::Vector3(screenPoint.x, screenPoint.y, 0.0f));
    const engine::Vector3 planeScale = plane->transform().lossyScale();
    const engine::Rect r = map->rect();
    const engine::Vector2 scale(r.width / planeScale.x, r.height / planeScale.y);
    // Has to follow SetPosition above: only then does the anchored position give the pressed point
    // in the map's own coordinates.
    const engine::Vector2 anchored = mark->anchoredPosition();
    cube->transform().SetPosition(engine::Vector3(anchored.x / scale.x, 0.0f, anchored.y / scale.y) +
                                  plane->transform().position());
    LandingHooks& hooks = LandingHooks::Current();
    if (hooks.SetCameraTarget) hooks.SetCameraTarget(&cube->transform());
}
