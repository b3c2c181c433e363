/*
 * Turns sprites and textures into quads or fill shapes in the rect's local units.
 * Image::OnPopulateMesh() first settles the rect and the texture coordinates, then emits one quad
 * or hands over to AddFilled(). Radial fills are worked out in a unit square and stretched to the
 * rect at the end, with UvAt() giving each vertex the texture coordinate of its place in the full
 * picture. SetNativeSize() is a separate path that changes the RectTransform and not the mesh.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {

// Only a CanvasScaler on the root canvas counts; without a canvas, a root or a scaler the value is
// 100.
float ReferencePixelsPerUnit(const Graphic& g) {
    if (Canvas* c = g.canvas()) {
        if (Canvas* root = c->rootCanvas())
            if (auto* s = root->gameObject().GetComponent<CanvasScaler>()) return s->referencePixelsPerUnit();
    }
    return 100.0f;
}

Vector2 UvAt(Vector2 p, const Rect& r, Vector2 uvMin, Vector2 uvMax) {
    // A rect with no width or height would divide by zero, so such an axis uses the minimum
    // coordinate.
    const float u = r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f;
    const float v = r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f;
    return Vector2(uvMin.x + (uvMax.x - uvMin.x) * u, uvMin.y + (uvMax.y - uvMin.y) * v);
}

// Where a ray from a point inside (or on the edge of) the rect leaves it.
Vector2 ExitPoint(const Rect& r, Vector2 from, float angleDeg) {
    const float a = angleDeg * Mathf::Deg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    // At right angles cos and sin may come out tiny instead of zero. From a pivot on the bottom
    // edge, a ray at 180 degrees with a slightly negative dy would get t = 0 and collapse onto the
    // pivot.
    if (std::fabs(dx) < 1e-6f) dx = 0.0f;
    if (std::fabs(dy) < 1e-6f) dy = 0.0f;
    float t = Mathf::Infinity;
    if (dx > 0.0f) t = Mathf::Min(t, (r.xMax() - from.x) / dx);
    if (dx < 0.0f) t = Mathf::Min(t, (r.xMin() - from.x) / dx);
    if (dy > 0.0f) t = Mathf::Min(t, (r.yMax() - from.y) / dy);
    if (dy < 0.0f) t = Mathf::Min(t, (r.yMin() - from.y) / dy);
    if (!(t < Mathf::Infinity) || t < 0.0f) t = 0.0f;
    return Vector2(from.x + dx * t, from.y + dy * t);
}

}  // namespace

void Image::SetFillAmount(float v) {
    // Clamping comes before the comparison, so setting 1.5 on a full image changes nothing and
    // causes no rebuild.
    if (detail::Assign(_fillAmount, Mathf::Clamp01(v))) SetVerticesDirty();
}

Vector2 Image::nativeSize() const {
    if (!_sprite) return Vector2::zero;
    const float ppu = _sprite->pixelsPerUnit > 0.0f ? _sprite->pixelsPerUnit : 100.0f;
    // A sprite 200 pixels wide at 200 pixels per unit, with a reference of 100, is 200 * (100 /
    // 200) = 100 units wide.
    return _sprite->rect.size() * (ReferencePixelsPerUnit(*this) / ppu);
}

void Image::SetNativeSize() {
    if (!_sprite) return;
    RectTransform& rt = rectTransform();
    // The anchors are brought together first, so that the size delta is the whole size and not an
    // addition to a stretched parent span.
    rt.SetAnchorMax(rt.anchorMin());
    rt.SetSizeDelta(nativeSize());
}

const Texture2D* Image::mainTexture() const { return _sprite ? _sprite->texture.get() : nullptr; }

Rect Image::DrawingRect() const {
    RectTransform& rt = rectTransform();
    Rect r = rt.rect();
    if (!_preserveAspect || !_sprite || _sprite->rect.height <= 0.0f || r.height <= 0.0f) return r;
    const float spriteRatio = _sprite->rect.width / _sprite->rect.height;
    const float rectRatio = r.width / r.height;
    const Vector2 pivot = rt.pivot();
    if (spriteRatio > rectRatio) {
        const float old = r.height;
        r.height = r.width / spriteRatio;
        // Spare space is split by the pivot, which keeps the pivot point in place. A 200 x 100
        // rect with a 4:1 sprite gets height 50, and with pivot.y 0.5 its bottom edge moves up by
        // 25.
        r.y += (old - r.height) * pivot.y;
    } else {
        const float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

void Image::OnPopulateMesh(std::vector<UIVertex>& v) const {
    const Rect r = DrawingRect();
    Vector2 uvMin(0.0f, 0.0f), uvMax(1.0f, 1.0f);
    if (_sprite && _sprite->texture && _sprite->texture->width() > 0 && _sprite->texture->height() > 0) {
        const Vector2 tex(static_cast<float>(_sprite->texture->width()),
                          static_cast<float>(_sprite->texture->height()));
        // Pixels become fractions of the texture: a sprite at x 64, 32 wide, in a 256 wide texture
        // spans 0.25 to 0.375.
        uvMin = Vector2(_sprite->rect.x / tex.x, _sprite->rect.y / tex.y);
        uvMax = Vector2(_sprite->rect.xMax() / tex.x, _sprite->rect.yMax() / tex.y);
    }
    const Color32 color = VertexColor();
    if (_type == Type::Filled)
        AddFilled(v, r, uvMin, uvMax, color);
    else
        AddQuad(v, r.min(), r.max(), color, uvMin, uvMax);
}

void Image::AddFilled(std::vector<UIVertex>& v, const Rect& r, Vector2 uvMin, Vector2 uvMax, Color32 color) const {
    const float fill = _fillAmount;
    if (fill <= 0.0f) return;
    if (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical) {
        const int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
        Vector2 lo = r.min(), hi = r.max();
        const float length = (hi[axis] - lo[axis]) * fill;
        // Origin 1 keeps the right or top end; other values keep the left or bottom. A 200 wide
        // rect filled to 0.25 from origin 1 shows its last 50 units.
        if (_fillOrigin == 1)
            lo[axis] = hi[axis] - length;
        else
            hi[axis] = lo[axis] + length;
        // Coordinates are taken against the full rect, so the picture is cut off and not squeezed
        // into the smaller quad.
        AddQuad(v, lo, hi, color, UvAt(lo, r, uvMin, uvMax), UvAt(hi, r, uvMin, uvMax));
        return;
    }

    // Radial: the rect cut by a sector around a pivot, drawn as a fan from the pivot. The
    // angles are taken in the rect's normalised space, so a quarter turn always reaches a
    // corner or an edge midpoint whatever the aspect. Each origin names the clockwise start
    // direction; counter-clockwise fills start from the far end of the same sweep.
    const Rect unit(0.0f, 0.0f, 1.0f, 1.0f);
    float sweep = 360.0f;
    Vector2 pivot(0.5f, 0.5f);
    float cwStart = -90.0f;
    // Keeps the table index within 0..3 for whatever integer was set; 5 acts as 1.
    const int o = _fillOrigin & 3;
    if (_fillMethod == FillMethod::Radial360) {
        const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        cwStart = starts[o];
    } else if (_fillMethod == FillMethod::Radial180) {
        sweep = 180.0f;
        const Vector2 pivots[4] = {Vector2(0.5f, 0.0f), Vector2(0.0f, 0.5f), Vector2(0.5f, 1.0f), Vector2(1.0f, 0.5f)};
        const float starts[4] = {180.0f, 90.0f, 0.0f, -90.0f};
        pivot = pivots[o];
        cwStart = starts[o];
    } else {
        sweep = 90.0f;
        const Vector2 pivots[4] = {Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(1.0f, 0.0f)};
        const float starts[4] = {90.0f, 0.0f, 270.0f, 180.0f};
        pivot = pivots[o];
        cwStart = starts[o];
    }
    const float amount = sweep * fill;
    // Radial180 from the bottom runs clockwise from 180 down to 0; counter-clockwise it starts at
    // 180 - 180 = 0 and climbs to 180.
    const float start = _fillClockwise ? cwStart : cwStart - sweep;
    auto angleAt = [&](float u) { return _fillClockwise ? start - u : start + u; };

    std::vector<float> stops{0.0f};
    const Vector2 corners[4] = {Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(1.0f, 0.0f)};
    for (const Vector2& c : corners) {
        const Vector2 d = c - pivot;
        // For Radial90 the pivot is itself a corner and has no direction from itself.
        if (d.sqrMagnitude() < 1e-8f) continue;
        const float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // Degrees travelled from the start to this corner. For a clockwise Radial360 from the
        // bottom the corners lie at 45, 135, 225 and 315, so a half fill has the stops 0, 45, 135
        // and 180 and draws three triangles.
        const float u = Mathf::Repeat(_fillClockwise ? start - a : a - start, 360.0f);
        // Corners on the first or last ray are left out, since those rays are stops already and a
        // repeat would add an empty triangle.
        if (u > 1e-4f && u < amount - 1e-4f) stops.push_back(u);
    }
    std::sort(stops.begin(), stops.end());
    // Can follow the sort because each corner kept above is smaller than amount.
    stops.push_back(amount);

    auto toRect = [&](Vector2 p) { return Vector2(r.x + p.x * r.width, r.y + p.y * r.height); };
    auto vertex = [&](Vector2 p) {
        const Vector2 q = toRect(p);
        return UIVertex{Vector3(q.x, q.y, 0.0f), color, UvAt(q, r, uvMin, uvMax)};
    };
    const UIVertex centre = vertex(pivot);
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        v.push_back(centre);
        v.push_back(vertex(ExitPoint(unit, pivot, angleAt(stops[i]))));
        v.push_back(vertex(ExitPoint(unit, pivot, angleAt(stops[i + 1]))));
    }
}

void RawImage::SetNativeSize() {
    if (!_texture) return;
    RectTransform& rt = rectTransform();
    rt.SetAnchorMax(rt.anchorMin());
    // One texel becomes one unit, with no pixels-per-unit scaling: a 256 wide texture showing a
    // uvRect of width 0.5 gets 128.
    rt.SetSizeDelta(Vector2(_texture->width() * _uvRect.width, _texture->height() * _uvRect.height));
}

void RawImage::OnPopulateMesh(std::vector<UIVertex>& v) const {
    const Rect r = rectTransform().rect();
    AddQuad(v, r.min(), r.max(), VertexColor(), _uvRect.min(), _uvRect.max());
}

}  // namespace engine::ui
