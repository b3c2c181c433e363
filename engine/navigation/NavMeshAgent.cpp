/*
 * Moves an agent over a Detour navigation mesh by keeping a path corridor, a run of connected
 * polygons, in step with a simulated position. PlaceAt puts the agent on a polygon and has to
 * succeed before Plan can search, because the search starts from the corridor's first polygon.
 * Step then runs per frame: it recovers from mesh or object changes, steers by the corridor's next
 * corners, moves and writes the transform. Paths are also exchanged with callers through path and
 * SetPath, with the mesh version telling whether stored polygon references still hold.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

namespace {
// Sizes the corridor and also the local polygon arrays in Plan and WarpKeepingPath, so what they
// hand to setCorridor fits its buffer.
constexpr int kMaxCorridor = 512;
// Step looks this many corners ahead, so braking starts only once the path's end is among them.
constexpr int kMaxSteerCorners = 4;
constexpr int kMaxCorners = 256;

Vector3 FromDt(const float* v) { return Vector3(v[0], v[1], v[2]); }
}  // namespace

// Defined here so that the header needs no Detour types. The filter is refilled through MakeFilter
// before the movement and planning queries, which lets area mask and cost changes take effect.
struct NavMeshAgent::Nav {
    dtPathCorridor corridor;
    dtQueryFilter filter;
    // init allocates the corridor's polygon buffer and has to come before the first reset.
    Nav() { corridor.init(kMaxCorridor); }
};

NavMeshAgent::NavMeshAgent() : _nav(std::make_unique<Nav>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Nav type to
// delete it.
NavMeshAgent::~NavMeshAgent() = default;

// Null without a navigation system or a baked mesh, so a non-null result has a query that can be
// used.
NavMeshData* NavMeshAgent::Mesh() const {
    NavigationSystem* nav = NavigationSystem::Current();
    return (nav && nav->mesh().isBaked()) ? &nav->mesh() : nullptr;
}

// Half size of the search box, never smaller than the mesh's own. With default settings both give
// (1, 2, 1); an agent of radius 1 widens it to (2, 2, 2).
Vector3 NavMeshAgent::PlacementExtents(const NavMeshData& mesh) const {
    return Vector3::Max(mesh.queryExtents(), Vector3(2.0f * _radius, _height, 2.0f * _radius));
}

// Brings the agent to rest without touching its path or the stopped flag. After this Step
// accelerates from zero again.
void NavMeshAgent::ClearMotion() {
    _velocity = Vector3::zero;
    _desiredVelocity = Vector3::zero;
    _currentSpeed = 0.0f;
    _pathCacheValid = false;
}

void NavMeshAgent::WriteTransform() {
    transform().SetPosition(_position);
    // Read back instead of copied from _position, so that rounding inside the transform is not
    // taken by Step for an outside move.
    _writtenPosition = transform().position();
}

// Changes nothing when no polygon is in reach. On success the corridor shrinks to one polygon
// while _hasPath keeps its value, so callers must either plan again or clear the flag.
bool NavMeshAgent::PlaceAt(NavMeshData& mesh, const Vector3& point) {
    Vector3 nearest;
    const dtPolyRef ref = mesh.FindNearest(point, PlacementExtents(mesh), _areaMask, &nearest);
    if (!ref) return false;
    const float p[3] = {nearest.x, nearest.y, nearest.z};
    _nav->corridor.reset(ref, p);
    _position = nearest;
    _onMesh = true;
    _meshVersion = mesh.version();
    _pathCacheValid = false;
    return true;
}

// Every failure returns before setCorridor, which is why the earlier path survives a failed call.
bool NavMeshAgent::Plan(NavMeshData& mesh, const Vector3& target) {
    if (!_onMesh) return false;
    dtNavMeshQuery* query = mesh.detourQuery();
    mesh.MakeFilter(_areaMask, _nav->filter);
    Vector3 end;
    const dtPolyRef endRef = mesh.FindNearest(target, PlacementExtents(mesh), _areaMask, &end);
    if (!endRef) return false;
    dtPolyRef polys[kMaxCorridor];
    int n = 0;
    const float s[3] = {_position.x, _position.y, _position.z};
    float e[3] = {end.x, end.y, end.z};
    // The search starts from the corridor's own first polygon, not from a new nearest search, so
    // position and polygon stay a matching pair.
    if (dtStatusFailed(
            query->findPath(_nav->corridor.getFirstPoly(), endRef, s, e, &_nav->filter, polys, &n, kMaxCorridor)) ||
        n == 0)
        return false;
    // findPath also succeeds when the goal can't be reached and then ends at the polygon it got
    // closest with, so the last polygon tells the two cases apart.
    const bool complete = polys[n - 1] == endRef;
    if (!complete) {
        float closest[3];
        // The end still lies on the unreached polygon. It is pulled onto the last polygon of the
        // corridor, where the corridor's target has to be.
        if (dtStatusFailed(query->closestPointOnPoly(polys[n - 1], e, closest, nullptr))) return false;
        dtVcopy(e, closest);
    }
    _nav->corridor.setCorridor(e, polys, n);
    _hasPath = true;
    _pathStatus = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    // Keeps the point asked for, not the snapped or shortened end, so a later replan can get
    // closer if the mesh has opened up.
    _requestedTarget = target;
    _pathCacheValid = false;
    return true;
}

// The flag alone is not enough: it can stay set after the mesh is gone, until the next Step clears
// it.
bool NavMeshAgent::isOnNavMesh() const { return _onMesh && isActiveAndEnabled() && Mesh() != nullptr; }

void NavMeshAgent::SetUpdatePosition(bool value) {
    const bool turnedOn = value && !_updatePosition;
    _updatePosition = value;
    // Also refreshes _writtenPosition. Otherwise Step would see the distance built up while
    // updates were off as an outside move and pull the agent back to the object.
    if (turnedOn && isOnNavMesh()) WriteTransform();
}

void NavMeshAgent::SetNextPosition(const Vector3& position) {
    NavMeshData* mesh = Mesh();
    if (!isOnNavMesh() || !mesh) return;
    mesh->MakeFilter(_areaMask, _nav->filter);
    const float p[3] = {position.x, position.y, position.z};
    // Slides from the current polygon over the surface, so the point reached may differ from the
    // one asked for and is read back. The transform follows in the next Step.
    _nav->corridor.movePosition(p, mesh->detourQuery(), &_nav->filter);
    _position = FromDt(_nav->corridor.getPos());
    _pathCacheValid = false;
}

Vector3 NavMeshAgent::destination() const { return _hasPath ? _requestedTarget : _position; }

bool NavMeshAgent::SetDestination(const Vector3& target) {
    NavMeshData* mesh = Mesh();
    if (!isOnNavMesh() || !mesh) return false;
    return Plan(*mesh, target);
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const {
    NavMeshData* mesh = Mesh();
    if (!isOnNavMesh() || !mesh) {
        // Cleared so that a reused path object doesn't show corners of an earlier result.
        path.ClearCorners();
        return false;
    }
    return mesh->CalculatePath(_position, target, _areaMask, path);
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
    NavMeshData* mesh = Mesh();
    // Unlike SetDestination, a refused path also drops the one the agent had.
    if (!isOnNavMesh() || !mesh || path.status() == NavMeshPathStatus::PathInvalid || path._polys.empty()) {
        ResetPath();
        return false;
    }
    // The path's corridor is reused when it is from this mesh and runs through the agent's
    // polygon; otherwise a new one is planned to the same end.
    if (path._mesh == mesh && path._meshVersion == mesh->version()) {
        const dtPolyRef here = _nav->corridor.getFirstPoly();
        // Polygons before the agent's are cut off. For a path a, b, c, d with the agent in c, i is
        // 2 and the corridor becomes c, d. setCorridor leaves the corridor's position as it is.
        for (size_t i = 0; i < path._polys.size(); ++i) {
            if (path._polys[i] != here) continue;
            const float e[3] = {path._target.x, path._target.y, path._target.z};
            const int n = static_cast<int>(std::min(path._polys.size() - i, static_cast<size_t>(kMaxCorridor)));
            _nav->corridor.setCorridor(e, &path._polys[i], n);
            _hasPath = true;
            _pathStatus = path.status();
            _requestedTarget = path._target;
            _pathCacheValid = false;
            return true;
        }
    }
    // Plan keeps the old path when it fails, hence the explicit reset after it.
    if (Plan(*mesh, path._target)) return true;
    ResetPath();
    return false;
}

void NavMeshAgent::ResetPath() {
    _hasPath = false;
    _pathStatus = NavMeshPathStatus::PathInvalid;
    if (_onMesh) {
        const float p[3] = {_position.x, _position.y, _position.z};
        // Shrinks the corridor to the polygon under the agent, which leaves a valid start for the
        // next Plan.
        _nav->corridor.reset(_nav->corridor.getFirstPoly(), p);
    }
    ClearMotion();
}

// Builds the corners on demand and returns a reference to the cache. A later call may rewrite it,
// so copy the path to keep it.
const NavMeshPath& NavMeshAgent::path() const {
    if (_pathCacheValid) return _pathCache;
    _pathCache.ClearCorners();
    // Set before the checks so that an empty result is cached too, until a change of path or
    // position clears the flag.
    _pathCacheValid = true;
    NavMeshData* mesh = Mesh();
    if (!_hasPath || !isOnNavMesh() || !mesh) return _pathCache;
    const dtPathCorridor& c = _nav->corridor;
    float straight[kMaxCorners * 3];
    int n = 0;
    if (dtStatusFailed(mesh->detourQuery()->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(),
                                                             straight, nullptr, nullptr, &n, kMaxCorners)))
        return _pathCache;
    _pathCache._corners.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) _pathCache._corners.push_back(FromDt(&straight[i * 3]));
    // findStraightPath clamps its start to the first polygon, so the exact simulated position is
    // put back as the first corner.
    if (!_pathCache._corners.empty()) _pathCache._corners.front() = _position;
    // Polygons, mesh and version go along with the corners so that SetPath can reuse the corridor
    // without a search.
    _pathCache._polys.assign(c.getPath(), c.getPath() + c.getPathCount());
    _pathCache._target = FromDt(c.getTarget());
    _pathCache._status = _pathStatus;
    _pathCache._mesh = mesh;
    _pathCache._meshVersion = mesh->version();
    return _pathCache;
}

float NavMeshAgent::remainingDistance() const {
    const auto& corners = path().corners();
    float d = 0.0f;
    // Starting at 1 gives 0 for an empty path or a single corner. Corners (0,0,0), (3,0,0),
    // (3,0,4) add up to 3 + 4 = 7.
    for (size_t i = 1; i < corners.size(); ++i) d += Vector3::Distance(corners[i - 1], corners[i]);
    return d;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!isActiveAndEnabled()) {
        transform().SetPosition(position);
        return false;
    }
    NavMeshData* mesh = Mesh();
    // Placement comes first, so a failed warp leaves path and motion as they were.
    if (!mesh || !PlaceAt(*mesh, position)) return false;
    _hasPath = false;
    _pathStatus = NavMeshPathStatus::PathInvalid;
    ClearMotion();
    if (_updatePosition) WriteTransform();
    return true;
}

bool NavMeshAgent::WarpKeepingPath(const Vector3& position) {
    NavMeshData* mesh = Mesh();
    // With another mesh version the corridor's references may be stale, so they can't be matched
    // against the new polygon.
    if (!_hasPath || !isActiveAndEnabled() || !mesh || _meshVersion != mesh->version()) return Warp(position);
    Vector3 nearest;
    const dtPolyRef ref = mesh->FindNearest(position, PlacementExtents(*mesh), _areaMask, &nearest);
    if (!ref) return false;
    dtPathCorridor& corridor = _nav->corridor;
    const dtPolyRef* polys = corridor.getPath();
    const int count = corridor.getPathCount();
    // The rest of the path from the point's polygon: a later stretch of the path, or the
    // path with that polygon in front when it borders the first one (the point just behind).
    dtPolyRef rest[kMaxCorridor];
    int restCount = 0;
    // In a path a, b, c, d with the point in c, i is 2 and the rest is c, d. It is copied out
    // because the reset below overwrites the corridor's own array.
    for (int i = 0; i < count; ++i) {
        if (polys[i] != ref) continue;
        restCount = count - i;
        std::copy(polys + i, polys + count, rest);
        break;
    }
    if (restCount == 0 && count > 0) {
        const dtNavMesh* navMesh = mesh->detourQuery()->getAttachedNavMesh();
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusSucceed(navMesh->getTileAndPolyByRef(ref, &tile, &poly))) {
            // Walks the polygon's links to its neighbours. If x borders the first polygon of a, b,
            // c, the rest becomes x, a, b, c.
            for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                if (tile->links[k].ref != polys[0]) continue;
                rest[0] = ref;
                restCount = std::min(count + 1, kMaxCorridor);
                std::copy(polys, polys + restCount - 1, rest + 1);
                break;
            }
        }
    }
    float target[3];
    // Copied before the reset, which sets the corridor's target to the new position as well.
    dtVcopy(target, corridor.getTarget());
    const float p[3] = {nearest.x, nearest.y, nearest.z};
    corridor.reset(ref, p);
    _position = nearest;
    _onMesh = true;
    if (restCount > 0) {
        // reset set the position and this restores target and polygons, so both calls are needed
        // in this order. The path status stays, so a partial path remains partial.
        corridor.setCorridor(target, rest, restCount);
    } else {
        _hasPath = false;
        _pathStatus = NavMeshPathStatus::PathInvalid;
    }
    ClearMotion();
    if (_updatePosition) WriteTransform();
    return true;
}

void NavMeshAgent::OnEnable() {
    _onMesh = false;
    _hasPath = false;
    ClearMotion();
    NavigationSystem* nav = NavigationSystem::Current();
    if (!nav) return;
    nav->Register(*this);
    _registered = true;
    // Without a baked mesh the agent stays registered but off the mesh, and AttachIfOff or Step
    // places it later.
    if (nav->mesh().isBaked() && PlaceAt(nav->mesh(), transform().position()) && _updatePosition) WriteTransform();
}

void NavMeshAgent::OnDisable() {
    // The flag makes a disable followed by a destroy unregister once, and the system may already
    // be gone by then.
    if (_registered)
        if (NavigationSystem* nav = NavigationSystem::Current()) nav->Unregister(*this);
    _registered = false;
    _onMesh = false;
    _hasPath = false;
    ClearMotion();
}

void NavMeshAgent::OnDestroy() { OnDisable(); }

void NavMeshAgent::AttachIfOff(NavMeshData& mesh) {
    if (_onMesh || !isActiveAndEnabled() || !mesh.isBaked()) return;
    if (PlaceAt(mesh, transform().position()) && _updatePosition) WriteTransform();
}

// The order matters: the corridor is made valid for the present mesh and object position first,
// then corners are read from it, and only then is it moved.
void NavMeshAgent::Step(NavMeshData& mesh, float dt) {
    _pathCacheValid = false;
    if (!mesh.isBaked()) {
        _onMesh = false;
        _hasPath = false;
        ClearMotion();
        return;
    }
    if (!_onMesh) {
        ClearMotion();
        if (!PlaceAt(mesh, transform().position())) return;
        if (_updatePosition) WriteTransform();
    }
    dtNavMeshQuery* query = mesh.detourQuery();
    mesh.MakeFilter(_areaMask, _nav->filter);
    dtPathCorridor& corridor = _nav->corridor;

    if (mesh.version() != _meshVersion) {
        // Tiles were rebuilt (carving, a new bake): polygon references may be stale, and the
        // way to the target may have opened or closed.
        _meshVersion = mesh.version();
        const Vector3 target = _requestedTarget;
        const bool hadPath = _hasPath;
        // A first polygon that still exists keeps the agent where it is; otherwise it is placed
        // anew around its simulated position, not its object's.
        if (!query->isValidPolyRef(corridor.getFirstPoly(), &_nav->filter) && !PlaceAt(mesh, _position)) {
            _onMesh = false;
            _hasPath = false;
            ClearMotion();
            return;
        }
        // Planned again even if the first polygon survived, since later ones in the corridor may
        // not have.
        if (hadPath && !Plan(mesh, target)) ResetPath();
    } else if (_updatePosition && (transform().position() - _writtenPosition).sqrMagnitude() > 1e-6f) {
        // Something else moved the object: the agent follows it.
        const Vector3 target = _requestedTarget;
        const bool hadPath = _hasPath;
        if (!PlaceAt(mesh, transform().position())) {
            _onMesh = false;
            _hasPath = false;
            ClearMotion();
            return;
        }
        // PlaceAt cut the corridor to one polygon, so a path has to be planned again from the new
        // place or dropped.
        if (hadPath && !Plan(mesh, target)) ResetPath();
    }

    float cornerVerts[kMaxSteerCorners * 3];
    unsigned char cornerFlags[kMaxSteerCorners];
    dtPolyRef cornerPolys[kMaxSteerCorners];
    const int n =
        _hasPath ? corridor.findCorners(cornerVerts, cornerFlags, cornerPolys, kMaxSteerCorners, query, &_nav->filter)
                 : 0;
    // Length of the way through the corners found, which is the distance to the end only when the
    // last one is flagged as the end.
    float alongCorners = 0.0f;
    Vector3 prev = _position;
    for (int i = 0; i < n; ++i) {
        alongCorners += Vector3::Distance(prev, FromDt(&cornerVerts[i * 3]));
        prev = FromDt(&cornerVerts[i * 3]);
    }
    const bool endInSight = _hasPath && (n == 0 || (cornerFlags[n - 1] & DT_STRAIGHTPATH_END));

    float targetSpeed = (_hasPath && !_isStopped) ? _speed : 0.0f;
    if (endInSight) {
        // Brake so the agent comes to rest at the stopping distance.
        const float slack = alongCorners - _stoppingDistance;
        // From v² = 2as, the highest speed that can still stop within the slack. At acceleration
        // 8, a slack of 1 m allows 4 m/s, above the default speed of 3.5; at 0.25 m it is 2 m/s.
        targetSpeed = slack <= 0.0f ? 0.0f : Mathf::Min(targetSpeed, std::sqrt(2.0f * _acceleration * slack));
    }
    // Speed changes by at most acceleration times dt, so 8 over 0.02 s gives 0.16 m/s. A stopped
    // agent slows by the same rule.
    _currentSpeed = Mathf::MoveTowards(_currentSpeed, targetSpeed, _acceleration * dt);
    const Vector3 towardsFirst = n > 0 ? (FromDt(cornerVerts) - _position).normalized() : Vector3::zero;
    _desiredVelocity = towardsFirst * targetSpeed;

    const Vector3 start = _position;
    float budget = _currentSpeed * dt;
    Vector3 p = _position;
    bool reachedEnd = false;
    // Spends one step's distance over several corners. With 0.07 m to go and a corner at 0.03 m,
    // the agent takes the corner and has 0.04 m left for the next leg.
    for (int i = 0; i < n && budget > 0.0f; ++i) {
        const Vector3 corner = FromDt(&cornerVerts[i * 3]);
        const float len = Vector3::Distance(p, corner);
        // A corner at zero distance lands here too, which keeps the division below away from a
        // zero length.
        if (len <= budget) {
            p = corner;
            budget -= len;
            reachedEnd = (cornerFlags[i] & DT_STRAIGHTPATH_END) != 0;
        } else {
            p = p + (corner - p) * (budget / len);
            budget = 0.0f;
        }
        const float np[3] = {p.x, p.y, p.z};
        // Moved once per leg, so the corridor follows the bend instead of cutting straight to the
        // final point.
        corridor.movePosition(np, query, &_nav->filter);
    }
    if (_hasPath && n == 0) {
        // Detour drops corners closer than a centimetre; close that last bit so the agent
        // ends exactly on its target.
        corridor.movePosition(corridor.getTarget(), query, &_nav->filter);
        reachedEnd = true;
    }
    _position = FromDt(corridor.getPos());
    if (reachedEnd) _currentSpeed = 0.0f;
    // Taken from the distance really covered, so sliding along an edge shows in it; a zero dt
    // gives zero velocity.
    _velocity = dt > 0.0f ? (_position - start) / dt : Vector3::zero;

    if (_updatePosition) WriteTransform();
    if (_updateRotation) {
        const Vector3 flat(_velocity.x, 0.0f, _velocity.z);
        // Below about 1 mm/s the direction means little, so the agent keeps its heading. Height is
        // left out to keep it upright.
        if (flat.sqrMagnitude() > 1e-6f) {
            Transform& t = transform();
            t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(flat), _angularSpeed * dt));
        }
    }
}

}  // namespace engine
