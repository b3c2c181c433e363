/*
 * Places the map marker and turns its position into the player's landing point. A random or
 * pressed placement ends in Placed, which restarts the pulse, converts the anchored position with
 * WorldPoint, snaps it with LandingPoint, and hands the result to the event's listeners and the
 * units registry. Start has to find the rectangles first; until _ready is set, placements are
 * ignored.
 */
#include "match/Marker.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GameControllers.h"
#include "units/hooks/VisualHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace MainMenu {

using engine::Vector2;
using engine::Vector3;

void Marker::Start() {
    targetRect = gameObject().GetComponent<engine::ui::RectTransform>();
    engine::Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    markerRect = first ? first->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    if (engine::ui::Canvas* c = canvas.Get()) canvasRect = c->gameObject().GetComponent<engine::ui::RectTransform>();
    if (!targetRect || !markerRect || !canvasRect) {
        engine::Log::Warning("Marker References Are not Set\nSet the in BattleTab(Canvas) - Target");
        return;
    }
    // Both the flag and the original size must be set before the first placement, which returns
    // early without the flag and starts a pulse that scales from that size.
    _ready = true;
    targetOriginalSize = markerRect->sizeDelta();
    PlaceMarkerInRandomPos();
}

void Marker::PlaceMarkerInRandomPos() {
    if (!_ready) return;
    const float x = static_cast<float>(engine::Random::Range(-350, 350));
    const float y = static_cast<float>(engine::Random::Range(-350, 350));
    targetRect->SetAnchoredPosition(Vector2(x, y));
    Placed();
}

void Marker::PlaceMarker() {
    const Vector3 pointer = engine::Input::mousePosition();
    PlaceMarkerAt(Vector2(pointer.x, pointer.y));
}

void Marker::PlaceMarkerAt(Vector2 screenPoint) {
    if (!_ready) return;
    targetRect->SetPosition(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    if (sound) {
        VisualHooks& hooks = VisualHooks::Current();
        if (hooks.PlaySound) hooks.PlaySound(sound, Vector3::zero);
    }
    Placed();
}

// Swings between the two bounds as the value grows: with bounds 2 and 5, a value of 5 gives
// PingPong(5, 3) = 1, plus 2, so 3.
float Marker::PingPong(float aValue, float aMin, float aMax) {
    return engine::Mathf::PingPong(aValue, aMax - aMin) + aMin;
}

Vector3 Marker::WorldPoint(Vector2 anchored) const {
    engine::ui::RectTransform* map = Map.Get();
    engine::GameObject* world = WorldMap.Get();
    if (!map || !world) return Vector3(anchored.x, 1.0f, anchored.y);
    const Vector3 worldScale = world->transform().lossyScale();
    const engine::Rect r = map->rect();
    // Map units per world unit: a map 700 wide over a world scaled 1400 gives 0.5, so an anchored
    // x of 100 lies 200 units from the world object's origin.
    const Vector2 scale(r.width / worldScale.x, r.height / worldScale.z);
    const Vector3 origin = world->transform().position();
    return Vector3(anchored.x / scale.x + origin.x, 1.0f, anchored.y / scale.y + origin.z);
}

Vector3 Marker::LandingPoint(Vector3 depicted) const {
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(depicted, hit, kSnapDistance, engine::NavMesh::AllAreas)) return hit.position;
    // A point in the sea would drop the player beside the island: the nearest shore within the
    // world the map shows takes its place.
    if (engine::GameObject* world = WorldMap.Get()) {
        const Vector3 extent = world->transform().lossyScale();
        // The diagonal of the world's extent, so that the second search reaches across the whole
        // map from a point near its edge.
        const float reach = Vector2(extent.x, extent.z).magnitude();
        if (engine::NavMesh::SamplePosition(depicted, hit, reach, engine::NavMesh::AllAreas)) return hit.position;
    }
    return depicted;
}

void Marker::Placed() {
    // Stopped first, or two pulses would write the image's size in the same frames.
    if (_pulse) StopCoroutine(_pulse);
    _pulse = StartCoroutine(Pulse());

    const Vector3 point = LandingPoint(WorldPoint(targetRect->anchoredPosition()));
    OnMapPointSet.Invoke(point);
    GameControllers* hub = GameControllers::Instance();
    if (UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr) registry->PlayerSpawnPoint = point;
}

engine::Task Marker::Pulse() {
    engine::Ref<engine::ui::RectTransform> image = markerRect;
    if (!image) co_return;
    // A pulse stopped halfway leaves the image at some other height, so each one begins from the
    // original size.
    image->SetSizeDelta(targetOriginalSize);
    float t = 0.0f;
    while (t < 1.0f) {
        t += engine::Time::deltaTime() / seconds;
        if (!image) co_return;
        // The last pass runs with t at 1 or just above, so the curve's value there is the height
        // the image keeps.
        image->SetSizeDelta(Vector2(targetOriginalSize.x, MarkerCurve.Evaluate(t) * targetOriginalSize.y));
        co_await engine::NextFrame();
    }
}

}  // namespace MainMenu
