#pragma once
// The HUD's minimap: the map image scrolls so the player stays at its centre, the current
// zone (red ring over the red-zone image) and the next safe zone (white ring) are drawn as
// rings, vehicle loot as icons, and two arrows point to the safe zone and the nearest vehicle
// loot. MovingAreaUI draws the two rings on the fixed large map; MovingAreaRedImageFlow is a
// pulsing zone-warning image.
//
// World to map: a world point p lies at ((p.x - W.x) / L.x * S.x, (p.z - W.z) / L.z * S.y)
// from the image centre, W being the world map plane's position, L its local scale (the world
// extent the image covers) and S the image's size in canvas units.
#include <vector>

#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "foundation/Singleton.h"

namespace engine::ui {
class Image;
class RectTransform;
class VectorLine;
}  // namespace engine::ui
class Circle;
class UnitsController;

// Where a world point and a world radius fall on a map image.
struct MapProjection {
    engine::Vector2 Size;         // S
    engine::Vector3 WorldCenter;  // W
    engine::Vector3 WorldExtent;  // L
    engine::Vector2 Offset(const engine::Vector3& p) const;
    float Radius(float worldRadius) const;
    bool Valid() const { return WorldExtent.x != 0.0f && WorldExtent.z != 0.0f; }
};

class MiniMap : public Extentions::Patterns::Singleton<MiniMap> {
public:
    static constexpr int kLinePoints = 64;

    engine::Ref<UnitsController> Controller;
    engine::Ref<engine::ui::RectTransform> Map;
    engine::Ref<engine::GameObject> WorldMap;  // the world map plane
    engine::Ref<Circle> circle;
    engine::Ref<Circle> whiteCircle;
    engine::Ref<engine::ui::RectTransform> redZone;
    engine::Ref<engine::ui::VectorLine> RedZoneOutLine;
    engine::Ref<engine::ui::VectorLine> WhiteZoneLine;
    engine::Ref<engine::GameObject> Player;  // the last known player body
    float redZoneSize = 36.79f;
    engine::Ref<engine::ui::RectTransform> LootPivot;
    engine::Ref<engine::ui::RectTransform> CenterPivot;
    // One icon per vehicle loot; loot beyond the icons is not shown.
    std::vector<engine::Ref<engine::ui::RectTransform>> flyLoots;
    // Set by the safe zone once its next circle is known.
    bool showArrow = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool Projection(MapProjection& out) const;
};

class MovingAreaUI : public engine::Component {
public:
    float redZoneSize = 36.79f;
    float CircleSizeCoef = 1.5f;
    engine::Ref<Circle> circle;
    engine::Ref<Circle> whiteCircle;
    engine::Ref<engine::ui::RectTransform> redZone;
    engine::Ref<engine::ui::VectorLine> RedZoneOutLine;
    engine::Ref<engine::ui::VectorLine> WhiteZoneLine;
    engine::Ref<engine::ui::RectTransform> Map;
    engine::Ref<engine::GameObject> WorldMap;  // the world map plane

protected:
    void Start() override;
    void Update() override;
};

class MovingAreaRedImageFlow : public engine::Component {
public:
    engine::Vector2 FromScale{100.0f, 100.0f};
    engine::Vector2 ToScale{120.0f, 120.0f};
    float TimeFromTo = 1.0f;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task Pulse();

    engine::Ref<engine::ui::Image> _image;
    engine::Ref<engine::ui::RectTransform> _rt;
    engine::Color _color;
    bool _started = false;
};
