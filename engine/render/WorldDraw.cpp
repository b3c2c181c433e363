/*
 * Draws 3D shapes through a 2D triangle interface: corners are moved into camera space, cut at the
 * near plane, projected to pixels and given one flat colour from the lighting. Untextured
 * triangles collect in a batch that is sent when it grows large, before a textured polygon, or on
 * destruction. There is no depth buffer and nothing here sorts, so later shapes cover earlier ones
 * and the caller has to draw from back to front. Camera and output size are read once in the
 * constructor, so an instance suits one view of one frame.
 */
#include "engine/render/WorldDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace engine {

namespace {

constexpr int kCircleSegments = 24;

Color Clamp01(const Color& c) {
    return Color(Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a));
}

}  // namespace

// Takes a snapshot of the global settings, so shading does not look them up for each face. Without
// a sun, hasSun keeps its default and Shade uses its fixed light.
WorldLighting WorldLighting::FromSettings() {
    WorldLighting l;
    l.sky = RenderSettings::ambientSkyColor();
    l.equator = RenderSettings::ambientEquatorColor();
    l.ground = RenderSettings::ambientGroundColor();
    l.ambientIntensity = RenderSettings::ambientIntensity();
    if (Light* sun = RenderSettings::sun()) {
        l.hasSun = true;
        l.sunDirection = sun->transform().forward().normalized();
        l.sunColor = sun->color * sun->intensity;
    }
    static const int tintId = Shader::PropertyToID("_TimeOfDayColor");
    // The tint keeps its default unless the global colour has been set. Its alpha is forced to 1
    // because the tint is meant for the colour channels.
    if (Shader::HasGlobalVector(tintId)) {
        l.tint = Shader::GetGlobalColor(tintId);
        l.tint.a = 1.0f;
    }
    return l;
}

