/*
 * Plays a drop's fall as a coroutine started from one of two places. Start picks the ground point
 * where DrawsItsOwn holds and sends it; elsewhere the message reaches CustomInitialize, and both
 * go on to BeginFall. During the fall, SwayStep sets a target offset from time to time and Fall
 * eases towards it, so clients share targets rather than positions.
 */
#include "match/LootFall.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/navigation/NavMesh.h"
#include "network/NetworkManager.h"

using engine::Vector3;

// Online without a manager counts as not drawing, so such a client picks no point of its own.
bool LootFall::DrawsItsOwn() const {
    if (!IsNetworkMatch()) return true;
    auto* manager = NetworkManager();
    return manager && manager->IsMatchOwner();
}

void LootFall::Start() {
    if (!DrawsItsOwn()) return;  // waits for the owner's ground point
    Vector3 p = transform().position();
    if (_randomizeZX) {
        p.z += engine::Random::Range(-RandomRange, RandomRange);
        p.x += engine::Random::Range(-RandomRange, RandomRange);
    }
    engine::NavMeshHit hit;
    // Searches 20 around a spot 20 below the start, so the ground is looked for beneath the drop.
    // From a height of 20 the search is centred on 0. With no ground found, the shifted start
    // itself is the end.
    EndPoint = engine::NavMesh::SamplePosition(p - Vector3(0.0f, 20.0f, 0.0f), hit, 20.0f, 1) ? hit.position : p;
    BeginFall();
    if (IsNetworkMatch()) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, EndPointSet);
        package.SetVector3(EndPoint);
        SendNetworkPackage(package);
    }
}

void LootFall::CustomInitialize(const Vector3& endPoint) {
    // Stored even when a fall is running. Fall reads EndPoint each frame, so a second call moves
    // the target without starting a second fall.
    EndPoint = endPoint;
    BeginFall();
}

void LootFall::BeginFall() {
    if (_falling || _landed) return;
    // The object's own scale must be saved before the start scale overwrites it, as Fall shrinks
    // back to it.
    _scaleReference = transform().localScale();
    transform().SetLocalScale(_scaleOnStart);
    StartCoroutine(Fall());
}

engine::Task LootFall::Fall() {
    _falling = true;
    OnStartFall.Invoke();
    const Vector3 from = transform().position();
    const Vector3 fromScale = transform().localScale();
    float t = 0.0f;
    while (t < 1.0f) {
        co_await engine::NextFrame{};
        const float dt = engine::Time::deltaTime();
        // A zero fall time lands at once rather than dividing by it.
        t = FallTime > 0.0f ? t + dt / FallTime : 1.0f;
        transform().SetPosition(Vector3::Lerp(from, EndPoint, t) + _additivePosLerp);
        transform().SetLocalScale(Vector3::Lerp(fromScale, _scaleReference, t));
        if (_doRandom && DrawsItsOwn()) StartCoroutine(SwayStep());
        // Eases by a small share of the gap: at 0.02 seconds a frame, 0.5 percent. This turns the
        // sudden steps of _additivePos into a smooth drift.
        _additivePosLerp = Vector3::Lerp(_additivePosLerp, _additivePos, dt * 0.25f);
    }
    _falling = false;
    _landed = true;
    OnEndFall.Invoke();
}

engine::Task LootFall::SwayStep() {
    // Cleared until the wait below ends, so Fall does not start a new step every frame.
    _doRandom = false;
    _additivePos.z += engine::Random::Range(-RandomRange, RandomRange);
    _additivePos.x += engine::Random::Range(-RandomRange, RandomRange);
    if (IsNetworkMatch()) {
        // Sends the running total rather than the step, so a receiver can simply assign it.
        NetworkPackage package(backend::DeliveryIntent::Reliable, Sway);
        package.SetFloat(_additivePos.z).SetFloat(_additivePos.x);
        SendNetworkPackage(package);
    }
    co_await engine::WaitForSeconds{engine::Random::Range(0.5f, 2.0f)};
    _doRandom = true;
}

void LootFall::DestroyDrop() {
    if (IsNetworkMatch()) {
        NetworkPackage package(backend::DeliveryIntent::Reliable, Remove);
        SendNetworkPackage(package);
    }
    engine::Object::Destroy(&gameObject());
}

bool LootFall::AcceptsPackageFrom(int senderPeerId, int packageIndex) const {
    auto* manager = NetworkManager();
    if (!manager || senderPeerId <= 0) return false;
    if (packageIndex == Remove) return manager->IsSessionParticipant(senderPeerId);
    return senderPeerId == manager->NetworkSessionInfo().MatchOwnerPeerId();
}

void LootFall::OnNetworkPackage(NetworkPackage& package, int index) {
    switch (index) {
        case EndPointSet: {
            const Vector3 endPoint = package.GetVector3();
            if (endPoint.isFinite()) CustomInitialize(endPoint);
            return;
        }
        case Sway: {
            const float z = package.GetFloat();
            const float x = package.GetFloat();
            // Both values are checked before either is stored, so a bad one cannot leave half a
            // step or spoil the position.
            if (std::isfinite(z) && std::isfinite(x)) {
                _additivePos.z = z;
                _additivePos.x = x;
            }
            return;
        }
        case Remove: engine::Object::Destroy(&gameObject()); return;
        default: return;
    }
}
