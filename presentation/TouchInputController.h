#pragma once
// The touch gesture service: the first finger on the screen, or the mouse with "Fire1", as
// press, hold and release events carrying the pointer in screen pixels, plus the pointer in
// canvas units, a drag detector that tells drags from taps, taps and double taps on scene
// objects, the point under the pointer on the plane at height 1, a pinch (or wheel) value and
// whether the pointer is over the user interface.
//
// Input changes once per frame, so the pointer is sampled once per frame: at the frame's first
// physics step, or in Update when the frame has none. Press, release and tap events therefore
// fire once per press whatever the frame rate; a hold raises EventStay on each physics step.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/math/Plane.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"

class TouchInputController : public engine::Component {
public:
    class Vector3Event : public engine::EventList<engine::Vector3> {};
    class GameObjectEvent : public engine::EventList<engine::GameObject*> {};

    // The double-tap window, in seconds of game time.
    static constexpr float DefaultTapTime = 0.25f;

    // Layers of the object ray.
    int Layers = engine::Physics::DefaultRaycastLayers;

    Vector3Event& EventBegan() { return _began; }
    Vector3Event& EventStay() { return _stay; }
    // On every release, whatever blocks the other events.
    Vector3Event& EventEnded() { return _ended; }
    // A tap on empty ground, with the point on the plane.
    Vector3Event& EventEnd() { return _end; }
    GameObjectEvent& EventEndGameObjectSingleTap() { return _endGameObjectSingleTap; }
    GameObjectEvent& EventEndGameObjectDoubleTap() { return _endGameObjectDoubleTap; }

    engine::Vector2 TouchPos() const { return _touchPos; }
    engine::Vector2 DeltaTouchPos() const { return _deltaTouchPos; }
    engine::Vector2 TouchPosOnCanvas() const { return _touchPosOnCanvas; }
    engine::Vector3 PositionHit() const { return _positionHit; }
    engine::Vector3 PositionHitGameObject() const { return _hit.point; }
    float TwoFingersMagnitude() const { return _deltaMagnitudeDiff; }
    bool PreviouslyOnGUI() const { return _previouslyOnGUI; }
    bool PreviouslyMousePresented() const { return _previouslyMousePresented; }

    bool IsEnter() const { return _isEnter; }
    void SetIsEnter(bool v) { _isEnter = v; }
    bool IsExit() const { return _isExit; }
    void SetIsExit(bool v) { _isExit = v; }
    bool IsStay() const { return _isStay; }
    void SetIsStay(bool v) { _isStay = v; }
    bool IsMobile() const { return _isMobile; }
    void SetIsMobile(bool v) { _isMobile = v; }
    bool DontWork() const { return _dontWork; }
    void SetDontWork(bool v) { _dontWork = v; }
    bool DontWorkOnGui() const { return _dontWorkOnGUI; }
    void SetDontWorkOnGui(bool v) { _dontWorkOnGUI = v; }
    // A hold counts only on frames in which the pointer moves.
    bool IsStayControlledByMoving() const { return _isStayControlledByMoving; }
    void SetIsStayControlledByMoving(bool v) { _isStayControlledByMoving = v; }
    float TapTime() const { return _tapTime; }
    void SetTapTime(float seconds) { _tapTime = seconds; }

    // While set no tap is reported; setting it clears it again 0.1 s of game time later.
    bool SpawnUnitNow() const { return _spawnUnitNow; }
    void SetSpawnUnitNow(bool v);

    // Whether a user-interface element lies under the first touch (the mouse without touches).
    bool IsPointerOverUIObject() const;

protected:
    void FixedUpdate() override;
    void Update() override;

private:
    void Sample();
    void GestureStep(bool pressed, bool released, engine::Vector2 moved);
    void TapCheck(engine::GameObject* tapped);
    void ZoomStep();
    engine::Task ClearEdgeFlags();
    engine::Task ClearSpawnUnitNow();

    float _deltaMagnitudeDiff = 0.0f;
    engine::RaycastHit _hit;
    engine::Plane _plane{engine::Vector3::up, engine::Vector3(0.0f, 1.0f, 0.0f)};
    engine::Vector3 _positionHit;
    bool _prevMoving = false;
    engine::Vector2 _prevMovingDelta;
    bool _isMobile = false;
    bool _isEnter = false;
    bool _isExit = false;
    bool _isStay = false;
    bool _dontWorkOnGUI = false;
    bool _dontWork = false;
    bool _isStayControlledByMoving = false;
    bool _spawnUnitNow = false;
    bool _previouslyBegan = false;
    // Nothing was held before the scene started: no release is owed.
    bool _previouslyEnded = true;
    bool _previouslyMousePresented = false;
    bool _previouslyOnGUI = false;
    bool _mainCondition = false;
    engine::Vector2 _touchPos;
    engine::Vector2 _deltaTouchPos;
    engine::Vector2 _touchPosOnCanvas;
    Vector3Event _end, _ended, _began, _stay;
    GameObjectEvent _endGameObjectSingleTap, _endGameObjectDoubleTap;
    float _lastTap = -1000.0f;
    float _tapTime = DefaultTapTime;

    long long _sampledFrame = -1;
    engine::TaskHandle _spawnUnitNowTask;
};
