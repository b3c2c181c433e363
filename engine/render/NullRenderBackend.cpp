// The headless backend: a virtual screen that counts what would have been drawn, when asked.
#include "engine/core/Log.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderBackend.h"

namespace engine {

namespace {

// Stands in for a window by keeping only a size, two flags and the draw counts inherited from
// Draw2D. Drawing calls discard their geometry and raise a counter, whatever the counting flag
// says; the flag is only reported through drawsFrames(). Size and full-screen changes are stored
// and read back, while text is measured with the real fonts.
class NullRenderBackend final : public RenderBackend {
public:
    NullRenderBackend(int width, int height) : _width(width), _height(height) {}

    bool headless() const override { return true; }
    bool drawsFrames() const override { return _countDraws; }
    void SetCountDraws(bool count) override { _countDraws = count; }
    int width() const override { return _width; }
    int height() const override { return _height; }

    void FillRect(const Rect&, const Color&) override { ++_counts.rects; }
    void DrawLine(Vector2, Vector2, const Color&, float) override { ++_counts.lines; }
    void DrawTriangles(const Texture2D* texture, std::span<const Vertex2D> vertices) override {
        // Integer division drops an incomplete last triangle: 7 vertices count as 2.
        _counts.triangles += static_cast<int>(vertices.size() / 3);
        if (texture) ++_counts.textures;
    }
    void DrawGeometry(const Texture2D* texture, std::span<const Vertex2D>, std::span<const int> indices) override {
        // Counted from the indices, since shared vertices would give too few: a quad of 4 vertices
        // and 6 indices is 2 triangles.
        _counts.triangles += static_cast<int>(indices.size() / 3);
        if (texture) ++_counts.textures;
    }
    void DrawTexture(const Texture2D&, const Rect&, const Color&, const Rect&) override { ++_counts.textures; }
    void DrawText(std::string_view text, Vector2, int, const Color&) override {
        if (!text.empty()) ++_counts.texts;
    }
    Vector2 MeasureText(std::string_view text, int pixelSize) override {
        return Fonts::Instance().Measure(text, pixelSize);
    }
    void SetClipRect(const Rect*) override {}

    // Does not clear the counts, so they add up across frames until ResetCounts().
    void BeginFrame(const Color&) override {}
    bool CaptureFrame(const std::string& path) override {
        Log::Warning("screenshot " + path + " not taken: no window");
        return false;
    }
    void Present() override {}

    // Fixed, so it does not follow SetResolution().
    Resolution displayResolution() const override { return Resolution{1920, 1080, 60}; }
    void SetResolution(int width, int height, bool fullScreen, int) override {
        _width = width;
        _height = height;
        _fullScreen = fullScreen;
    }
    bool fullScreen() const override { return _fullScreen; }
    void SetFullScreen(bool fullScreen) override { _fullScreen = fullScreen; }
    void SetVSync(int) override {}

private:
    int _width;
    int _height;
    bool _fullScreen = false;
    bool _countDraws = false;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateNullRenderBackend(int width, int height) {
    // Each side falls back separately: 0 x 600 becomes 1280 x 600.
    return std::make_unique<NullRenderBackend>(width > 0 ? width : 1280, height > 0 ? height : 720);
}

}  // namespace engine
