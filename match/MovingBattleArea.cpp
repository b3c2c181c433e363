/*
 * Runs the shrinking play zone: the red circle moves and shrinks through a list of circles while
 * the white one marks the next target. Offline or on the match owner SetupCircles draws the list,
 * and online sends it; other clients take it from the owner's message. BeginFirstMove then starts
 * MoveToPosition and ChangeRadius side by side; ChangeRadius ends in OnShrinkEnded, which starts
 * WaitForNewSafeZone, which launches the next pair until the steps run out. These stages share
 * _curStep, the last finished step (-1 before the first), and _stageStart, the scheduled start of
 * the current stage.
 */
#include "match/MovingBattleArea.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "foundation/GameControllers.h"
#include "match/ArenaHooks.h"
#include "match/SpawnManager.h"
#include "network/NetworkManager.h"
#include "units/hooks/CombatHooks.h"
#include "units/kinds/UnitBase.h"
#include "units/registry/UnitsController.h"

using engine::Vector3;

namespace {

// "00": the whole seconds, rounded, at least two digits.
std::string TwoDigits(float seconds) {
    char buffer[16];
    // A countdown's last frame can fall past its end, so negative values are held at 0: 9.4 gives
    // "09", 9.5 gives "10" and -0.7 gives "00".
    std::snprintf(buffer, sizeof buffer, "%02ld", std::lround(seconds < 0.0f ? 0.0f : seconds));
    return buffer;
}

float HorizontalDistance(const Vector3& a, const Vector3& b) {
    return Vector3::Distance(Vector3(a.x, 0.0f, a.z), Vector3(b.x, 0.0f, b.z));
}

// A circle message holds n, then per circle a vector and a float (two slots), from slot 2.
constexpr int kMaxCirclesInMessage = 60;

}  // namespace

// ---------------------------------------------------------------- circle

void Circle::Start() {
    _line = gameObject().GetComponent<engine::LineRenderer>();
    if (engine::LineRenderer* line = _line.Get(); line && line->enabled()) {
        // Build writes points around the local origin, so the line follows the object's transform
        // when the circle is moved.
        line->useWorldSpace = false;
        Build();
    }
}

void Circle::Build() {
    _lastBuild = engine::Time::time();
    engine::LineRenderer* line = _line.Get();
    if (!line || Segments <= 0) return;
    // One point more than there are segments: the last falls a full turn after the first and
    // closes the ring. Four segments give 20, 110, 200, 290 and 380 degrees.
    line->SetPositionCount(Segments + 1);
    for (int j = 0; j <= Segments; ++j) {
        const float a =
            (20.0f + static_cast<float>(j) * 360.0f / static_cast<float>(Segments)) * engine::Mathf::Deg2Rad;
        line->SetPosition(j, Vector3(std::sin(a) * Radius, std::cos(a) * Radius, 0.0f));
    }
}

void Circle::ReacreateCircle(float newRadius) {
    Radius = newRadius;
    if (!_line) _line = gameObject().GetComponent<engine::LineRenderer>();
    Build();
}

// The throttled redraw for callers that change Radius every frame: within 0.01 s of the last build
// the line is left as it is, though Radius already holds the new value.
void Circle::ReacreateCircleWithTime() {
    if (engine::Time::time() - _lastBuild < 0.01f) {
        _reacreate = true;
        return;
    }
    _reacreate = false;
    if (!_line) _line = gameObject().GetComponent<engine::LineRenderer>();
    Build();
}

void RedArea::Update() {
    const Circle* circle = RedCircle.Get();
    if (!circle) return;
    transform().SetPosition(circle->transform().position());
    const Vector3 scale = transform().localScale();
    // Radius is doubled because the scale sets the full width; the height stays as it was.
    transform().SetLocalScale(Vector3(2.0f * circle->Radius, scale.y, 2.0f * circle->Radius));
}

// ---------------------------------------------------------------- zone

void MovingBattleArea::Awake() {
    SingletonNetworkBehaviour<MovingBattleArea>::Awake();
    // The provider reads the circle and step at the time of each call, so combat code sees the
    // zone as it stands mid-shrink. Without a red circle it reports no zone.
    CombatHooks::Current().RedZone.Provide(*this, [this]() -> std::optional<RedZoneState> {
        const Circle* red = RedCircle.Get();
        if (!red) return std::nullopt;
        return RedZoneState{red->transform().position(), red->Radius, _curStep, StepsToEnd};
    });
}

void MovingBattleArea::Start() { StartCoroutine(StartSequence()); }

