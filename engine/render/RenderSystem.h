#pragma once
// The rendering service of an engine. In the frame's render step (after LateUpdate) it
//   1. samples trails and works out which renderers any enabled camera sees, telling the
//      renderers whose visibility changed;
//   2. draws the world through the main camera (or, without one, the first enabled camera):
//      renderers, particles, projectors and instanced meshes in render-queue order, lower
//      objects before higher ones and far before near within a queue, then debug shapes;
//   3. runs the overlays (the UI) in their order, then the Dear ImGui frame;
//   4. writes requested screenshots and presents the frame.
// Cameras, renderers, lights, projectors and particle systems register themselves while
// enabled.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Renderer;
class TrailRenderer;
class Light;
class Projector;
class ParticleSystem;
class Texture2D;
struct WorldLighting;

enum class DebugShapeKind { Line, Sphere, WireSphere, Cube, WireCube };

// A debug line or gizmo shape: a and b are the ends of a line, or centre and size of a cube;
// radius for spheres.
struct DebugShape {
    DebugShapeKind kind = DebugShapeKind::Line;
    Vector3 a;
    Vector3 b;
    float radius = 0.0f;
    Color color = Color::white;
    double until = 0.0;  // real time after which it is no longer drawn
    bool depthTest = true;
};

struct FrameStats {
    long long frame = 0;
    int renderersDrawn = 0;
    int particlesDrawn = 0;
    int instancesDrawn = 0;
    // Instanced draw calls submitted, and those of them that cast shadows.
    int instancedCalls = 0;
    int instancedShadowCalls = 0;
    int debugShapes = 0;
    DrawCounts draw;
};

// A component that draws gizmos (through Gizmos and Debug): called in the render step, before
// the debug shapes are drawn, while it is active and enabled and the gizmo step is on.
class IDrawGizmos {
public:
    virtual ~IDrawGizmos() = default;
    virtual void OnDrawGizmos() = 0;
};

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    // The system of the current engine; nullptr without an engine or without the system.
    static RenderSystem* Current();

    RenderBackend& backend() { return *_backend; }
    const RenderBackend& backend() const { return *_backend; }
    bool headless() const { return _backend->headless(); }
    bool overlayWantsPointer() const { return _backend->OverlayWantsPointer(); }

    void OnInput() override;
    void OnRender() override;

    // --- registration (by the components themselves) ---
    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(Renderer& r);
    void Unregister(Renderer& r);
    void Register(Light& l);
    void Unregister(Light& l);
    void Register(Projector& p);
    void Unregister(Projector& p);
    void Register(ParticleSystem& p);
    void Unregister(ParticleSystem& p);
    const std::vector<Camera*>& cameras() const { return _cameras; }
    const std::vector<Light*>& lights() const { return _lights; }
    std::size_t rendererCount() const { return _renderers.size(); }

    // --- overlays: 2D drawing over the world, lower order first ---
    using OverlayFn = std::function<void(Draw2D&)>;
    SubscriptionId AddOverlay(int order, OverlayFn draw);
    // Dropped once the owner is destroyed.
    SubscriptionId AddOverlay(const Object& owner, int order, OverlayFn draw);
    void RemoveOverlay(SubscriptionId id);

    // Raised inside the Dear ImGui frame of the window backend; never headless.
    Event<> imGui;

    // The gizmo step: off until the developer tools ask for it, and absent from builds
    // without them.
#ifdef QUORVEX_DEVELOPER_BUILD
    static constexpr bool kGizmosBuilt = true;
#else
    static constexpr bool kGizmosBuilt = false;
#endif
    bool drawGizmos() const { return _drawGizmos; }
    void SetDrawGizmos(bool on) { _drawGizmos = kGizmosBuilt && on; }

    // --- immediate work for this frame ---
    void QueueInstanced(PrimitiveShape shape, const Color& color, std::shared_ptr<Texture2D> texture, int renderQueue,
                        std::span<const Matrix4x4> matrices, bool castShadows = true);
    void QueueDebugShape(const DebugShape& shape);
    void RequestScreenshot(const std::string& path);
    // The frame as drawn this render step (world, UI and tools), before it is shown; nullptr
    // without a window.
    using TextureCallback = std::function<void(std::shared_ptr<Texture2D>)>;
    void RequestFrameRead(TextureCallback done);
    // Every enabled camera drawn once more into a texture of the screen's size, after the
    // frame is shown; nullptr without a window.
    void RequestRenderToTexture(TextureCallback done);

    // What the last render step drew (headless: what it would have drawn).
    const FrameStats& lastFrame() const { return _stats; }
    const std::vector<DebugShape>& lastDebugShapes() const { return _drawnDebug; }
    long long framesRendered() const { return _framesRendered; }
    // Screenshots written, in order.
    const std::vector<std::string>& capturedScreenshots() const { return _captured; }

private:
    struct Overlay {
        SubscriptionId id;
        int order;
        OverlayFn draw;
        std::shared_ptr<LifeState> owner;
    };
    struct InstancedBatch {
        PrimitiveShape shape;
        Color color;
        std::shared_ptr<Texture2D> texture;
        int queue;
        std::vector<Matrix4x4> matrices;
    };
    template <class T>
    static void Add(std::vector<T*>& list, T& item);
    template <class T>
    static void Remove(std::vector<T*>& list, T& item);
    void UpdateVisibility();
    void DrawWorld(const Camera& camera, const WorldLighting& lighting);
    void DrawGizmos();

    std::unique_ptr<RenderBackend> _backend;
    std::vector<Camera*> _cameras;
    std::vector<Renderer*> _renderers;
    std::vector<TrailRenderer*> _trails;  // the renderers that sample their path each frame
    std::vector<CameraView> _views;       // of the enabled cameras at the last visibility pass
    std::uint64_t _viewsVersion = 1;      // changes with _views
    std::vector<Light*> _lights;
    std::vector<Projector*> _projectors;
    std::vector<ParticleSystem*> _particleSystems;
    std::vector<Overlay> _overlays;
    std::vector<InstancedBatch> _instanced;
    std::size_t _instancedUsed = 0;
    int _queuedCalls = 0;
    int _queuedShadowCalls = 0;
    std::vector<DebugShape> _debug;
    std::vector<DebugShape> _drawnDebug;
    std::vector<std::string> _screenshotRequests;
    std::vector<TextureCallback> _frameReads;
    std::vector<TextureCallback> _renderToTexture;
    std::vector<std::string> _captured;
    FrameStats _stats;
    long long _framesRendered = 0;
    bool _drawGizmos = false;
};

}  // namespace engine