WorldDraw::WorldDraw(Draw2D& out, const Camera& camera, const WorldLighting& lighting)
    : _out(out), _camera(camera), _light(lighting) {
    _camPos = camera.transform().position();
    _camInv = Quaternion::Inverse(camera.transform().rotation());
    // Half the vertical view angle's tangent: 90 degrees gives 1. The clamp keeps it positive and
    // finite, since 0 would divide by zero in ToScreen and 180 has no finite tangent.
    _tanHalf = std::tan(std::clamp(camera.fieldOfView, 1e-3f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    _aspect = camera.aspect();
    // The near distance stays above zero because projection divides by depth.
    _near = std::max(camera.nearClipPlane, 1e-4f);
    _width = static_cast<float>(out.width());
    _height = static_cast<float>(out.height());
}

// Sends what is still batched, so the Draw2D passed in has to outlive this object.
WorldDraw::~WorldDraw() { Flush(); }

Color WorldDraw::Shade(const Color& base, const Vector3& normal, bool lit) const {
    Color rgb = base;
    if (lit) {
        const Vector3 n = normal.normalized();
        if (_light.hasSun) {
            // Blends by how far the face tilts: straight up takes the sky colour, sideways the
            // equator, straight down the ground. A normal with y = 0.5 is halfway between equator
            // and sky.
            Color amb = n.y >= 0.0f ? Color::Lerp(_light.equator, _light.sky, n.y)
                                    : Color::Lerp(_light.equator, _light.ground, -n.y);
            amb = amb * _light.ambientIntensity;
            // sunDirection is the way the light travels, so it is negated to point towards the
            // sun. Faces turned away get 0 instead of negative light.
            const float diffuse = std::max(0.0f, Vector3::Dot(n, -_light.sunDirection));
            // Some light everywhere keeps faces turned from the sun, and the night, readable, and no more
            // than full light keeps a surface's own colour from washing out.
            Color light = amb + _light.sunColor * diffuse;
            light = Color(std::clamp(light.r, 0.4f, 1.0f), std::clamp(light.g, 0.4f, 1.0f),
                          std::clamp(light.b, 0.4f, 1.0f), 1.0f);
            rgb = Color(base.r * light.r, base.g * light.g, base.b * light.b, base.a);
        } else {
            // No sun: a fixed soft light from above keeps faces apart.
            static const Vector3 kFromAbove = Vector3(0.4f, 1.0f, -0.3f).normalized();
            // Ranges from 0.6 for faces turned away from the light to 1 for those facing it
            // squarely.
            const float k = 0.6f + 0.4f * std::max(0.0f, Vector3::Dot(n, kFromAbove));
            rgb = Color(base.r * k, base.g * k, base.b * k, base.a);
        }
    }
    // A sun and the ambient colours already carry the day's colour; tinting those surfaces
    // again would darken the night twice over.
    if (!lit || !_light.hasSun) rgb = Color(rgb.r * _light.tint.r, rgb.g * _light.tint.g, rgb.b * _light.tint.b, rgb.a);
    return Clamp01(rgb);
}

// Distance along the viewing direction, not straight-line distance; it is negative behind the
// camera.
float WorldDraw::Depth(const Vector3& world) const { return (_camInv * (world - _camPos)).z; }

// With a height of 720, a 90 degree view and depth 10, one unit covers 360 / 10 = 36 pixels.
// Depths nearer than the near plane count as the near plane, which avoids dividing by zero.
float WorldDraw::PixelsPerUnit(float depth) const { return _height * 0.5f / (_tanHalf * std::max(depth, _near)); }

// Expects a point already in camera space with positive z. With a 90 degree view and height 720, y
// = 5 at z = 10 gives 0.5, then 0.75 * 720 = 540 pixels from the bottom.
Vector2 WorldDraw::ToScreen(const Vector3& v) const {
    const float ndcX = v.x / (v.z * _tanHalf * _aspect);
    const float ndcY = v.y / (v.z * _tanHalf);
    return Vector2((ndcX + 1.0f) * 0.5f * _width, (ndcY + 1.0f) * 0.5f * _height);
}

// Fills out with screen points, depths and uvs, treating two points as a line segment and more as
// a closed polygon. It returns false when nothing drawable is left. Points without a matching uv
// get zero.
bool WorldDraw::ProjectClipped(std::span<const Vector3> points, std::span<const Vector2> uvs,
                               std::vector<Projected>& out) const {
    out.clear();
    const std::size_t n = points.size();
    if (n < 2) return false;
    auto cam = [&](std::size_t i) { return _camInv * (points[i] - _camPos); };
    auto uv = [&](std::size_t i) { return i < uvs.size() ? uvs[i] : Vector2::zero; };
    if (n == 2) {
        Vector3 a = cam(0), b = cam(1);
        if (a.z < _near && b.z < _near) return false;
        // At most one end is behind the plane here, so the depths differ and the division is
        // valid. With a.z = -1, b.z = 3 and a near distance of 1, t is 2 / 4, so a moves halfway
        // towards b.
        if (a.z < _near) a = Vector3::LerpUnclamped(a, b, (_near - a.z) / (b.z - a.z));
        if (b.z < _near) b = Vector3::LerpUnclamped(b, a, (_near - b.z) / (a.z - b.z));
        out.push_back(Projected{ToScreen(a), a.z, uv(0)});
        out.push_back(Projected{ToScreen(b), b.z, uv(1)});
        return true;
    }
    // Sutherland-Hodgman against the near plane.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vector3 a = cam(i), b = cam(j);
        const bool ina = a.z >= _near, inb = b.z >= _near;
        if (ina) out.push_back(Projected{ToScreen(a), a.z, uv(i)});
        // The edge crosses the plane, so the crossing point is added with its uv interpolated to
        // match. A triangle with one corner behind the camera comes out with four points.
        if (ina != inb) {
            const float t = (_near - a.z) / (b.z - a.z);
            const Vector3 p = Vector3::LerpUnclamped(a, b, t);
            out.push_back(Projected{ToScreen(p), p.z, Vector2::LerpUnclamped(uv(i), uv(j), t)});
        }
    }
    return out.size() >= 3;
}

// Splits the polygon into triangles around its first corner, so it has to be convex: 5 corners
// give 3 triangles.
void WorldDraw::Emit(const std::vector<Projected>& fan, const Color& color, const Texture2D* texture) {
    if (fan.size() < 3) return;
    if (texture) {
        // Textured triangles go out at once, so the batch is sent first to keep the drawing order.
        Flush();
        std::vector<Vertex2D> tris;
        for (std::size_t i = 1; i + 1 < fan.size(); ++i)
            for (std::size_t k : {std::size_t{0}, i, i + 1}) tris.push_back(Vertex2D{fan[k].screen, color, fan[k].uv});
        _out.DrawTriangles(texture, tris);
        return;
    }
    for (std::size_t i = 1; i + 1 < fan.size(); ++i)
        for (std::size_t k : {std::size_t{0}, i, i + 1})
            _batch.push_back(Vertex2D{fan[k].screen, color, Vector2::zero});
    // Limits how far the batch grows. The check comes after adding, and Disc and Line add without
    // it, so the size can pass this mark for a while.
    if (_batch.size() > 30000) Flush();
}

void WorldDraw::Flush() {
    if (_batch.empty()) return;
    _out.DrawTriangles(nullptr, _batch);
    _batch.clear();
}

// Culls, clips, shades and emits one flat convex polygon. Facing is judged from the average of its
// corners; a face seen exactly edge-on counts as turned away. normal need not have unit length, as
// only its sign matters here and Shade normalises it.
void WorldDraw::Polygon(std::span<const Vector3> points, const Vector3& normal, const Color& color, bool doubleSided,
                        const Texture2D* texture, std::span<const Vector2> uvs, bool lit) {
    if (points.size() < 3) return;
    Vector3 center;
    for (const auto& p : points) center += p;
    center /= static_cast<float>(points.size());
    Vector3 n = normal;
    const bool facing = Vector3::Dot(n, _camPos - center) > 0.0f;
    if (!facing) {
        if (!doubleSided) return;
        // The back of a double-sided polygon is lit as if its normal pointed at the viewer.
        n = -n;
    }
    if (!ProjectClipped(points, uvs, _scratch)) return;
    Emit(_scratch, Shade(color, n, lit), texture);
}

// Builds each shape in its own local units and moves it to world space with m: the box has sides
// of 1, the cylinder is 2 high with radius 0.5, the plane is 10 x 10. The uv corners run bottom
// left, top left, top right, bottom right, in the same order as the corners of the quad and plane.
void WorldDraw::Shape(PrimitiveShape shape, const Matrix4x4& m, const Color& color, const Texture2D* texture,
                      Vector2 uvOffset, Vector2 uvScale) {
    auto P = [&](float x, float y, float z) { return m.MultiplyPoint3x4(Vector3(x, y, z)); };
    auto N = [&](float x, float y, float z) { return m.MultiplyVector(Vector3(x, y, z)).normalized(); };
    const Vector2 quadUv[4] = {uvOffset, uvOffset + Vector2(0, uvScale.y), uvOffset + uvScale,
                               uvOffset + Vector2(uvScale.x, 0)};
    switch (shape) {
        case PrimitiveShape::Box: {
            // Faces as (normal, four corners); only those facing the camera survive culling.
            struct Face {
                Vector3 n;
                Vector3 c[4];
            };
            const float h = 0.5f;
            const Face faces[6] = {
                {{0, 1, 0}, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}},
                {{0, -1, 0}, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}},
                {{1, 0, 0}, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}},
                {{-1, 0, 0}, {{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}},
                {{0, 0, 1}, {{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}}},
                {{0, 0, -1}, {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}},
            };
            for (const Face& f : faces) {
                const Vector3 pts[4] = {P(f.c[0].x, f.c[0].y, f.c[0].z), P(f.c[1].x, f.c[1].y, f.c[1].z),
                                        P(f.c[2].x, f.c[2].y, f.c[2].z), P(f.c[3].x, f.c[3].y, f.c[3].z)};
                Polygon(pts, N(f.n.x, f.n.y, f.n.z), color, false, texture,
                        texture ? std::span<const Vector2>(quadUv) : std::span<const Vector2>{});
            }
            break;
        }
        case PrimitiveShape::Cylinder: {
            constexpr int kSides = 16;
            Vector3 top[kSides], bottom[kSides];
            for (int i = 0; i < kSides; ++i) {
                const float a = static_cast<float>(i) / kSides * 2.0f * Mathf::PI;
                const float x = 0.5f * std::cos(a), z = 0.5f * std::sin(a);
                top[i] = P(x, 1.0f, z);
                bottom[i] = P(x, -1.0f, z);
            }
            for (int i = 0; i < kSides; ++i) {
                const int j = (i + 1) % kSides;
                // The half step puts the side's normal at the middle of the face, not at one of
                // its edges.
                const float a = (static_cast<float>(i) + 0.5f) / kSides * 2.0f * Mathf::PI;
                const Vector3 side[4] = {bottom[i], top[i], top[j], bottom[j]};
                Polygon(side, N(std::cos(a), 0.0f, std::sin(a)), color, false);
            }
            Polygon(top, N(0, 1, 0), color, false);
            Polygon(bottom, N(0, -1, 0), color, false);
            break;
        }
        case PrimitiveShape::Quad: {
            const Vector3 pts[4] = {P(-0.5f, -0.5f, 0), P(-0.5f, 0.5f, 0), P(0.5f, 0.5f, 0), P(0.5f, -0.5f, 0)};
            // The quad's front looks along negative z; being double-sided, it also shows from
            // behind.
            Polygon(pts, N(0, 0, -1), color, true, texture, quadUv);
            break;
        }
        case PrimitiveShape::Plane: {
            const Vector3 pts[4] = {P(-5, 0, -5), P(-5, 0, 5), P(5, 0, 5), P(5, 0, -5)};
            Polygon(pts, N(0, 1, 0), color, true, texture, quadUv);
            break;
        }
        case PrimitiveShape::Sphere: {
            const Vector3 c = P(0, 0, 0);
            // A ball is drawn as a round disc, so the largest axis scale decides: a scale of (1,
            // 2, 1) gives radius 1.
            const float r = 0.5f * std::max({m.MultiplyVector(Vector3(1, 0, 0)).magnitude(),
                                             m.MultiplyVector(Vector3(0, 1, 0)).magnitude(),
                                             m.MultiplyVector(Vector3(0, 0, 1)).magnitude()});
            Disc(c, r, color, true);
            // A smaller, brighter disc towards the light reads as a ball from above.
            const Vector3 toCam = (_camPos - c).normalized();
            Disc(c + toCam * (r * 0.5f) + Vector3(0, r * 0.25f, 0), r * 0.45f, Color::Lerp(color, Color::white, 0.25f),
                 true);
            break;
        }
    }
}

