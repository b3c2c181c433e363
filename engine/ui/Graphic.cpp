/*
 * Builds the triangle list for a canvas element. BuildMesh lets the virtual OnPopulateMesh fill an
 * empty vertex list, then passes that same list through the object's modifiers, so each modifier
 * sees what the previous one left.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

void AddQuad(std::vector<UIVertex>& v, Vector2 min, Vector2 max, Color32 color, Vector2 uvMin, Vector2 uvMax) {
    const UIVertex bl{Vector3(min.x, min.y, 0.0f), color, Vector2(uvMin.x, uvMin.y)};
    const UIVertex tl{Vector3(min.x, max.y, 0.0f), color, Vector2(uvMin.x, uvMax.y)};
    const UIVertex tr{Vector3(max.x, max.y, 0.0f), color, Vector2(uvMax.x, uvMax.y)};
    const UIVertex br{Vector3(max.x, min.y, 0.0f), color, Vector2(uvMax.x, uvMin.y)};
    v.push_back(bl);
    v.push_back(tl);
    v.push_back(tr);
    // The top-right and bottom-left corners are pushed twice because the stream has no index
    // buffer; the two triangles share that diagonal and wind the same way.
    v.push_back(tr);
    v.push_back(br);
    v.push_back(bl);
}

Canvas* Graphic::canvas() const { return rectTransform().canvas(); }

Color32 Graphic::VertexColor() const { return Color32(_color * _tint); }

void Graphic::OnPopulateMesh(std::vector<UIVertex>& vertices) const {
    const Rect r = rectTransform().rect();
    AddQuad(vertices, r.min(), r.max(), VertexColor());
}

std::vector<UIVertex> Graphic::BuildMesh() const {
    std::vector<UIVertex> vertices;
    OnPopulateMesh(vertices);
    for (IMeshModifier* m : gameObject().GetComponents<IMeshModifier>()) {
        // IMeshModifier does not derive from Component, so the enabled state is only reachable
        // through this cross-cast; a modifier that is no component is skipped.
        auto* c = dynamic_cast<Component*>(m);
        if (c && c->isActiveAndEnabled()) m->ModifyMesh(vertices);
    }
    return vertices;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint);
}

}  // namespace engine::ui
