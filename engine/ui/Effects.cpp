/*
 * Builds shadows and outlines by adding tinted, offset copies of a graphic's vertices ahead of the
 * originals in draw order.
 */
#include "engine/ui/Effects.h"

namespace engine::ui {

void Shadow::ApplyShadow(std::vector<UIVertex>& v, const Color32& color, std::size_t start, std::size_t end, float x,
                         float y) const {
    v.reserve(v.size() + (end - start));
    for (std::size_t i = start; i < end; ++i) {
        // Copied by value, because v[i] is overwritten below.
        const UIVertex original = v[i];
        v.push_back(original);
        UIVertex& copy = v[i];
        copy.position.x += x;
        copy.position.y += y;
        Color32 c = color;
        if (_useGraphicAlpha) c.a = static_cast<uint8_t>((c.a * original.color.a) / 255);
        copy.color = c;
    }
}

void Shadow::ModifyMesh(std::vector<UIVertex>& v) {
    if (!IsActive()) return;
    ApplyShadow(v, Color32(_effectColor), 0, v.size(), _effectDistance.x, _effectDistance.y);
}

void Outline::ModifyMesh(std::vector<UIVertex>& v) {
    if (!IsActive()) return;
    const Color32 c(effectColor());
    const Vector2 d = effectDistance();
    const float offsets[4][2] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    // Each pass works on the block the last one appended, which holds the untouched originals.
    // Four vertices grow to 20: four tinted blocks, then the graphic.
    std::size_t start = 0;
    for (const auto& o : offsets) {
        const std::size_t end = v.size();
        ApplyShadow(v, c, start, end, o[0], o[1]);
        start = end;
    }
}

}  // namespace engine::ui
