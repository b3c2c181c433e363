/*
 * Flies a rocket off its breaking prop. Flight is a timed script that sets only the target, the
 * spring speed and the effects, while Update does the moving each frame once _fly is set. Lifetime
 * then removes the rocket, which no longer goes away with the prop.
 */
#include "match/destruction/RocketAction.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Spring.h"
#include "engine/render/ParticleSystem.h"

using engine::Vector3;

namespace {
void Show(const engine::Ref<engine::ParticleSystem>& effect, bool shown) {
    if (engine::ParticleSystem* p = effect.Get()) p->gameObject().SetActive(shown);
}
}  // namespace

bool RocketAction::DoAction() {
    // Off the prop, which goes away with its debris.
    transform().SetParent(nullptr, true);
    StartCoroutine(Flight());
    return true;
}

void RocketAction::Update() {
    if (!_fly) return;
    const float dt = engine::Time::deltaTime();
    // The stiffness is itself sprung from 0.2 towards 2, so the climb starts slowly and gathers
    // pace.
    if (_gainSpeed) Speed = engine::Spring::Step(Speed, 2.0f, _speedVel, 2.0f, dt);
    transform().SetPosition(engine::Spring::Step(transform().position(), _dst, _vel, Speed, dt));
}

engine::Task RocketAction::Flight() {
    co_await engine::WaitForSeconds(0.1f);
    Show(Particles, true);
    _dst = transform().position() - Vector3::up * 0.7f;
    _fly = true;
    Speed = 20.0f;
    co_await engine::WaitForSeconds(1.0f);
    // Measured from the dipped position; at 0.2 the rocket barely rises until _gainSpeed is set.
    _dst = transform().position() + Vector3::up * 30.0f;
    Speed = 0.2f;
    Show(OnStart, true);
    co_await engine::WaitForSeconds(1.5f);
    Show(OnStart, false);
    _gainSpeed = true;
    Show(SmokeCircle, true);
    StartCoroutine(Lifetime());
}

engine::Task RocketAction::Lifetime() {
    co_await engine::WaitForSeconds(3.0f);
    engine::Object::Destroy(&gameObject());
}
