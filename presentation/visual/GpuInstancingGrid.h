#pragma once
// Many copies of one mesh on a regular grid, drawn without scene objects: the layout (a random
// turn about the vertical axis and a random uniform scale per copy) is computed once at
// creation and submitted every frame in instanced calls of at most 1023 copies, shadows off.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

// One copy's pose and its matrix.
class BatchData {
public:
    BatchData() = default;
    BatchData(const engine::Vector3& position, const engine::Quaternion& rotation, const engine::Vector3& scale);

    const engine::Vector3& position() const { return _position; }
    const engine::Quaternion& rotation() const { return _rotation; }
    const engine::Vector3& scale() const { return _scale; }
    const engine::Matrix4x4& matrix() const { return _matrix; }
    void SetPosition(const engine::Vector3& p);
    void SetRotation(const engine::Quaternion& q);
    void SetScale(const engine::Vector3& s);
    void SetMatrix(const engine::Matrix4x4& m) { _matrix = m; }

private:
    void UpdateMatrix();

    engine::Vector3 _position = engine::Vector3::zero;
    engine::Quaternion _rotation = engine::Quaternion::identity;
    engine::Vector3 _scale = engine::Vector3::one;
    engine::Matrix4x4 _matrix = engine::Matrix4x4::zero;
};

class GpuInstancingGrid : public engine::Component {
public:
    static constexpr int BatchMaxSize = 1023;

    // Set before the object becomes active: the layout is made at creation.
    std::shared_ptr<engine::Mesh> _mesh;
    std::shared_ptr<engine::Material> _material;
    int Width = 0;
    int Depth = 0;
    float Spacing = 1.0f;
    engine::Vector2 ScaleRandom{0.9f, 1.1f};
    bool _debugGizmos = false;

    const std::vector<std::vector<BatchData>>& Batches() const { return _batches; }
    const std::vector<std::vector<engine::Matrix4x4>>& BatchesReadyToRender() const { return _batchesReadyToRender; }

    // Turns the drawing on or off.
    void Switch() { SetEnabled(!enabled()); }
    // Submits every batch for this frame.
    void Render() const;
    // Editor view: a wire box the size of the mesh at every grid position.
    void DrawGizmos() const;

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<std::vector<BatchData>> _batches;
    std::vector<std::vector<engine::Matrix4x4>> _batchesReadyToRender;
};
