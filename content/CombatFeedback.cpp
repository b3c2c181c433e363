/*
 * Gives a unit's body two hidden shapes that light up for a moment on combat events.
 * AddCombatFeedback builds each through Brief and subscribes to the unit's module and health
 * events; an event calls Show, which activates the shape, and Update hides it when the countdown
 * ends.
 */
#include "content/CombatFeedback.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "units/combat/HealthUnitController.h"
#include "units/combat/ModuleController.h"
#include "units/kinds/UnitBase.h"

namespace content {

void BriefShow::Show() {
    // Restarts the countdown instead of adding to it: with 0.15 seconds, a second call 0.1 seconds
    // after the first keeps the shape up until 0.25.
    _left = Seconds;
    if (engine::GameObject* shape = Shape.Get()) shape->SetActive(true);
}

void BriefShow::Update() {
    // Idle frames end here, so the shape is switched off once, on the frame the countdown crosses
    // zero.
    if (_left <= 0.0f) return;
    _left -= engine::Time::deltaTime();
    if (_left <= 0.0f)
        if (engine::GameObject* shape = Shape.Get()) shape->SetActive(false);
}

namespace {

BriefShow* Brief(engine::GameObject& body, const char* name, engine::PrimitiveShape shape, engine::Color colour,
                 engine::Vector3 at, engine::Vector3 size, float seconds) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetParent(&body.transform(), false);
    object->transform().SetLocalPosition(at);
    object->transform().SetLocalScale(size);
    object->AddComponent<engine::MeshRenderer>(shape, colour);
    object->SetActive(false);
    // The timer sits on the body, not on the shape, so hiding the shape leaves the countdown's own
    // object active.
    auto* show = body.AddComponent<BriefShow>();
    show->Shape = object;
    show->Seconds = seconds;
    return show;
}

}  // namespace

void AddCombatFeedback(engine::GameObject& body, UnitBase& unit) {
    // The strike: a pale flat sweep at arm's reach in front of the unit.
    BriefShow* strike = Brief(body, "StrikeArc", engine::PrimitiveShape::Cylinder, engine::Color(1.0f, 1.0f, 0.9f, 0.7f),
                              engine::Vector3(0.0f, 0.9f, 0.55f), engine::Vector3(0.9f, 0.02f, 0.5f), 0.15f);
    // With no controller of this type the cast gives null and the sweep simply stays hidden.
    if (auto* slot = dynamic_cast<Modules::Core::ModuleController*>(unit.ModuleController.component())) {
        engine::Ref<BriefShow> s(strike);
        slot->FightHandAction.Subscribe(body, [s] {
            if (BriefShow* show = s.Get()) show->Show();
        });
    }
    // The hit on health: a short white-red glow round the body.
    BriefShow* flash = Brief(body, "HitFlash", engine::PrimitiveShape::Sphere, engine::Color(1.0f, 0.85f, 0.8f, 0.45f),
                             engine::Vector3(0.0f, 0.9f, 0.0f), engine::Vector3(1.3f, 1.9f, 1.3f), 0.12f);
    if (auto* health = body.GetComponent<HealthUnitController>()) {
        engine::Ref<BriefShow> f(flash);
        health->OnHealthDamage.Subscribe(body, [f](const engine::Vector3&) {
            if (BriefShow* show = f.Get()) show->Show();
        });
    }
}

}  // namespace content
