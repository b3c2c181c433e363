#pragma once
// Immediate 2D drawing in screen pixels: origin at the bottom-left corner, y up (the space of
// Input.mousePosition and Camera.WorldToScreenPoint). Everything is alpha-blended and drawn in
// call order. The world drawing and the UI both draw through this; headless it only counts.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

struct Vertex2D {
    Vector2 position;
    Color color = Color::white;
    Vector2 uv;  // (0, 0) is the texture's bottom-left
};

// What was drawn, for tests and the frame statistics.
struct DrawCounts {
    int triangles = 0;
    int rects = 0;
    int lines = 0;
    int textures = 0;
    int texts = 0;
    void Clear() { *this = DrawCounts{}; }
};

class Draw2D {
public:
    virtual ~Draw2D() = default;

    // Drawable size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void FillRect(const Rect& rect, const Color& color) = 0;
    virtual void DrawRect(const Rect& rect, const Color& color, float thickness = 1.0f);
    virtual void DrawLine(Vector2 a, Vector2 b, const Color& color, float width = 1.0f) = 0;
    // Triangles, three vertices each; a null texture draws vertex colours alone.
    virtual void DrawTriangles(const Texture2D* texture, std::span<const Vertex2D> vertices) = 0;
    // Indexed triangles.
    virtual void DrawGeometry(const Texture2D* texture, std::span<const Vertex2D> vertices,
                              std::span<const int> indices) = 0;
    // `uv` selects the part of the texture, normalised, bottom-left origin.
    virtual void DrawTexture(const Texture2D& texture, const Rect& dest, const Color& tint = Color::white,
                             const Rect& uv = Rect(0, 0, 1, 1)) = 0;
    // One line of UTF-8 text whose box has its bottom-left corner at `position`; pixelSize
    // is the font's height in pixels. DejaVu Sans, and a fallback font for what it lacks.
    virtual void DrawText(std::string_view utf8, Vector2 position, int pixelSize, const Color& color) = 0;
    // Width and height of the box DrawText would fill (the same with and without a window).
    virtual Vector2 MeasureText(std::string_view utf8, int pixelSize) = 0;
    // Limits drawing to `rect` until cleared; nullptr clears.
    virtual void SetClipRect(const Rect* rect) = 0;

    // A filled convex polygon.
    void FillConvexPolygon(std::span<const Vector2> points, const Color& color);

    const DrawCounts& counts() const { return _counts; }
    void ResetCounts() { _counts.Clear(); }

protected:
    DrawCounts _counts;
};

}  // namespace engine
