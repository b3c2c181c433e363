/*
 * Builds the triangle mesh of a UI graphic and keeps it between draws. mesh() compares the rect,
 * canvas scale, settings version and modifier key with those stored beside the kept vertices, and
 * calls BuildMesh() when one differs. BuildMesh() lets the virtual OnPopulateMesh() fill an empty
 * stream, then runs the active modifiers over it. The cache is filled from a const method, so a
 * reference returned earlier shows new contents after a later rebuild.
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
    for (const auto& c : gameObject().components())
        if (auto* m = engine::detail::CastComponent<IMeshModifier>(c.get()))
            if (c->IsAlive() && c->isActiveAndEnabled()) m->ModifyMesh(vertices);
    return vertices;
}

void Graphic::SetVerticesDirty() {
    ++_meshVersion;
    MarkUIChanged(*this);
}

// The active modifiers and their settings, folded into one number.
std::uint64_t Graphic::ModifiersKey() const {
    std::uint64_t key = 0;
    for (const auto& c : gameObject().components()) {
        auto* m = engine::detail::CastComponent<IMeshModifier>(c.get());
        if (!m || !c->IsAlive() || !c->isActiveAndEnabled()) continue;
        const std::uint64_t v = m->version();
        // One modifier without a version makes the whole key useless, so the loop stops here and
        // mesh() rebuilds.
        if (v == IMeshModifier::kAlwaysRebuild) return v;
        // The address tells apart two modifiers with equal versions, and the multiply makes their
        // order count.
        key = (key ^ (reinterpret_cast<std::uintptr_t>(m) + v)) * 0x100000001b3ull + 1;
    }
    return key;
}

const std::vector<UIVertex>& Graphic::mesh() const {
    const Rect r = rectTransform().rect();
    const Canvas* c = canvas();
    const float scale = c ? c->scaleFactor() : 1.0f;
    const std::uint64_t modifiers = ModifiersKey();
    MeshCache& m = _mesh;
    if (!keepsMesh() || modifiers == IMeshModifier::kAlwaysRebuild || !m.valid || m.version != _meshVersion ||
        !(m.rect == r) || m.scale != scale || m.modifiers != modifiers) {
        // The vertices are stored even when keepsMesh() is false, because the caller gets a
        // reference and needs them to outlive this call.
        m.vertices = BuildMesh();
        m.version = _meshVersion;
        m.rect = r;
        m.scale = scale;
        m.modifiers = modifiers;
        m.valid = true;
    }
    return m.vertices;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint);
}

}  // namespace engine::ui
