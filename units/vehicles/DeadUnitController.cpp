/*
 * Plays out the crash of a destroyed vehicle as a chain of steps. Awake subscribes to the health
 * controller's death event, which detaches the wreck and starts the fall along a randomly drawn
 * curve. The end of the fall triggers the landing, and that starts the hiding task, which finally
 * destroys the wreck. The wreck is looked up again at each step, since it may vanish while a task
 * is waiting.
 */
#include "units/vehicles/DeadUnitController.h"

#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/math/Spline.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "units/combat/HealthUnitController.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/UnitRoot.h"
#include "units/visual/ConstantMotion.h"

using engine::Vector3;

// Only x and z of the drawn points are used; heights are fixed. From a height of 20, P0 to P3 lie
// at 15, 20, 0.92 and -2.08, the outer two merely bending the path between P1 and P2.
DeadUnitController::FallCurve DeadUnitController::CurveFrom(const Vector3& position, const Vector3& a, const Vector3& b,
                                                            const Vector3& c) {
    return FallCurve{Vector3(b.x, position.y - 5.0f, b.z), position, Vector3(a.x, LandingHeight, a.z),
                     Vector3(c.x, EndHeight, c.z)};
}

// An estimate used to pace the fall: segments of 5, 20 and 3 give (20 + 5 + 20 + 3) / 2 = 24, so a
// speed of 6 takes about 4 seconds.
float DeadUnitController::FallCurve::Length() const {
    return (Vector3::Distance(P1, P2) + Vector3::Distance(P0, P1) + Vector3::Distance(P2, P1) +
            Vector3::Distance(P3, P2)) /
           2.0f;
}

Vector3 DeadUnitController::FallCurve::At(float t) const { return engine::Spline::CatmullRom(P0, P1, P2, P3, t); }

void DeadUnitController::Awake() {
    if (!Wreck) Wreck = &gameObject();
    // The search starts at the unit's root, so it must happen while this object is still attached
    // there.
    if (!_healthUnitController)
        _healthUnitController = UnitRootOf(transform()).gameObject().GetComponentInChildren<HealthUnitController>(true);
    if (HealthUnitController* health = _healthUnitController.Get())
        health->OnUnitDestroyed.AddListener(*this, [this] { OnUnitDestroyed(); });
}

void DeadUnitController::OnUnitDestroyed() {
    engine::GameObject* wreck = Wreck.Get();
    // The flag is never cleared, so a repeated death event cannot start a second fall.
    if (!wreck || _falling) return;
    // The wreck outlives the unit's root object, which the death destroys.
    wreck->transform().SetParent(nullptr, true);
    const Vector3 position = wreck->transform().position();
    const Vector3 a = position + engine::Random::insideUnitSphere() * _fallRadius;
    const Vector3 b = position + engine::Random::insideUnitSphere() * _fallRadius;
    const Vector3 c = position + engine::Random::insideUnitSphere() * _fallRadius;
    _falling = true;
    StartCoroutine(Fall(CurveFrom(position, a, b, c)));
}

engine::Task DeadUnitController::Fall(FallCurve curve) {
    if (ConstantMotion* spinner = _rotationController.Get()) spinner->SetEnabled(true);
    if (engine::ParticleSystem* particles = _particlesOnStartFall.Get()) particles->Play();
    for (const auto& blade : _blades)
        if (ConstantMotion* b = blade.Get()) b->RotationSpeed = b->RotationSpeed / 5.0f;
    const float length = curve.Length();
    float t = 0.0f;
    while (t < 1.0f) {
        // A curve of no length finishes at once instead of dividing by zero.
        t = length > 0.0f ? t + engine::Time::deltaTime() * _moveSpeed / length : 1.0f;
        // Capping at 1 puts the last step exactly on P2, however long the frame was.
        if (engine::GameObject* wreck = Wreck.Get()) wreck->transform().SetPosition(curve.At(t < 1.0f ? t : 1.0f));
        co_await engine::NextFrame();
    }
    Land();
}

void DeadUnitController::Land() {
    _landed = true;
    engine::GameObject* wreck = Wreck.Get();
    const Vector3 here = wreck ? wreck->transform().position() : transform().position();
    if (ConstantMotion* spinner = _rotationController.Get()) spinner->SetEnabled(false);
    if (engine::ParticleSystem* particles = _particlesOnEndFall.Get()) particles->Play();
    if (auto& playDestroy = CombatHooks::Current().PlayDestroy) playDestroy(here);
    for (const auto& blade : _blades) {
        ConstantMotion* b = blade.Get();
        if (!b) continue;
        // The blade's own motion stops before physics takes over, or both would drive the same
        // object.
        b->SetEnabled(false);
        engine::GameObject& part = b->gameObject();
        auto* body = part.AddComponent<engine::Rigidbody>();
        part.AddComponent<engine::BoxCollider>();
        // The blast centre is drawn anew for each blade, within 1 of the wreck, so they scatter
        // differently.
        body->AddExplosionForce(250.0f, here + engine::Random::insideUnitSphere(), 10.0f);
    }
    StartCoroutine(Hide());
}

engine::Task DeadUnitController::Hide() {
    if (engine::Collider* collider = Collider.Get()) collider->SetEnabled(true);
    co_await engine::WaitForSeconds(_waitBeforeHide);
    if (engine::Collider* collider = Collider.Get()) collider->SetEnabled(false);
    if (engine::ParticleSystem* particles = _particlesOnStartFall.Get()) particles->Stop(true);
    float h = 1.0f;
    // The wreck sinks by about 1, from 0.92 to roughly -0.08; at a speed of 0.5 that takes 2
    // seconds. A speed of zero or less skips the sinking and removes it straight away.
    while (h > 0.0f && _hideSpeed > 0.0f) {
        const float step = engine::Time::deltaTime() * _hideSpeed;
        h -= step;
        if (engine::GameObject* wreck = Wreck.Get())
            wreck->transform().SetPosition(wreck->transform().position() - Vector3(0.0f, step, 0.0f));
        co_await engine::NextFrame();
    }
    if (engine::GameObject* wreck = Wreck.Get()) engine::Object::Destroy(wreck);
}
