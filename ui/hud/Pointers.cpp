/*
 * Turns arrows and places an icon for things in the world, and tests whether a point is on screen.
 * The loot arrow splits its work: a coroutine picks the target and angle about twice a second,
 * while Update eases the transform towards that angle. The zone arrow and the edge icon are worked
 * out anew per frame. The icon follows the object SetObject last stored, and pressing it moves the
 * camera rig to the same object. The dial is driven by activation and switches its own object off
 * when done.
 */
#include "ui/hud/Pointers.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/GameControllers.h"
#include "match/LootManager.h"
#include "match/MovingBattleArea.h"
#include "presentation/LevelCameraController.h"
#include "ui/hud/HudArrow.h"
#include "ui/hud/HudUnit.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

void SetActiveIfChanged(engine::GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------- ShowWhereLoot

void ShowWhereLoot::Update() {
    LootManager* loot = LootManager::Instance();
    if (loot && !loot->Units().empty()) {
        // Blends rotations, not angles: HudArrowAngle runs from -225 to 135 and jumps by 360
        // between those ends, where the rotation is the same. A frame of 0.02 s covers 4 percent
        // of the turn left.
        transform().SetLocalRotation(Quaternion::Slerp(transform().localRotation(),
                                                       Quaternion::AngleAxis(_angle, Vector3::forward),
                                                       engine::Time::deltaTime() * 2.0f));
        // The flag stays set through the 0.5 s wait, so searches follow one another instead of
        // starting on each frame.
        if (!_checkLoot) StartCoroutine(CheckLoot());
    } else {
        SetActiveIfChanged(Arrow.Get(), false);
    }
}

engine::Task ShowWhereLoot::CheckLoot() {
    _checkLoot = true;
    GetClosetsLoot();
    co_await engine::WaitForSeconds{0.5f};
    _checkLoot = false;
}

void ShowWhereLoot::GetClosetsLoot() {
    UnitBase* unit = HudActiveUnit();
    LootManager* loot = LootManager::Instance();
    if (!unit || !loot || loot->Units().empty()) return;
    const Vector3 p = unit->transform().position();
    const LootManager::LootList nearest = loot->SortedByDistance(LootBase::PickUpType2::Unit, p);
    if (nearest.empty() || !nearest.front()) return;
    const Vector3 target = nearest.front()->transform().position();
    _angle = HudArrowAngle(p, target);
    const float d = Vector3::Distance(p, target);
    // With the default range the arrow shows between 1.5 and 15 units, height included, although
    // the angle ignores height.
    SetActiveIfChanged(Arrow.Get(), ShowRange.y < d && d < ShowRange.x);
}

// ---------------------------------------------------------------- ShowWhereWhiteArea

void ShowWhereWhiteArea::Start() { _rt = &engine::ui::RequireRectTransform(gameObject()); }

void ShowWhereWhiteArea::Update() {
    MovingBattleArea* zone = MovingBattleArea::Instance();
    UnitBase* unit = HudActiveUnit();
    Circle* white = zone ? zone->WhiteCircle.Get() : nullptr;
    if (!white || !unit) return;
    const Vector3 p = unit->transform().position();
    const Vector3 centre = white->transform().position();
    if (auto* rt = _rt.Get()) rt->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, HudArrowAngle(p, centre)));
    // Unlike the minimap's arrow, this one has no margin past the radius.
    SetActiveIfChanged(Arrow.Get(), Vector3::Distance(p, centre) > white->Radius);
}

// ---------------------------------------------------------------- UnitIndicatorPlacer

void UnitIndicatorPlacer::Start() {
    iconRect = &engine::ui::RequireRectTransform(gameObject());
    if (auto* c = canvas.Get()) canvasRect = &c->rectTransform();
    // Expects the indicator as the first child and the sprite's image on that child's own first
    // child. Without them the object is still tracked, but there is no sprite to change.
    if (transform().childCount() > 0) {
        engine::Transform& first = *transform().GetChild(0);
        if (first.childCount() > 0)
            unitImageComponent = first.GetChild(0)->gameObject().GetComponent<engine::ui::Image>();
    }
}

engine::GameObject* UnitIndicatorPlacer::Indicator() const {
    return transform().childCount() > 0 ? &transform().GetChild(0)->gameObject() : nullptr;
}

void UnitIndicatorPlacer::SetObject(ObjectType type, engine::GameObject* obj) {
    // Stored before the image check, so the target is followed even without an image. Types other
    // than the two below leave the sprite as it was.
    _unit = obj;
    engine::ui::Image* image = unitImageComponent.Get();
    if (!image) return;
    if (type == ObjectType::TankUnit) image->SetSprite(tankUnit);
    if (type == ObjectType::FlyUnit) image->SetSprite(flyUnit);
}

