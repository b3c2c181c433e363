#pragma once
// HUD components that point the player to things in the world: an arrow to the nearest
// vehicle loot within a band of distances, an arrow to the next safe zone while the player is
// outside it, an edge indicator that keeps a vehicle's icon inside the screen, a one-second
// countdown dial, and an on-screen test with a margin. Arrows turn by HudArrowAngle.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "units/kinds/UnitTypes.h"

namespace engine {
class Camera;
}
namespace engine::ui {
class Canvas;
class Image;
class RectTransform;
}  // namespace engine::ui

class ShowWhereLoot : public engine::Component {
public:
    engine::Ref<engine::GameObject> Arrow;
    // x the outer and y the inner distance of the band the arrow shows in.
    engine::Vector2 ShowRange{15.0f, 1.5f};

    engine::Task CheckLoot();
    void GetClosetsLoot();
    float Angle() const { return _angle; }

protected:
    void Update() override;

private:
    float _angle = 0.0f;
    bool _checkLoot = false;
};

class ShowWhereWhiteArea : public engine::Component {
public:
    engine::Ref<engine::GameObject> Arrow;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::RectTransform> _rt;
};

class UnitIndicatorPlacer : public engine::Component, public engine::ui::IPointerDownHandler {
public:
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::ui::Canvas> canvas;
    std::shared_ptr<engine::Sprite> flyUnit;
    std::shared_ptr<engine::Sprite> tankUnit;

    engine::GameObject* unit() const { return _unit.Get(); }
    bool IsEmpty() const { return !_unit; }
    void SetObject(ObjectType type, engine::GameObject* obj);
    void Disable() { _unit = nullptr; }
    void PlaceIconOnScreen();
    void MoveCameraToTarget();
    void OnPointerDown(engine::ui::PointerEventData&) override { MoveCameraToTarget(); }

protected:
    void Start() override;
    void Update() override { PlaceIconOnScreen(); }

private:
    engine::GameObject* Indicator() const;

    engine::Ref<engine::GameObject> _unit;
    engine::Ref<engine::ui::RectTransform> iconRect;
    engine::Ref<engine::ui::RectTransform> canvasRect;
    engine::Ref<engine::ui::Image> unitImageComponent;
};

class UnitClock : public engine::Component {
public:
    engine::Ref<engine::ui::Image> greenMask;
    engine::Ref<engine::GameObject> arrow;

protected:
    void Awake() override { gameObject().SetActive(false); }
    void OnEnable() override;

private:
    engine::Task Clock(float seconds);
};

class CheckVisibility : public engine::Component {
public:
    bool inView = false;
    engine::Vector2 PosOnScreen;
    float BordersSpace = 200.0f;
    float BordersByScreenPercent = 0.0f;

    bool InView(const engine::Vector3& pos);
};
