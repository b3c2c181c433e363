#pragma once
// A UFO prop: when hit it does not break; it spins, lifts off, beams up an object below it and
// vanishes upwards.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "match/destruction/IDestructWithAction.h"

class ConstantMotion;

class UFOAction : public engine::Component, public IDestructWithAction {
public:
    // The abduction beam, shown during the action.
    engine::Ref<engine::GameObject> UfoLight;
    // Objects to abduct; only the first is used. Plain props only: every client removes it
    // on its own.
    std::vector<engine::Ref<engine::GameObject>> PickUpObjects;
    // Scale factors over the vanish time: of x and z, and of y.
    engine::AnimationCurve ScaleCurveXY;
    engine::AnimationCurve ScaleCurveZ;

    bool DoAction() override;

    bool IsMoving() const { return _startMove; }
    bool IsPicking() const { return _pickingObject; }
    engine::Vector3 Destination() const { return _destination; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Task LiftOff();
    engine::Task Vanish();

    engine::Ref<ConstantMotion> _constantMotion;
    engine::Vector3 _destination;
    engine::Vector3 _vel;
    float _speed = 2.0f;
    engine::Quaternion _rotation = engine::Quaternion::identity;
    engine::Vector4 _velRotation;
    float _speedRotation = 2.0f;
    bool _startMove = false;
    bool _pickingObject = false;
    engine::Ref<engine::GameObject> _pickedObject;
    engine::Vector3 _velScale;
    engine::Vector3 _velP;
};
