#pragma once
// Draws world-space shapes through a camera onto the 2D surface: near-plane clipping,
// perspective projection, back-face culling, hemisphere-ambient plus sun shading and the
// global "_TimeOfDayColor" tint. Consecutive untextured triangles go out as one batch.
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;

struct WorldLighting {
    bool hasSun = false;
    Vector3 sunDirection = Vector3(0.0f, -1.0f, 0.0f);  // where the light travels
    Color sunColor = Color::white;                      // colour × intensity
    Color sky, equator, ground;
    float ambientIntensity = 1.0f;
    Color tint = Color::white;  // "_TimeOfDayColor" when set
    // The current render settings, sun and global tint.
    static WorldLighting FromSettings();
};

class WorldDraw {
public:
    WorldDraw(Draw2D& out, const Camera& camera, const WorldLighting& lighting);
    ~WorldDraw();

    const Camera& camera() const { return _camera; }
    Draw2D& surface() { return _out; }

    // Shaded colour of a surface with this world normal (unlit: only the tint).
    Color Shade(const Color& base, const Vector3& normal, bool lit = true) const;
    // Camera-space depth of a world point (along the view axis).
    float Depth(const Vector3& world) const;
    // Screen pixels per world unit at a depth.
    float PixelsPerUnit(float depth) const;

    // A flat convex polygon (triangle fan). Unless double-sided it is skipped when its normal
    // faces away from the camera. uvs, when given, pair with the points.
    void Polygon(std::span<const Vector3> points, const Vector3& normal, const Color& color, bool doubleSided,
                 const Texture2D* texture = nullptr, std::span<const Vector2> uvs = {}, bool lit = true);
    void Shape(PrimitiveShape shape, const Matrix4x4& localToWorld, const Color& color,
               const Texture2D* texture = nullptr, Vector2 uvOffset = Vector2::zero, Vector2 uvScale = Vector2::one);
    // A disc facing the camera, radius in world units.
    void Disc(const Vector3& center, float radius, const Color& color, bool lit = false);
    // A horizontal disc (normal up).
    void GroundDisc(const Vector3& center, float radius, const Color& color, const Texture2D* texture = nullptr);
    // A band between two points, widths in world units, at least one pixel wide.
    void Line(const Vector3& a, const Vector3& b, const Color& ca, const Color& cb, float widthA, float widthB);
    // Outline of a circle in a plane through `center` spanned by axes u and v.
    void WireCircle(const Vector3& center, const Vector3& u, const Vector3& v, float radius, const Color& color);

    void Flush();

private:
    struct Projected {
        Vector2 screen;
        float depth;
        Vector2 uv;
    };
    bool ProjectClipped(std::span<const Vector3> points, std::span<const Vector2> uvs,
                        std::vector<Projected>& out) const;
    Vector2 ToScreen(const Vector3& cameraSpace) const;
    void Emit(const std::vector<Projected>& fan, const Color& color, const Texture2D* texture);

    Draw2D& _out;
    const Camera& _camera;
    WorldLighting _light;
    Vector3 _camPos;
    Quaternion _camInv;
    float _tanHalf = 0.0f;
    float _aspect = 1.0f;
    float _near = 0.3f;
    float _width = 0.0f;
    float _height = 0.0f;
    std::vector<Vertex2D> _batch;
    std::vector<Projected> _scratch;
};

}  // namespace engine
