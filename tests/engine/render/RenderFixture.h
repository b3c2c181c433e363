/*
 * Gives rendering tests an engine with a headless render system, and optionally a backend that
 * keeps what is drawn in memory. BeginFrame empties the records, the draw calls fill them, and a
 * test reads them through the fixture's recorder pointer. Both fixtures reset the global render
 * state before installing their system, and the shared TearDown resets it again so that no state
 * leaks into the next test.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Rendering.h"
#include "tests/support/EngineTest.h"

// Records the triangles and calls the world drawing and the overlays make.
class RecordingBackend final : public engine::RenderBackend {
public:
    // The kind of call is "rect", "line" or "texture", or "text:" followed by the drawn string.
    // Positions and sizes are not kept, so tests can check order, colour and wording.
    struct Call {
        std::string what;
        engine::Color color;
    };
    RecordingBackend(int w, int h) : _w(w), _h(h) {}

    bool headless() const override { return true; }
    int width() const override { return _w; }
    int height() const override { return _h; }
    void FillRect(const engine::Rect&, const engine::Color& c) override { calls.push_back({"rect", c}); }
    void DrawLine(engine::Vector2, engine::Vector2, const engine::Color& c, float) override {
        calls.push_back({"line", c});
    }
    // Vertices are stored flat, three to a triangle, so a span of six adds two to the inherited
    // triangle count.
    void DrawTriangles(const engine::Texture2D*, std::span<const engine::Vertex2D> v) override {
        for (const auto& x : v) vertices.push_back(x);
        _counts.triangles += static_cast<int>(v.size() / 3);
    }
    // Indices are resolved here, so the list has the same flat form as for DrawTriangles: corners
    // a, b, c, d with indices 0, 1, 2, 0, 2, 3 are stored as a, b, c, a, c, d.
    void DrawGeometry(const engine::Texture2D*, std::span<const engine::Vertex2D> v,
                      std::span<const int> idx) override {
        for (int i : idx) vertices.push_back(v[static_cast<std::size_t>(i)]);
    }
    void DrawTexture(const engine::Texture2D&, const engine::Rect&, const engine::Color& c,
                     const engine::Rect&) override {
        calls.push_back({"texture", c});
    }
    void DrawText(std::string_view t, engine::Vector2, int, const engine::Color& c) override {
        calls.push_back({"text:" + std::string(t), c});
    }
    // A made-up metric that needs no font: each byte is as wide as the text is high, so "abc" at
    // 10 px measures 30 by 10.
    engine::Vector2 MeasureText(std::string_view t, int px) override {
        return engine::Vector2(static_cast<float>(t.size() * px), static_cast<float>(px));
    }
    void SetClipRect(const engine::Rect*) override {}
    // Clearing at the start and not in Present leaves a finished frame readable until the next one
    // begins. The presented counter is left alone and runs on across frames.
    void BeginFrame(const engine::Color& c) override {
        vertices.clear();
        calls.clear();
        clear = c;
    }
    bool CaptureFrame(const std::string&) override { return false; }
    void Present() override { ++presented; }
    engine::Resolution displayResolution() const override { return {1920, 1080, 60}; }
    void SetResolution(int w, int h, bool, int) override {
        _w = w;
        _h = h;
    }
    bool fullScreen() const override { return false; }
    void SetFullScreen(bool) override {}
    void SetVSync(int) override {}

    std::vector<engine::Vertex2D> vertices;  // this frame's triangles
    std::vector<Call> calls;
    engine::Color clear;
    int presented = 0;

private:
    int _w, _h;
};

// A fresh engine with a headless rendering system per test.
class RenderFixture : public EngineTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    void SetUp() override {
        engine::ResetRenderGlobals();
        // Before :: the name engine is the namespace; as an argument it is the engine object
        // inherited from the base fixture.
        rendering = engine::InstallRendering(engine, true, engine::WindowOptions{"test", 800, 600});
    }
    void TearDown() override { engine::ResetRenderGlobals(); }

    // The main camera at `position` looking at `target`.
    engine::Camera* MakeCamera(const engine::Vector3& position, const engine::Vector3& target, float fov = 60.0f) {
        auto* go = engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform().SetPosition(position);
        // Must follow SetPosition, since the direction to the target depends on where the camera
        // stands.
        go->transform().LookAt(target);
        auto* cam = go->AddComponent<engine::Camera>();
        cam->fieldOfView = fov;
        return cam;
    }

    engine::RenderSystem* rendering = nullptr;
};

// The same, drawing into a RecordingBackend.
class RecordingFixture : public RenderFixture {
protected:
    // Replaces the base SetUp without calling it, so the recording system is installed in place of
    // the default one and not beside it.
    void SetUp() override {
        engine::ResetRenderGlobals();
        auto backend = std::make_unique<RecordingBackend>(800, 600);
        // The raw pointer is taken before the move empties the unique_ptr. It does not own the
        // backend and is valid only while the render system keeps it alive.
        recorder = backend.get();
        rendering = engine.AddSystem<engine::RenderSystem>(std::move(backend));
    }
    RecordingBackend* recorder = nullptr;
};
