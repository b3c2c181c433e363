/*
 * Lets a saucer fly off in place of its prop's break. DoAction starts a chain of coroutines,
 * LiftOff and then Vanish, that change targets and flags, and Update springs position, rotation
 * and the picked object towards them. Start must have run first, since it sets the first target
 * and finds the spin component.
 */
#include "match/destruction/UFOAction.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Spring.h"
#include "units/visual/ConstantMotion.h"

using engine::Vector3;

void UFOAction::Start() {
    _destination = transform().position() + Vector3::up * 2.0f;
    _constantMotion = GetComponent<ConstantMotion>();
}

void UFOAction::Update() {
    if (!_startMove) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    // Keeps the present heading and levels the rest: angles (20, 90, 5) aim for (0, 90, 0).
    _rotation = engine::Quaternion::Euler(0.0f, t.eulerAngles().y, 0.0f);
    t.SetPosition(engine::Spring::Step(t.position(), _destination, _vel, _speed, dt));
    t.SetRotation(engine::Spring::Step(t.rotation(), _rotation, _velRotation, _speedRotation, dt));
    if (!_pickingObject) return;
    if (engine::GameObject* picked = _pickedObject.Get()) {
        engine::Transform& p = picked->transform();
        p.SetLocalScale(engine::Spring::Step(p.localScale(), Vector3::zero, _velScale, _speed, dt));
        p.SetPosition(engine::Spring::Step(p.position(), t.position(), _velP, _speed, dt));
    }
}

bool UFOAction::DoAction() {
    if (ConstantMotion* spin = _constantMotion.Get()) spin->SetEnabled(true);
    StartCoroutine(LiftOff());
    // Keeps DestructParent from swapping in debris and hiding the model.
    return false;
}

engine::Task UFOAction::LiftOff() {
    _startMove = true;
    co_await engine::WaitForSeconds(2.5f);
    if (engine::GameObject* light = UfoLight.Get()) light->SetActive(true);
    co_await engine::WaitForSeconds(1.0f);
    engine::GameObject* target = PickUpObjects.empty() ? nullptr : PickUpObjects.front().Get();
    if (target) {
        const Vector3 at = target->transform().position();
        // Keeping its own height, the saucer slides sideways until it is over the object.
        _destination = Vector3(at.x, transform().position().y, at.z);
        co_await engine::WaitForSeconds(2.0f);
        // Fetched again because the object may have gone during the wait.
        if (engine::GameObject* still = PickUpObjects.front().Get()) {
            _pickedObject = still;
            _pickingObject = true;
        }
        co_await engine::WaitForSeconds(2.0f);
    }
    if (engine::GameObject* picked = _pickedObject.Get()) engine::Object::Destroy(picked);
    StartCoroutine(Vanish());
}

engine::Task UFOAction::Vanish() {
    const Vector3 scale = transform().localScale();
    float t = 0.0f;
    for (;;) {
        t += engine::Time::deltaTime();
        const float xz = ScaleCurveXY.Evaluate(t);
        // Scales from the size saved at the start, so the curve factors do not compound from frame
        // to frame.
        transform().SetLocalScale(Vector3(scale.x * xz, scale.y * ScaleCurveZ.Evaluate(t), scale.z * xz));
        if (t >= 0.4f) {
            // Set anew each frame from the current position, so the target stays 20 ahead and the
            // saucer does not slow down near it.
            _destination = transform().position() + Vector3::up * 20.0f;
            _speed = 6.0f;
        }
        if (t >= 1.0f) {
            // The delay leaves Update two more seconds to carry it towards the last target.
            engine::Object::Destroy(&gameObject(), 2.0f);
            co_return;
        }
        co_await engine::NextFrame();
    }
}