void UnitIndicatorPlacer::PlaceIconOnScreen() {
    engine::GameObject* indicator = Indicator();
    engine::GameObject* target = _unit.Get();
    if (!target) {
        SetActiveIfChanged(indicator, false);
        return;
    }
    engine::Camera* camera = cam.Get();
    engine::ui::RectTransform* icon = iconRect.Get();
    engine::ui::RectTransform* area = canvasRect.Get();
    engine::ui::Canvas* c = canvas.Get();
    if (!camera || !icon || !area || !c) return;
    // Screen pixels divided by the canvas scale give canvas units: 1920 pixels at a scale of 1.5
    // are 1280.
    const float scale = c->scaleFactor() > 0.0f ? c->scaleFactor() : 1.0f;
    const Vector3 screen = camera->WorldToScreenPoint(target->transform().position());
    const Vector2 p(screen.x / scale, screen.y / scale);
    const engine::Rect own = icon->rect();
    const engine::Rect full = area->rect();
    const float halfW = own.width / 2.0f, halfH = own.height / 2.0f;
    // For an icon 100 wide on a canvas 1280 wide, the indicator shows below 50 or above 1230,
    // while the clamp below holds x between 132.6 and 1230.
    const bool atEdge =
        p.x < halfW || p.x > full.width - halfW || p.y < halfH + 142.0f || p.y > full.height - halfH - 70.0f;
    SetActiveIfChanged(indicator, atEdge);
    icon->SetAnchoredPosition(Vector2(engine::Mathf::Clamp(p.x, halfW + 82.6f, full.width - halfW),
                                      engine::Mathf::Clamp(p.y, halfH + 142.0f, full.height - halfH - 70.0f)));
}

void UnitIndicatorPlacer::MoveCameraToTarget() {
    engine::Camera* camera = cam.Get();
    engine::GameObject* target = _unit.Get();
    LevelCameraController* rig = LevelCameraController::Instance();
    if (!camera || !target || !rig) return;
    engine::Transform& camTransform = camera->transform();
    // Going to screen space and back with the same depth yields the target's own world position.
    const Vector3 w = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(target->transform().position()));
    engine::Transform* parent = camTransform.parent();
    // Rotates into the parent's axes without its position, which the difference below cancels.
    // With the target at (12, 5) and the camera at (10, 9), the camera moves by +2 and -4 and
    // keeps its local z.
    const Vector3 localW = parent ? parent->InverseTransformDirection(w) : w;
    const Vector3 localCam =
        parent ? parent->InverseTransformDirection(camTransform.position()) : camTransform.position();
    Vector3 moved = camTransform.localPosition();
    moved.x += localW.x - localCam.x;
    moved.y += localW.y - localCam.y;
    rig->SetLocalPosition(moved);
}

// ---------------------------------------------------------------- UnitClock

void UnitClock::OnEnable() { StartCoroutine(Clock(1.0f)); }

engine::Task UnitClock::Clock(float seconds) {
    gameObject().SetActive(true);
    float t = 0.0f;
    while (true) {
        t += engine::Time::deltaTime() / seconds;
        if (auto* mask = greenMask.Get()) mask->SetFillAmount(t);
        if (auto* hand = arrow.Get()) {
            // Keeps the hand's x and y angles and replaces z alone: t = 0.25 gives -90 degrees, a
            // quarter of the dial.
            const Vector3 e = hand->transform().eulerAngles();
            hand->transform().SetRotation(Quaternion::Euler(e.x, e.y, -360.0f * t));
        }
        if (t >= 1.0f) break;
        co_await engine::NextFrame{};
    }
    gameObject().SetActive(false);
}

// ---------------------------------------------------------------- CheckVisibility

bool CheckVisibility::InView(const Vector3& pos) {
    engine::Camera* camera = engine::Camera::main();
    // PosOnScreen keeps its last value in this case.
    if (!camera) return inView = false;
    const Vector3 s = camera->WorldToScreenPoint(pos);
    PosOnScreen = Vector2(s.x, s.y);
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // A value above 0 replaces BordersSpace and is a fraction: 0.1 of a screen 1920 wide is 192
    // pixels. The margin widens the screen, so with 200 an x of 2100 still counts as in view.
    const float mx = BordersByScreenPercent > 0.0f ? BordersByScreenPercent * w : BordersSpace;
    const float my = BordersByScreenPercent > 0.0f ? BordersByScreenPercent * h : BordersSpace;
    inView = -mx < s.x && s.x < w + mx && -my < s.y && s.y < h + my;
    return inView;
}
