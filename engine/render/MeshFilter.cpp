/*
 * Keeps the drawn shape in step with the assigned mesh; assigning null drops the mesh but leaves
 * the last shape in place.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/GameObject.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    _mesh = std::move(mesh);
    if (!_mesh) return;
    if (auto* renderer = gameObject().GetComponent<MeshRenderer>()) renderer->shape = _mesh->shape;
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    _mesh = std::move(mesh);
    if (_mesh) shape = _mesh->shape;
}

}  // namespace engine
