#pragma once
// Mesh effects: components that rewrite the mesh of the graphic on the same object.
// Shadow draws one offset copy beneath the graphic; Outline four (one per diagonal).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class BaseMeshEffect : public Component, public IMeshModifier {
public:
    bool IsActive() const { return isActiveAndEnabled(); }
    Graphic* graphic() const { return gameObject().GetComponent<Graphic>(); }
    std::uint64_t version() const override { return _version; }

protected:
    void Changed() {
        ++_version;
        MarkUIChanged(*this);
    }

private:
    std::uint64_t _version = 0;
};

class Shadow : public BaseMeshEffect {
public:
    const Color& effectColor() const { return _effectColor; }
    void SetEffectColor(const Color& c) {
        if (detail::Assign(_effectColor, c)) Changed();
    }
    Vector2 effectDistance() const { return _effectDistance; }
    void SetEffectDistance(Vector2 d) {
        if (detail::Assign(_effectDistance, d)) Changed();
    }
    // The copies' alpha is the effect alpha times the vertex alpha.
    bool useGraphicAlpha() const { return _useGraphicAlpha; }
    void SetUseGraphicAlpha(bool v) {
        if (detail::Assign(_useGraphicAlpha, v)) Changed();
    }

    void ModifyMesh(std::vector<UIVertex>& vertices) override;

protected:
    // Appends vertices [start, end) unchanged at the back, and turns the originals in place
    // into a copy offset by (x, y) in `color`: the copy is drawn first, beneath.
    void ApplyShadow(std::vector<UIVertex>& vertices, const Color32& color, std::size_t start, std::size_t end, float x,
                     float y) const;

private:
    Color _effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 _effectDistance{1.0f, -1.0f};
    bool _useGraphicAlpha = true;
};

class Outline : public Shadow {
public:
    // Copies at (+x, +y), (+x, -y), (-x, +y), (-x, -y), then the graphic itself.
    void ModifyMesh(std::vector<UIVertex>& vertices) override;
};

}  // namespace engine::ui
