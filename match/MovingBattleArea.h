#pragma once
// The shrinking safe zone. The match owner (or the offline client) computes a chain of circles
// that wander from a random start towards a random end while they shrink, and sends them once;
// every client then runs the same timed sequence itself: the red circle (the danger border)
// moves and shrinks to the white circle (the next safe area), waits 15 s with a count-down and
// moves on. Units outside the red circle lose health every second (the health component reads
// the zone through the red-zone service this component fills).
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Text.h"
#include "foundation/Sound.h"
#include "network/NetworkBehaviour.h"

struct MovingAreaCircle {
    engine::Vector3 Position;
    float Radius = 0.0f;
};

// A circle drawn as a closed line loop in its object's local x/y plane.
class Circle : public engine::Component {
public:
    int Segments = 32;
    float Radius = 1.0f;

    // Sets the radius and rebuilds the points.
    void ReacreateCircle(float newRadius);
    // Rebuilds at once, unless it was rebuilt within the last 0.01 s of game time.
    void ReacreateCircleWithTime();
    engine::LineRenderer* Line() const { return _line.Get(); }

protected:
    void Start() override;

private:
    void Build();

    engine::Ref<engine::LineRenderer> _line;
    bool _reacreate = false;
    float _lastBuild = -std::numeric_limits<float>::infinity();
};

// Stretches the red-zone mesh over the red circle.
class RedArea : public engine::Component {
public:
    engine::Ref<Circle> RedCircle;

protected:
    void Update() override;
};

class ChangeCircle : public engine::Component {};

class MovingBattleArea : public GameSparks::Network::Core::SingletonNetworkBehaviour<MovingBattleArea> {
public:
    // Message kind of the circles: int n, then n times position and radius.
    enum Message : int { Circles = 0 };

    float OverallRadius = 50.0f;
    float StartRadius = 50.0f;
    float EndRadius = 5.0f;
    float TimeToNextStep = 30.0f;
    int StepsToEnd = 6;
    bool ResetupAreasOnStart = true;
    bool SetupByRotation = true;
    engine::Ref<Circle> WhiteCircle;
    engine::Ref<Circle> RedCircle;
    engine::Ref<engine::ui::Text> TimeBeetwenChangingSize;
    engine::Ref<engine::ui::Text> TimeInChangingSize;
    std::vector<engine::Ref<engine::GameObject>> LastAreaPoints;
    int TimeToPlayTimer = 5;
    std::shared_ptr<const Sound> TimerSound;
    std::shared_ptr<const Sound> AreaChangeSizeSound;
    std::vector<MovingAreaCircle> MovingAreas;
    float TimeToFinish = 0.0f;
    // Step fraction (0..1) to shrink fraction (0..1).
    engine::AnimationCurve Curve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);

    // -1 during the first move, then 0 .. StepsToEnd - 1.
    int CurStep() const { return _curStep; }
    // Whether this client has its circles (computed or received).
    bool HasCircles() const { return _hasCircles; }

    // Computes the chain, shows the first white circle, starts the first move and, online,
    // sends the circles.
    void SetupCircles();
    // A random point within `radius` of `addPos` moved onto the navigation mesh (area 1)
    // within `radius`; the world origin when there is none.
    static engine::Vector3 RandomNavmeshLocation(float radius, const engine::Vector3& addPos);

    engine::Task MoveToPosition(engine::Vector3 position, float timeToMove);
    engine::Task ChangeRadius(float radius, float timeToChange);
    engine::Task WaitForNewSafeZone(float timeToMove);

    void OnNetworkPackage(NetworkPackage& package, int index) override;
    // Circles come from the match owner only.
    bool AcceptsPackageFrom(int senderPeerId, int packageIndex) const override;
    bool DisableVar() const { return true; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Task StartSequence();
    // Shows the next white circle and starts the 15 s first move.
    void BeginFirstMove();
    // Moves the white circle to the next circle of the chain.
    void ShowNextWhiteCircle();
    int NextIndex() const;
    void StopZoneTasks();
    void OnShrinkEnded();
    void SendCircles();
    static void SetTextActive(const engine::Ref<engine::ui::Text>& text, bool active);

    int _curStep = -1;
    bool _hasCircles = false;
    // When the current move, wait or shrink began by the schedule: each stage starts where the
    // previous one was due to end, so frame steps do not add up over the match.
    float _stageStart = 0.0f;
    std::vector<engine::TaskHandle> _zoneTasks;
};
