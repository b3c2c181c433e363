/*
 * Each fixed step, the two distance components measure how far away the player's unit is through
 * one shared helper, and flip an on/off state when the answer changes. The third component reacts
 * to visibility callbacks instead: Start finds the motion and stops it, and the callbacks then
 * switch it.
 */
#include "presentation/visual/DistanceCulling.h"

#include <optional>

#include "engine/core/Transform.h"
#include "foundation/GameControllers.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

namespace {

// Distance from the player's unit to a point; nothing without the hub, registry or unit.
std::optional<float> DistanceFromPlayer(const engine::Vector3& point) {
    GameControllers* hub = GameControllers::Instance();
    UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
    UnitBase* unit = registry ? registry->ActiveUnit() : nullptr;
    if (!unit) return std::nullopt;
    return engine::Vector3::Distance(unit->transform().position(), point);
}

}  // namespace

void EnableGameObjectByDistance::FixedUpdate() {
    engine::GameObject* obj = Obj.Get();
    if (!obj) return;
    const std::optional<float> d = DistanceFromPlayer(obj->transform().position());
    if (!d) return;
    // The comparison is strict: with AdditiveRange 5 the limit is 15 units, and at exactly 15 the
    // object goes inactive.
    const bool near = *d < AdditiveRange + BaseRange;
    // The setter runs only on a change, not on every fixed step.
    if (obj->activeSelf() != near) obj->SetActive(near);
}

void EnableRendererByDistance::Start() { _renderer = GetComponent<engine::MeshRenderer>(); }

void EnableRendererByDistance::FixedUpdate() {
    engine::MeshRenderer* renderer = _renderer.Get();
    if (!renderer) return;
    const std::optional<float> d = DistanceFromPlayer(transform().position());
    if (!d) return;
    const bool near = *d < Range;
    if (renderer->enabled() != near) renderer->SetEnabled(near);
}

void VisibleRenderer::Start() {
    _constantMotion = GetComponent<engine::ConstantMotion>();
    // The object's own component goes before one on a parent.
    if (!_constantMotion) _constantMotion = gameObject().GetComponentInParent<engine::ConstantMotion>(true);
    // Motion starts out stopped; the first OnBecameVisible sets it going.
    if (engine::ConstantMotion* motion = _constantMotion.Get()) motion->SetEnabled(false);
}

void VisibleRenderer::OnBecameVisible() {
    if (engine::ConstantMotion* motion = _constantMotion.Get()) motion->SetEnabled(true);
}

void VisibleRenderer::OnBecameInvisible() {
    if (engine::ConstantMotion* motion = _constantMotion.Get()) motion->SetEnabled(false);
}