engine::Task MovingBattleArea::StartSequence() {
    // The owner test is made each frame: a client that becomes the match owner before the
    // circles arrived computes them itself.
    for (;;) {
        // Circles that came from the owner end the wait, so that a client does not draw a second
        // list over them.
        if (_hasCircles) co_return;
        bool mayCompute = true;
        if (IsNetworkMatch()) {
            auto* manager = NetworkManager();
            mayCompute = manager->IsMatchOwner() && manager->AllPlayersIsLoaded;
        }
        if (mayCompute) {
            GameControllers* hub = GameControllers::Instance();
            const UnitsController* registry = hub ? hub->UnitsController.Get() : nullptr;
            // The circles wait for an active unit even when this client may already compute them.
            if (registry && registry->ActiveUnit()) break;
        }
        co_await engine::NextFrame{};
    }
    if (ResetupAreasOnStart) SetupCircles();
}

// Picks a random point in a sphere around addPos and snaps it to the mesh. When no mesh lies
// within the radius the result is the world origin, not addPos.
Vector3 MovingBattleArea::RandomNavmeshLocation(float radius, const Vector3& addPos) {
    const Vector3 p = engine::Random::insideUnitSphere() * radius + addPos;
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(p, hit, radius, 1)) return hit.position;
    return Vector3::zero;
}

void MovingBattleArea::SetupCircles() {
    MovingAreas.clear();
    const Vector3 c = transform().position();
    const float y = c.y;
    Vector3 s = RandomNavmeshLocation(OverallRadius - 0.5f * StartRadius, c);
    if (Circle* red = RedCircle.Get()) {
        red->transform().SetPosition(c);
        red->ReacreateCircle(1.1f * StartRadius);
    }
    const Vector3 p = RandomNavmeshLocation(OverallRadius - 0.25f * StartRadius, c);
    std::vector<const engine::GameObject*> ends;
    for (const auto& point : LastAreaPoints)
        if (point) ends.push_back(point.Get());
    Vector3 e = ends.empty() ? RandomNavmeshLocation(EndRadius, p)
                             : ends[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(ends.size())))]
                                   ->transform()
                                   .position();
    // Both ends are brought to the area's own height, as the mesh points they come from can lie
    // higher or lower.
    s.y = y;
    e.y = y;
    const float d = HorizontalDistance(s, e);
    const float l = StartRadius - 2.0f * EndRadius;
    // Pulls the start towards the end until the end circle fits inside the start circle with a
    // margin of EndRadius. With radii 100 and 10 the limit is 80: ends 120 apart move the start by
    // 40, and the end circle's far edge then lies 90 from the start's centre.
    if (d > l) s = Vector3::MoveTowards(s, e, d - l);

    Vector3 away = s - e;
    away.y = 0.0f;
    // A horizontal direction across the path, used to bend it. It is zero when start and end
    // coincide, as there is no path to be square to.
    const Vector3 side =
        away.magnitude() > 0.0f ? engine::Quaternion::AngleAxis(90.0f, Vector3::up) * away.normalized() : Vector3::zero;
    // Keeps the division below valid for StepsToEnd of 0, when the loop still makes one circle.
    const int steps = StepsToEnd > 0 ? StepsToEnd : 1;
    for (int i = 0; i <= StepsToEnd; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        const float t = Curve.Evaluate(f);
        // The sideways shift is 0 at both ends and greatest halfway, where PingPong reaches 1:
        // with radii 100 and 10 it is a quarter of 55, or 13.75 units. Progress along the path and
        // the radius follow Curve, while the shift follows the plain step fraction.
        Vector3 centre = Vector3::Lerp(s, e, t) + side * engine::Mathf::PingPong(2.0f * f, 1.0f) * 0.25f *
                                                      engine::Mathf::Lerp(StartRadius, EndRadius, 0.5f);
        centre.y = y;
        MovingAreas.push_back({centre, engine::Mathf::Lerp(StartRadius, EndRadius, t)});
    }
    _hasCircles = true;
    BeginFirstMove();
    if (IsNetworkMatch()) SendCircles();
}

// Writes the count, then position and radius per circle, the order OnNetworkPackage reads.
// StepsToEnd has to stay at 59 or below, since it makes one circle more than that and receivers
// refuse more than 60.
void MovingBattleArea::SendCircles() {
    NetworkPackage package(backend::DeliveryIntent::Reliable, Circles);
    package.SetInt(static_cast<int>(MovingAreas.size()));
    for (const MovingAreaCircle& circle : MovingAreas) package.SetVector3(circle.Position).SetFloat(circle.Radius);
    SendNetworkPackage(package);
}

