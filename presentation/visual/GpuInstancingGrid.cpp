/*
 * Awake lays the copies out once, splits them into batches and copies their matrices into plain
 * lists, which Update then hands to the graphics call every frame. The records stay behind for the
 * gizmo view. Awake has to run first, and later edits to the layout fields do not move the copies.
 */
#include "presentation/visual/GpuInstancingGrid.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/render/Graphics.h"

using engine::Vector3;

BatchData::BatchData(const Vector3& position, const engine::Quaternion& rotation, const Vector3& scale)
    : _position(position), _rotation(rotation), _scale(scale) {
    UpdateMatrix();
}

void BatchData::SetPosition(const Vector3& p) {
    _position = p;
    UpdateMatrix();
}

void BatchData::SetRotation(const engine::Quaternion& q) {
    _rotation = q;
    UpdateMatrix();
}

void BatchData::SetScale(const Vector3& s) {
    _scale = s;
    UpdateMatrix();
}

// Each pose setter ends here to keep the matrix in step with the pose; a default record holds a
// zero matrix until one is called.
void BatchData::UpdateMatrix() { _matrix = engine::Matrix4x4::TRS(_position, _rotation, _scale); }

void GpuInstancingGrid::Awake() {
    // Each side is clamped before the product, since -2 by -3 would otherwise give 6 copies.
    const int count = std::max(Width, 0) * std::max(Depth, 0);
    _batches.clear();
    // 2500 copies become batches of 1023, 1023 and 454.
    for (int remaining = count; remaining > 0; remaining -= BatchMaxSize)
        _batches.emplace_back(static_cast<std::size_t>(std::min(remaining, BatchMaxSize)));

    const Vector3 origin = transform().position();
    for (int x = 0; x < Width; ++x) {
        for (int z = 0; z < Depth; ++z) {
            // With Depth 50, x = 20 and z = 30 give index 1030, which is slot 7 of batch 1.
            const int index = x * Depth + z;
            BatchData& record = _batches[static_cast<std::size_t>(index / BatchMaxSize)]
                                        [static_cast<std::size_t>(index % BatchMaxSize)];
            record.SetPosition(origin +
                               Vector3(Spacing * static_cast<float>(x), 0.0f, Spacing * static_cast<float>(z)));
            record.SetRotation(engine::Quaternion::Euler(0.0f, engine::Random::Range(0.0f, 360.0f), 0.0f));
            const float k = engine::Random::Range(ScaleRandom.x, ScaleRandom.y);
            record.SetScale(Vector3(k, k, k));
        }
    }

    _batchesReadyToRender.clear();
    for (const auto& batch : _batches) {
        auto& matrices = _batchesReadyToRender.emplace_back();
        matrices.reserve(batch.size());
        for (const BatchData& record : batch) matrices.push_back(record.matrix());
    }
}

void GpuInstancingGrid::Update() { Render(); }

void GpuInstancingGrid::Render() const {
    if (!_mesh || !_material) return;
    for (const auto& matrices : _batchesReadyToRender)
        engine::Graphics::DrawMeshInstanced(*_mesh, 0, *_material, matrices, engine::ShadowCastingMode::Off, false);
}

void GpuInstancingGrid::DrawGizmos() const {
    if (!_debugGizmos || !_mesh) return;
    const engine::Bounds bounds = _mesh->bounds();
    engine::Gizmos::SetColor(engine::Color::cyan);
    // The boxes follow the position only, not the random turn or scale.
    for (const auto& batch : _batches)
        for (const BatchData& record : batch)
            engine::Gizmos::DrawWireCube(record.position() + bounds.center, bounds.size());
}
