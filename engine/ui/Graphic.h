#pragma once
// Base of everything drawn on a canvas: a colour, a pointer-target flag and a mesh built in
// the rect's local units. Mesh modifiers on the same object (outline, shadow, custom ones)
// rewrite the mesh after it is built, in component order.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Canvas;

// One vertex of a UI mesh. Meshes are triangle streams: three vertices per triangle, six
// per quad (bottom-left, top-left, top-right, top-right, bottom-right, bottom-left).
// uv0 (0, 0) is the bottom-left of the texture.
struct UIVertex {
    Vector3 position;
    Color32 color{255, 255, 255, 255};
    Vector2 uv0;
};

// Rewrites a graphic's mesh (a triangle stream in local units) before it is drawn.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(std::vector<UIVertex>& vertices) = 0;
    // Changes with every setting that changes what ModifyMesh does, so that the graphic's
    // kept mesh is built again; a modifier without one has its graphic built every time.
    virtual std::uint64_t version() const { return kAlwaysRebuild; }
    static constexpr std::uint64_t kAlwaysRebuild = ~std::uint64_t{0};
};

// Appends one quad (six vertices) to a triangle stream.
void AddQuad(std::vector<UIVertex>& vertices, Vector2 min, Vector2 max, Color32 color,
             Vector2 uvMin = Vector2(0.0f, 0.0f), Vector2 uvMax = Vector2(1.0f, 1.0f));

class Graphic : public Component {
public:
    // Channels may go above 1 or below 0; they are clamped when drawn.
    const Color& color() const { return _color; }
    void SetColor(const Color& c) {
        if (detail::Assign(_color, c)) SetVerticesDirty();
    }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }
    // Applied over the colour when drawing (selectable transitions, toggle marks); color()
    // stays what was set.
    const Color& tint() const { return _tint; }
    void SetTint(const Color& c) {
        if (detail::Assign(_tint, c)) SetVerticesDirty();
    }

    RectTransform& rectTransform() const { return RequireRectTransform(gameObject()); }
    Canvas* canvas() const;

    // The mesh before modifiers, in local units relative to the pivot. Base: the rect filled
    // with the colour.
    virtual void OnPopulateMesh(std::vector<UIVertex>& vertices) const;
    // The mesh after the object's active mesh modifiers.
    std::vector<UIVertex> BuildMesh() const;
    // The same, kept from the last call while nothing it is made from changed: the graphic's
    // settings (SetVerticesDirty), its rect, its canvas's scale, its modifiers and theirs.
    const std::vector<UIVertex>& mesh() const;
    // Marks the kept mesh (and the UI's layout) as needing a rebuild; every setter of a
    // graphic calls it when it changes something.
    void SetVerticesDirty();
    // The texture the mesh samples; null draws the vertex colours alone.
    virtual const Texture2D* mainTexture() const { return nullptr; }
    // Sizes the rect to the content's own size; no-op where there is none.
    virtual void SetNativeSize() {}
    // Whether a screen point hits this graphic (inside its rect).
    virtual bool Raycast(Vector2 screenPoint) const;

    // The drawn colour of a vertex: colour x tint, clamped.
    Color32 VertexColor() const;

protected:
    Graphic() = default;
    // False for graphics whose mesh is made from data edited in place (a VectorLine's points).
    virtual bool keepsMesh() const { return true; }

private:
    struct MeshCache {
        std::vector<UIVertex> vertices;
        std::uint64_t version = 0;
        Rect rect;
        float scale = 0.0f;
        std::uint64_t modifiers = 0;
        bool valid = false;
    };
    std::uint64_t ModifiersKey() const;
    mutable MeshCache _mesh;
    std::uint64_t _meshVersion = 0;
    Color _color = Color::white;
    Color _tint = Color::white;
    bool _raycastTarget = true;
};

}  // namespace engine::ui
