/*
 * Places zone rings, loot icons and arrows through one shared projection from world x and z to
 * canvas units. On the small map, Update scrolls the image against the player's offset, then adds
 * the new scroll to the offsets of the white ring and the icons; the large map does not move, so
 * offsets are used directly. Both give their lines a point count in Start. The warning image runs
 * apart from these, as a coroutine that starts itself anew after each pulse.
 */
#include "ui/hud/MiniMap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VectorLine.h"
#include "match/ArenaHooks.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "ui/hud/HudArrow.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;
using engine::ui::VectorLine;

// Divides by the extent, so Valid must hold first. With an extent of 1000, a size of 500 and the
// centre at 0, a point at x = 250 lands 125 units from the image centre; world z becomes map y.
engine::Vector2 MapProjection::Offset(const Vector3& p) const {
    return Vector2((p.x - WorldCenter.x) / WorldExtent.x * Size.x, (p.z - WorldCenter.z) / WorldExtent.z * Size.y);
}

// Scaled by the x axis alone, so rings fit the map only if both axes share one scale.
float MapProjection::Radius(float worldRadius) const { return worldRadius * Size.x / WorldExtent.x; }

namespace {

// False for a missing map or world plane and for a zero extent; callers then skip their drawing
// instead of dividing by zero.
bool ProjectionOf(const RectTransform* map, const engine::GameObject* world, MapProjection& out) {
    if (!map || !world) return false;
    const engine::Rect r = map->rect();
    out.Size = Vector2(r.width, r.height);
    out.WorldCenter = world->transform().position();
    out.WorldExtent = world->transform().localScale();
    return out.Valid();
}

// A ring of `radius` canvas units at `at`, with the zone image under it when there is one.
void PlaceRing(VectorLine* line, RectTransform* image, float imageSize, Vector2 at, float radius) {
    if (line) {
        line->MakeCircle(Vector2::zero, radius);
        line->rectTransform().SetAnchoredPosition(at);
        line->Draw();
    }
    if (image) {
        image->SetSizeDelta(Vector2(imageSize, imageSize));
        image->SetAnchoredPosition(at);
    }
}

void SetActive(RectTransform* rect, bool on) {
    if (rect && rect->gameObject().activeSelf() != on) rect->gameObject().SetActive(on);
}

void TurnTowards(RectTransform* arrow, const Vector3& player, const Vector3& target) {
    if (arrow) arrow->SetLocalRotation(engine::Quaternion::AngleAxis(HudArrowAngle(player, target), Vector3::forward));
}

}  // namespace

// ---------------------------------------------------------------- MiniMap

void MiniMap::Awake() {
    Singleton::Awake();
    ArenaHooks::Current().SetMinimapArrow.Provide(*this, [this](bool on) { showArrow = on; });
}

void MiniMap::Start() {
    if (auto* line = RedZoneOutLine.Get()) line->Resize(kLinePoints);
    if (auto* line = WhiteZoneLine.Get()) line->Resize(kLinePoints);
}

bool MiniMap::Projection(MapProjection& out) const { return ProjectionOf(Map.Get(), WorldMap.Get(), out); }

