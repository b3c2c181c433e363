#pragma once
// A rendering backend: a window (or none) with 2D drawing. RenderSystem projects the world
// through the camera and draws it with the 2D calls; the backend only puts pixels on screen.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Draw2D.h"
#include "engine/render/Screen.h"

namespace engine {

class Texture2D;

struct WindowOptions {
    std::string title = "Quorvex";
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    bool resizable = true;  // v-sync follows QualitySettings::vSyncCount()
};

class RenderBackend : public Draw2D {
public:
    // True when nothing is shown (no window).
    virtual bool headless() const = 0;
    // Whether the frame's draw calls reach anything. Without a window they are only counted,
    // and only once asked to (SetCountDraws): until then the rendering system builds no
    // draw lists for it.
    virtual bool drawsFrames() const { return true; }
    virtual void SetCountDraws(bool /*count*/) {}

    // Window events: resizing, closing, the tool interface's input. Called at the frame start.
    virtual void PumpEvents() {}
    virtual void BeginFrame(const Color& clear) = 0;
    // A Dear ImGui frame around `body` (NewFrame, body, Render). No-op without a window.
    virtual void DrawImGui(const std::function<void()>& /*body*/) {}
    // Whether the last Dear ImGui frame wants the mouse (it is over one of its windows or held
    // by one): the game's own pointer input leaves it alone then.
    virtual bool OverlayWantsPointer() const { return false; }
    // Writes the frame drawn so far to a PNG file; false (logged) when it cannot.
    virtual bool CaptureFrame(const std::string& path) = 0;
    // The frame drawn so far, into `into` at the window's size; false without a window.
    virtual bool ReadFrame(Texture2D& /*into*/) { return false; }
    // Draws go to an offscreen target of that size, cleared to `clear`, until EndOffscreen
    // reads it into `into` and drawing returns to the window; false without a window.
    virtual bool BeginOffscreen(int /*width*/, int /*height*/, const Color& /*clear*/) { return false; }
    virtual bool EndOffscreen(Texture2D& /*into*/) { return false; }
    virtual void Present() = 0;

    virtual Resolution displayResolution() const = 0;
    virtual void SetResolution(int width, int height, bool fullScreen, int refreshRate) = 0;
    virtual bool fullScreen() const = 0;
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual void SetVSync(int count) = 0;
    virtual void SetTitle(const std::string&) {}
};

// No window: a virtual screen of the given size; draw calls are counted once asked to,
// captures refused.
std::unique_ptr<RenderBackend> CreateNullRenderBackend(int width = 1280, int height = 720);
// A window with SDL2's renderer; nullptr (logged) when there is no display.
std::unique_ptr<RenderBackend> CreateSdlRenderBackend(const WindowOptions& options);

}  // namespace engine