// Only the current match owner may set the zone. An id of zero or below is refused even if the
// session's owner id equals it.
bool MovingBattleArea::AcceptsPackageFrom(int senderPeerId, int) const {
    auto* manager = NetworkManager();
    return manager && senderPeerId > 0 && senderPeerId == manager->NetworkSessionInfo().MatchOwnerPeerId();
}

void MovingBattleArea::OnNetworkPackage(NetworkPackage& package, int) {
    // Every kind is taken as the circles.
    const int n = package.GetInt();
    if (n <= 0 || n > kMaxCirclesInMessage) {
        engine::Log::Warning("MovingBattleArea: " + std::to_string(n) + " circles refused");
        return;
    }
    // Read into a local list first, so that a refused circle leaves the running zone and its list
    // untouched.
    std::vector<MovingAreaCircle> circles;
    for (int i = 0; i < n; ++i) {
        const Vector3 position = package.GetVector3();
        const float radius = package.GetFloat();
        if (!position.isFinite() || !std::isfinite(radius) || radius < 0.0f) {
            engine::Log::Warning("MovingBattleArea: a circle that is not a circle refused");
            return;
        }
        circles.push_back({position, radius});
    }
    // A repeated message restarts the sequence rather than running a second one beside it.
    StopZoneTasks();
    // Back to the state before the first step, so that NextIndex starts again at circle 0.
    _curStep = -1;
    MovingAreas = std::move(circles);
    if (Circle* red = RedCircle.Get()) {
        red->transform().SetPosition(transform().position());
        red->ReacreateCircle(1.5f * StartRadius);
    }
    _hasCircles = true;
    BeginFirstMove();
}

// The circle that the zone heads for next, held to 0..StepsToEnd - 1 and then to the list: with
// StepsToEnd 5, step -1 gives 0 and step 4 stays at 4. Needs a list that is not empty.
int MovingBattleArea::NextIndex() const {
    const int last = StepsToEnd - 1 < 0 ? 0 : StepsToEnd - 1;
    const int k = engine::Mathf::Clamp(_curStep + 1, 0, last);
    return engine::Mathf::Clamp(k, 0, static_cast<int>(MovingAreas.size()) - 1);
}

void MovingBattleArea::ShowNextWhiteCircle() {
    Circle* white = WhiteCircle.Get();
    if (!white || MovingAreas.empty()) return;
    const MovingAreaCircle& next = MovingAreas[static_cast<std::size_t>(NextIndex())];
    white->transform().SetPosition(next.Position);
    white->ReacreateCircle(next.Radius);
}

void MovingBattleArea::BeginFirstMove() {
    if (MovingAreas.empty()) return;
    ShowNextWhiteCircle();
    TimeToFinish = 15.0f;
    // Set before the two tasks start, as both work out their end time from it.
    _stageStart = engine::Time::time();
    const MovingAreaCircle& target = MovingAreas[static_cast<std::size_t>(NextIndex())];
    _zoneTasks.push_back(StartCoroutine(MoveToPosition(target.Position, TimeToFinish)));
    _zoneTasks.push_back(StartCoroutine(ChangeRadius(target.Radius, TimeToFinish)));
}

// Handles gather here from stage to stage, so stopping them all ends whichever stage is running.
void MovingBattleArea::StopZoneTasks() {
    for (const engine::TaskHandle& handle : _zoneTasks) StopCoroutine(handle);
    _zoneTasks.clear();
}

void MovingBattleArea::SetTextActive(const engine::Ref<engine::ui::Text>& text, bool active) {
    if (engine::ui::Text* t = text.Get()) t->gameObject().SetActive(active);
}

engine::Task MovingBattleArea::MoveToPosition(Vector3 position, float timeToMove) {
    Circle* red = RedCircle.Get();
    const Vector3 from = red ? red->transform().position() : transform().position();
    const float end = _stageStart + timeToMove;
    float last = engine::Time::time();
    // Tests the previous frame's time, which allows one more pass after the end is reached; there
    // the fraction is 1 or above and the move completes. Earlier, with 6 of 15 seconds left, it is
    // 0.6.
    while (last < end) {
        const float now = engine::Time::time();
        const float fraction = timeToMove > 0.0f ? 1.0f - (end - now) / timeToMove : 1.0f;
        if (Circle* circle = RedCircle.Get()) circle->transform().SetPosition(Vector3::Lerp(from, position, fraction));
        last = now;
        co_await engine::NextFrame{};
    }
}

