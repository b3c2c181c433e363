#pragma once
// Base of everything drawn on a canvas: a colour, a pointer-target flag and a mesh built in
// the rect's local units. Mesh modifiers on the same object (outline, shadow, custom ones)
// rewrite the mesh after it is built, in component order.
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
};

// Appends one quad (six vertices) to a triangle stream.
void AddQuad(std::vector<UIVertex>& vertices, Vector2 min, Vector2 max, Color32 color,
             Vector2 uvMin = Vector2(0.0f, 0.0f), Vector2 uvMax = Vector2(1.0f, 1.0f));

class Graphic : public Component {
public:
    // Channels may go above 1 or below 0; they are clamped when drawn.
    const Color& color() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }
    // Applied over the colour when drawing (selectable transitions, toggle marks); color()
    // stays what was set.
    const Color& tint() const { return _tint; }
    void SetTint(const Color& c) { _tint = c; }

    RectTransform& rectTransform() const { return RequireRectTransform(gameObject()); }
    Canvas* canvas() const;

    // The mesh before modifiers, in local units relative to the pivot. Base: the rect filled
    // with the colour.
    virtual void OnPopulateMesh(std::vector<UIVertex>& vertices) const;
    // The mesh after the object's active mesh modifiers.
    std::vector<UIVertex> BuildMesh() const;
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

private:
    Color _color = Color::white;
    Color _tint = Color::white;
    bool _raycastTarget = true;
};

}  // namespace engine::ui
