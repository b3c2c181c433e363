#pragma once
// Things drawn in the world. A Renderer is visible while any enabled camera sees its bounds
// (worked out each frame after LateUpdate); when that changes it tells its object's
// components that implement VisibilityListener (disabled ones too, as with contacts) and
// raises its own events. Disabling a visible renderer makes it invisible at once, except
// while its object is being destroyed.
//
// Materials: sharedMaterial() is the material as assigned, possibly shared with other
// renderers; material() makes this renderer's own copy on first use ("<name> (Instance)")
// and returns it from then on, so changing it leaves the shared one alone.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

class WorldDraw;

// Implemented by components that want to know when their object's renderer comes into or
// goes out of every camera's view.
class VisibilityListener {
public:
    virtual ~VisibilityListener() = default;
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
};

class Renderer : public Component {
public:
    ~Renderer() override;

    bool isVisible() const { return _visible; }
    Event<> becameVisible;
    Event<> becameInvisible;

    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of the first material, made on first use.
    std::shared_ptr<Material> material();
    // Assigns a material; like any assigned material it is copied before a change through
    // material().
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    // Own copies of every material.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { SetSharedMaterials(std::move(materials)); }

    // World-space box around what is drawn.
    virtual Bounds bounds() const = 0;
    // The same box, kept from the last call while the transform and the local box stay as
    // they were (for renderers whose box follows their transform).
    Bounds worldBounds() const;
    // Order among renderers of the same render queue (higher draws later).
    int sortingOrder = 0;
    int renderQueue() const;

    // --- used by the rendering system ---
    virtual void Draw(WorldDraw& draw) const = 0;
    void SetVisible(bool visible);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Renderer();
    // The box in the object's own space, when the world box is that box under the
    // transform's pose; false when it is worked out otherwise.
    virtual bool LocalBounds(Bounds& /*local*/) const { return false; }

private:
    struct BoundsCache {
        Bounds local;
        Bounds world;
        std::uint64_t transformVersion = 0;
        bool valid = false;
    };
    // What the last visibility test saw: the box, the cameras' views it was tested against,
    // and its answer.
    struct CullCache {
        Bounds tested;
        std::uint64_t views = 0;
        bool visible = false;
    };
    mutable BoundsCache _boundsCache;
    CullCache _cull;
    std::vector<std::shared_ptr<Material>> _materials;
    friend class RenderSystem;
    std::vector<bool> _ownCopy;  // parallel to _materials: made by material()/materials()
    bool _visible = false;
    bool _registered = false;
};

// One of the simple shapes, in a colour (multiplied with the material's colour).
class MeshRenderer : public Renderer {
public:
    explicit MeshRenderer(PrimitiveShape shape = PrimitiveShape::Box);
    MeshRenderer(PrimitiveShape shape, const Color& color);

    PrimitiveShape shape;
    Color color;
    // The colour a shape is drawn in when nobody picks one.
    static Color DefaultColor(PrimitiveShape shape);

    Bounds bounds() const override;
    void Draw(WorldDraw& draw) const override;

protected:
    bool LocalBounds(Bounds& local) const override;
};

// A picture on a quad in the object's xy plane, sized by the sprite's pixels per unit.
class Sprite;
class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white;
    bool flipX = false;
    bool flipY = false;

    Bounds bounds() const override;
    void Draw(WorldDraw& draw) const override;

protected:
    bool LocalBounds(Bounds& local) const override;
};

// World bounds of local bounds under a transform's pose, or under a matrix.
class Transform;
struct Matrix4x4;
Bounds TransformBounds(const Transform& transform, const Bounds& local);
Bounds TransformBounds(const Matrix4x4& matrix, const Bounds& local);
// Exactly the same box (Vector3's == allows a tolerance).
bool SameBounds(const Bounds& a, const Bounds& b);

}  // namespace engine