void MiniMap::Update() {
    UnitsController* registry = Controller.Get();
    if (!registry) return;
    // While there is no active unit, the last known body stays the centre of the map.
    if (UnitBase* unit = registry->ActiveUnit()) Player = &unit->gameObject();
    engine::GameObject* player = Player.Get();
    if (!player) return;
    MapProjection map;
    RectTransform* mapRect = Map.Get();
    if (!Projection(map)) return;
    const Vector3 p = player->transform().position();

    // The red ring sits where the map was last frame: it is placed before the scroll.
    if (Circle* red = circle.Get()) {
        // At a map scale of 500 / 1000, a zone radius of 50 gives r = 25: the line gets 50 and the
        // image a side of 36.79 * 25 * 2 = 1839.5.
        const float r = map.Radius(red->Radius);
        PlaceRing(RedZoneOutLine.Get(), redZone.Get(), redZoneSize * r * 2.0f,
                  mapRect->anchoredPosition() + map.Offset(red->transform().position()), r * 2.0f);
    }
    // The negative of the player's own offset: a player at 125 shifts the image by -125, which
    // brings that point to the centre.
    mapRect->SetAnchoredPosition(Vector2(-(p.x - map.WorldCenter.x) * map.Size.x / map.WorldExtent.x,
                                         -(p.z - map.WorldCenter.z) * map.Size.y / map.WorldExtent.z));
    const Vector2 mapAt = mapRect->anchoredPosition();
    Circle* white = whiteCircle.Get();
    if (white) {
        const float r = map.Radius(white->Radius);
        PlaceRing(WhiteZoneLine.Get(), nullptr, 0.0f, mapAt + map.Offset(white->transform().position()), r * 2.0f);
    }

    LootManager* loot = LootManager::Instance();
    const LootManager::LootList vehicles =
        loot ? loot->SortedByDistance(LootBase::PickUpType2::Unit, p) : LootManager::LootList{};
    std::size_t shown = 0;
    // The list runs from the nearest, so loot beyond the icons is the farthest. An empty icon slot
    // is counted too, which keeps loot and icon indices equal. With 3 loots and 5 icons, shown
    // ends at 3 and the last loop hides icons 3 and 4.
    for (const auto& entry : vehicles) {
        LootBase* vehicle = entry.Get();
        if (!vehicle || shown >= flyLoots.size()) break;
        if (RectTransform* icon = flyLoots[shown].Get()) {
            SetActive(icon, true);
            icon->SetAnchoredPosition(mapAt + map.Offset(vehicle->transform().position()));
        }
        ++shown;
    }

    if (RectTransform* arrow = CenterPivot.Get()) {
        // The margin of 3 keeps the arrow off just outside the rim: with a radius of 50 it shows
        // beyond 53.
        const bool on =
            white && showArrow && Vector3::Distance(p, white->transform().position()) > white->Radius + 3.0f;
        SetActive(arrow, on);
        if (on) TurnTowards(arrow, p, white->transform().position());
    }

    if (!vehicles.empty() && vehicles.front()) {
        const Vector3 nearest = vehicles.front()->transform().position();
        // Height counts here, though the arrow's angle ignores it: loot 100 above and 10 aside is
        // about 100.5 away, inside the band.
        const float d = Vector3::Distance(p, nearest);
        TurnTowards(LootPivot.Get(), p, nearest);
        SetActive(LootPivot.Get(), d > 3.0f && d < 150.0f);
    }

    for (std::size_t i = shown; i < flyLoots.size(); ++i) SetActive(flyLoots[i].Get(), false);
}

// ---------------------------------------------------------------- MovingAreaUI

void MovingAreaUI::Start() {
    if (auto* line = RedZoneOutLine.Get()) line->Resize(MiniMap::kLinePoints);
    if (auto* line = WhiteZoneLine.Get()) line->Resize(MiniMap::kLinePoints);
}

void MovingAreaUI::Update() {
    MapProjection map;
    if (!ProjectionOf(Map.Get(), WorldMap.Get(), map)) return;
    if (Circle* red = circle.Get()) {
        const float r = map.Radius(red->Radius);
        PlaceRing(RedZoneOutLine.Get(), redZone.Get(), redZoneSize * r * CircleSizeCoef,
                  map.Offset(red->transform().position()), CircleSizeCoef * r);
    }
    if (Circle* white = whiteCircle.Get()) {
        const float r = map.Radius(white->Radius);
        PlaceRing(WhiteZoneLine.Get(), nullptr, 0.0f, map.Offset(white->transform().position()), CircleSizeCoef * r);
    }
}

// ---------------------------------------------------------------- MovingAreaRedImageFlow

void MovingAreaRedImageFlow::Start() {
    _image = gameObject().GetComponent<engine::ui::Image>();
    // Taken before the first pulse, which overwrites the image's colour.
    if (auto* image = _image.Get()) _color = image->color();
    _rt = &engine::ui::RequireRectTransform(gameObject());
    _started = true;
    StartCoroutine(Pulse());
}

void MovingAreaRedImageFlow::OnEnable() {
    // The first enable comes before the first activation, which begins the pulse itself.
    if (_started) StartCoroutine(Pulse());
}

// Leaves no pulse running, so the next enable starts a single one.
void MovingAreaRedImageFlow::OnDisable() { StopAllCoroutines(); }

engine::Task MovingAreaRedImageFlow::Pulse() {
    float t = 0.0f;
    engine::Color clear = _color;
    clear.a = 0.0f;
    while (true) {
        t += TimeFromTo > 0.0f ? engine::Time::deltaTime() / TimeFromTo : 1.0f;
        if (auto* rt = _rt.Get()) rt->SetSizeDelta(Vector2::Lerp(FromScale, ToScale, t));
        // The image fades in as it grows: at t = 0.25 the default size is 105 and the alpha a
        // quarter of the stored one, reaching all of it at t = 1.
        if (auto* image = _image.Get()) image->SetColor(engine::Color::Lerp(_color, clear, 1.0f - t));
        if (t >= 1.0f) break;
        co_await engine::NextFrame{};
    }
    StartCoroutine(Pulse());
}