// A circle that always faces the screen. It is not clipped at the near plane: once its centre is
// nearer than that, the whole disc is skipped.
void WorldDraw::Disc(const Vector3& center, float radius, const Color& color, bool lit) {
    const Vector3 v = _camInv * (center - _camPos);
    if (v.z < _near || radius <= 0.0f) return;
    const Vector2 c = ToScreen(v);
    // At least one pixel, so distant discs do not vanish.
    const float r = std::max(radius * PixelsPerUnit(v.z), 1.0f);
    if (c.x + r < 0 || c.y + r < 0 || c.x - r > _width || c.y - r > _height) return;
    // The normal points at the camera, as the disc does, giving one shade for the whole of it.
    const Color shaded = Shade(color, (_camPos - center), lit);
    // Tiny discs make do with 8 triangles instead of 24.
    const int segments = r < 4.0f ? 8 : kCircleSegments;
    for (int i = 0; i < segments; ++i) {
        const float a0 = static_cast<float>(i) / segments * 2.0f * Mathf::PI;
        const float a1 = static_cast<float>(i + 1) / segments * 2.0f * Mathf::PI;
        _batch.push_back(Vertex2D{c, shaded, {}});
        _batch.push_back(Vertex2D{c + Vector2(std::cos(a0), std::sin(a0)) * r, shaded, {}});
        _batch.push_back(Vertex2D{c + Vector2(std::cos(a1), std::sin(a1)) * r, shaded, {}});
    }
}

