#pragma once
// Which mesh an object shows. The world drawing knows meshes by their shape, so handing a
// mesh filter a mesh also hands its shape to the object's mesh renderer; a skinned renderer
// carries its mesh itself.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

private:
    std::shared_ptr<Mesh> _mesh;
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    using MeshRenderer::MeshRenderer;
    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

private:
    std::shared_ptr<Mesh> _mesh;
};

}  // namespace engine
