#pragma once
// The engine's UI service: knows the canvases, runs their layout once a frame, gathers the
// graphics in draw order (with what canvas groups and masks impose) and draws them through
// the renderer's 2D drawing when one is set. Without one it keeps the same state for tests.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {
class RenderSystem;
}

namespace engine::ui {
class TextBase;
}

namespace engine::ui {

// How world canvases reach the screen; set by whoever owns the camera.
struct UICamera {
    std::function<bool(const Vector3& world, Vector2& screen)> worldToScreen;
    std::function<bool(Vector2 screen, Vector3& origin, Vector3& direction)> screenPointToRay;
};

// A graphic in draw order, with its root canvas and the state its ancestors impose.
struct UIGraphicEntry {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // root
    int depth = 0;             // position in the canvas's draw order
    GroupState group;
    std::optional<Rect> clip;  // screen pixels, from RectMask2D ancestors
};

// The graphics of the canvases as last collected, with what they were collected from.
struct UIGraphicsList {
    struct Mask {
        RectMask2D* mask = nullptr;
        int parent = -1;  // the mask above it, or -1
    };
    std::vector<UIGraphicEntry> entries;  // clips left empty
    std::vector<int> entryMasks;          // parallel to entries: innermost mask, or -1
    std::vector<Mask> masks;
    std::vector<Canvas*> roots;
    std::vector<std::uint64_t> contents;  // per root: the latest edit of its subtree's make-up
    bool valid = false;
};

struct UIDrawItem {
    const Graphic* graphic = nullptr;
    const Texture2D* texture = nullptr;  // null: vertex colours only
    std::vector<UIVertex> vertices;      // screen pixels, y up; group alpha applied
    std::optional<Rect> clip;
};

class UISystem : public EngineSystem {
public:
    UISystem();
    ~UISystem() override;

    // The UI system of the current engine, or nullptr.
    static UISystem* Get();
    static UISystem& Ensure(Engine& engine);

    // Screen size in pixels that overlay canvases fit: the one set here, else Screen's.
    Vector2 screenSize() const;
    void SetScreenSize(Vector2 pixels) {
        _screenSize = pixels;
        _hasScreenSize = true;
    }
    void ClearScreenSize() { _hasScreenSize = false; }

    // Where OnRender draws (not owned); nullptr draws nothing. Turn drawing in OnRender off
    // when the renderer calls Draw() itself at the right point of its frame.
    void SetTarget(Draw2D* target) { _target = target; }
    Draw2D* target() const { return _target; }
    void SetDrawOnRender(bool v) { _drawOnRender = v; }
    // Draws as one of the render system's overlays (after the world, before the tool UI), with
    // the layout run there too; OnRender then leaves the frame to it.
    void DrawAsOverlayOf(RenderSystem& render, int order = 100);

    void SetCamera(UICamera camera) { _camera = std::move(camera); }
    const UICamera& camera() const { return _camera; }

    // Enabled canvases, in registration order.
    const std::vector<Canvas*>& canvases() const { return _canvases; }
    // Root canvases: world ones first, then overlay ones by sorting order.
    std::vector<Canvas*> RootCanvasesInDrawOrder() const;

    void UpdateLayout();
    // Canvases laid out so far (a canvas whose layout was still right is not counted).
    long long layoutRuns() const { return _layoutRuns; }
    std::vector<UIGraphicEntry> CollectGraphics() const;
    // Meshes of every visible graphic in screen space, in draw order.
    std::vector<UIDrawItem> BuildDrawList() const;
    // Layout, then the draw list through `target`.
    void Draw(Draw2D& target);

    void OnRender() override;

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    std::uint64_t NextOrder() { return ++_order; }

private:
    void AddCaret(std::vector<UIDrawItem>& items, const TextBase& text, const UIGraphicEntry& entry, Vector3 o,
                  Vector3 ex, Vector3 ey, bool world) const;
    std::vector<Canvas*> _canvases;
    Draw2D* _target = nullptr;
    const Draw2D* _drawing = nullptr;  // the target of the Draw() under way
    bool _drawOnRender = true;
    bool _overlay = false;
    RenderSystem* _overlayOf = nullptr;  // lives as long as this system: both belong to one engine
    Vector2 _screenSize{1280.0f, 720.0f};
    bool _hasScreenSize = false;
    UICamera _camera;
    std::uint64_t _order = 0;
    // What the last layout run stood on.
    struct LayoutInputs {
        Vector2 screen;
        std::vector<Canvas*> roots;
        std::vector<std::uint64_t> subtrees;  // per root: the latest edit in it (SubtreeVersion)
        bool kept = false;
    };
    LayoutInputs _layout;
    mutable UIGraphicsList _graphics;
    long long _layoutRuns = 0;
};

// World canvases seen through the main camera.
UICamera MainCameraProjection();

// Adds the UI and event systems to the engine, projects world canvases through the main
// camera, draws the UI over the render system's frame when the engine has one, and feeds
// pointers from the input module when it has one.
UISystem& InstallUI(Engine& engine);

}  // namespace engine::ui