// A flat polygon in the world, so unlike Disc it is foreshortened and clipped at the near plane.
// The uvs inscribe the circle in the texture: angle 0 reads (1, 0.5). It is unlit but still
// tinted.
void WorldDraw::GroundDisc(const Vector3& center, float radius, const Color& color, const Texture2D* texture) {
    Vector3 pts[kCircleSegments];
    Vector2 uvs[kCircleSegments];
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a = static_cast<float>(i) / kCircleSegments * 2.0f * Mathf::PI;
        pts[i] = center + Vector3(std::cos(a), 0.0f, std::sin(a)) * radius;
        uvs[i] = Vector2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    Polygon(pts, Vector3::up, color, true, texture, uvs, false);
}

// Draws a quad in screen space around the projected segment. Widths are in world units and scaled
// by each end's own depth, so the line tapers with distance, down to one pixel.
void WorldDraw::Line(const Vector3& a, const Vector3& b, const Color& ca, const Color& cb, float widthA, float widthB) {
    const Vector3 pts[2] = {a, b};
    std::vector<Projected> seg;
    if (!ProjectClipped(pts, {}, seg) || seg.size() < 2) return;
    const Projected& p0 = seg[0];
    const Projected& p1 = seg[1];
    Vector2 dir = p1.screen - p0.screen;
    // Ends less than 0.001 pixels apart give no usable direction, for instance when looking
    // straight along the line.
    if (dir.sqrMagnitude() < 1e-6f) return;
    dir = dir.normalized();
    const Vector2 side(-dir.y, dir.x);
    const float w0 = std::max(widthA * PixelsPerUnit(p0.depth), 1.0f) * 0.5f;
    const float w1 = std::max(widthB * PixelsPerUnit(p1.depth), 1.0f) * 0.5f;
    const Color c0 = Shade(ca, Vector3::up, false), c1 = Shade(cb, Vector3::up, false);
    const Vertex2D q[4] = {{p0.screen + side * w0, c0, {}},
                           {p0.screen - side * w0, c0, {}},
                           {p1.screen - side * w1, c1, {}},
                           {p1.screen + side * w1, c1, {}}};
    for (int k : {0, 1, 2, 0, 2, 3}) _batch.push_back(q[k]);
}

// u and v span the circle's plane and should be perpendicular and of unit length, or the outline
// becomes an ellipse. The last step returns to angle 0 and closes the ring.
void WorldDraw::WireCircle(const Vector3& center, const Vector3& u, const Vector3& v, float radius,
                           const Color& color) {
    constexpr int kSegments = 32;
    Vector3 prev = center + u * radius;
    for (int i = 1; i <= kSegments; ++i) {
        const float a = static_cast<float>(i) / kSegments * 2.0f * Mathf::PI;
        const Vector3 p = center + (u * std::cos(a) + v * std::sin(a)) * radius;
        // Zero width comes out one pixel wide through Line's minimum.
        Line(prev, p, color, color, 0.0f, 0.0f);
        prev = p;
    }
}

}  // namespace engine
