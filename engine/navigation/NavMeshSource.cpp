/*
 * Turns an object's box, stored triangles or colliders into world-space triangles for the
 * navigation bake. The setters only store the choice of shape; AppendWorldGeometry does the work
 * when called, so transforms and colliders are read as they stand at that moment. Box, mesh and
 * collider shapes alike are held as local geometry first, then pass through AppendTransformed,
 * which puts them in world space and stamps them with an area.
 */
#include "engine/navigation/NavMeshSource.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

void AppendTransformed(const NavMeshGeometry& local, const Transform& t, int area, NavMeshGeometry& out) {
    // A mirroring scale turns every triangle over; turn them back so tops stay tops.
    const Vector3 s = t.lossyScale();
    // Only an odd number of negative axes mirrors: (-1, 1, 1) gives a negative product, while (-1,
    // 1, -1) is a half turn and keeps the winding.
    const bool mirrored = s.x * s.y * s.z < 0.0f;
    const auto& v = local.vertices();
    const auto& idx = local.indices();
    for (int i = 0; i < local.triangleCount(); ++i) {
        Vector3 p[3];
        for (int k = 0; k < 3; ++k) {
            // Coordinates lie flat, three per vertex, so vertex 5 starts at element 15.
            const size_t j = static_cast<size_t>(idx[static_cast<size_t>(i * 3 + k)]) * 3;
            p[k] = t.TransformPoint(Vector3(v[j], v[j + 1], v[j + 2]));
        }
        if (mirrored) std::swap(p[1], p[2]);
        out.AddTriangle(p[0], p[1], p[2], area);
    }
}

void AppendCollider(const Collider& c, int area, NavMeshGeometry& out) {
    NavMeshGeometry local;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        local.AddBox(box->center(), box->size());
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        const auto& shared = mesh->sharedMesh();
        if (!shared) return;
        const int nv = static_cast<int>(shared->vertices.size());
        const auto& tris = shared->triangles;
        // Stopping at i + 2 drops an incomplete last triple: of 7 indices, only 0 to 5 are used. A
        // triangle with an index outside the vertices is skipped alone and the rest are kept.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            if (tris[i] < 0 || tris[i] >= nv || tris[i + 1] < 0 || tris[i + 1] >= nv || tris[i + 2] < 0 ||
                tris[i + 2] >= nv)
                continue;
            local.AddTriangle(shared->vertices[static_cast<size_t>(tris[i])],
                              shared->vertices[static_cast<size_t>(tris[i + 1])],
                              shared->vertices[static_cast<size_t>(tris[i + 2])]);
        }
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        local.AddBox(sphere->center(), Vector3::one * (2.0f * sphere->radius()));
        // Overrides the source's area, otherwise the flat top of the bounding box could become
        // walkable.
        area = NavMeshAreas::NotWalkable;
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        Vector3 size = Vector3::one * (2.0f * capsule->radius());
        // The height includes the caps, so it is raised to at least the diameter: radius 0.5 and
        // height 0.6 give a length of 1. The clamp keeps the axis a valid component index.
        size[std::clamp(capsule->direction(), 0, 2)] = Mathf::Max(capsule->height(), 2.0f * capsule->radius());
        local.AddBox(capsule->center(), size);
        area = NavMeshAreas::NotWalkable;
    } else {
        return;
    }
    AppendTransformed(local, c.transform(), area, out);
}

}  // namespace

void NavMeshSource::SetBox(const Vector3& center, const Vector3& size) {
    _shape = NavMeshSourceShape::Box;
    _center = center;
    _size = size;
    _mesh.Clear();
}

void NavMeshSource::SetMesh(NavMeshGeometry localTriangles) {
    _shape = NavMeshSourceShape::Mesh;
    _mesh = std::move(localTriangles);
}

void NavMeshSource::SetFromColliders() {
    _shape = NavMeshSourceShape::Colliders;
    _mesh.Clear();
}

void NavMeshSource::AppendWorldGeometry(NavMeshGeometry& out) const {
    switch (_shape) {
        case NavMeshSourceShape::Box: {
            NavMeshGeometry box;
            box.AddBox(_center, _size);
            AppendTransformed(box, transform(), _area, out);
            break;
        }
        case NavMeshSourceShape::Mesh: AppendTransformed(_mesh, transform(), _area, out); break;
        case NavMeshSourceShape::Colliders:
            for (const Collider* c : gameObject().GetComponentsInChildren<Collider>())
                if (c->enabled() && !c->isTrigger() && !c->gameObject().GetComponentInParent<Rigidbody>())
                    AppendCollider(*c, _area, out);
            break;
    }
}

}  // namespace engine