engine::Task MovingBattleArea::ChangeRadius(float radius, float timeToChange) {
    // The first shrink runs without the sound and without switching the countdown texts.
    if (_curStep != -1) {
        PlayArenaSound(AreaChangeSizeSound, transform().position());
        SetTextActive(TimeBeetwenChangingSize, false);
        SetTextActive(TimeInChangingSize, true);
    }
    const Circle* red = RedCircle.Get();
    const float from = red ? red->Radius : radius;
    const float end = _stageStart + timeToChange;
    float last = engine::Time::time();
    while (last < end) {
        const float now = engine::Time::time();
        const float fraction = timeToChange > 0.0f ? 1.0f - (end - now) / timeToChange : 1.0f;
        if (Circle* circle = RedCircle.Get()) {
            circle->Radius = engine::Mathf::Lerp(from, radius, fraction);
            circle->ReacreateCircleWithTime();
        }
        if (engine::ui::Text* text = TimeInChangingSize.Get()) text->SetText(TwoDigits(end - now));
        last = now;
        co_await engine::NextFrame{};
    }
    // The next stage counts from the scheduled end, not from the frame that noticed it, so late
    // frames do not add up over the match. It must be set before OnShrinkEnded starts that stage.
    _stageStart = end;
    OnShrinkEnded();
}

void MovingBattleArea::OnShrinkEnded() {
    // Advanced first, because NextIndex below and the check for the last step both count from the
    // finished step.
    ++_curStep;
    TimeToNextStep = 15.0f;
    const Circle* red = RedCircle.Get();
    const float redRadius = red ? red->Radius : 0.0f;
    const float nextRadius =
        MovingAreas.empty() ? redRadius : MovingAreas[static_cast<std::size_t>(NextIndex())].Radius;
    // The next shrink takes 1.35 seconds per unit of radius lost: from 100 to 80 it lasts 27
    // seconds.
    TimeToFinish = (redRadius - nextRadius) * 1.35f;
    // With StepsToEnd 5 this holds once step 4 is done; no further stage is started and the red
    // circle stays where it is.
    if (_curStep + 1 >= StepsToEnd) {
        SetTextActive(TimeBeetwenChangingSize, false);
        SetTextActive(TimeInChangingSize, false);
        return;
    }
    _zoneTasks.push_back(StartCoroutine(WaitForNewSafeZone(15.0f)));
}

engine::Task MovingBattleArea::WaitForNewSafeZone(float timeToMove) {
    SetTextActive(TimeBeetwenChangingSize, true);
    SetTextActive(TimeInChangingSize, false);
    if (const auto& arrow = ArenaHooks::Current().SetMinimapArrow) arrow(true);
    ShowNextWhiteCircle();

    const float end = _stageStart + timeToMove;
    std::string shown;
    while (engine::Time::time() < end) {
        const float r = end - engine::Time::time();
        const std::string text = TwoDigits(r);
        if (engine::ui::Text* t = TimeBeetwenChangingSize.Get()) t->SetText(text);
        // Comparing with the text shown last plays the sound once per displayed second, not once
        // per frame. The last argument grows towards 1 as time runs out: with TimeToPlayTimer 5
        // and 2 seconds left it is 0.6.
        if (r <= static_cast<float>(TimeToPlayTimer) && text != shown && TimeToPlayTimer > 0)
            PlayArenaSound(TimerSound, transform().position(),
                           (static_cast<float>(TimeToPlayTimer) - r) / static_cast<float>(TimeToPlayTimer));
        shown = text;
        co_await engine::NextFrame{};
    }
    _stageStart = end;

    const Circle* white = WhiteCircle.Get();
    // The white circle on display is the target, so the zone closes on what the player was shown;
    // the list serves only when there is no white circle.
    const MovingAreaCircle target = white ? MovingAreaCircle{white->transform().position(), white->Radius}
                                          : MovingAreas[static_cast<std::size_t>(NextIndex())];
    _zoneTasks.push_back(StartCoroutine(MoveToPosition(target.Position, TimeToFinish)));
    _zoneTasks.push_back(StartCoroutine(ChangeRadius(target.Radius, TimeToFinish)));
    // True after step 0 and every second step from there, so a vehicle is requested inside the
    // coming circle as the zone starts towards it.
    if (_curStep % 2 == 0)
        if (SpawnManager* spawner = SpawnManager::Instance()) spawner->SpawnVehicle(1, target.Position, target.Radius);
}
