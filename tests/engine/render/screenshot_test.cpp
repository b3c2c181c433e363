// The window backend under a virtual X display the test starts itself; skipped without Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Fonts.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "tests/engine/FallbackFonts.h"
#include "tests/engine/XvfbDisplay.h"

using namespace engine;

TEST(WindowBackend, ScreenshotUnderXvfbHasTheWindowSizeAndShowsTheScene) {
    // The display has to run before the engine opens its window, and it is stopped after the
    // engine is gone.
    XvfbDisplay x;
    const std::string problem = x.Start();
    if (!problem.empty()) GTEST_SKIP() << problem;
    Log::SetStderrEnabled(false);
    ResetRenderGlobals();

    // The process id keeps parallel runs from sharing a file. Removing a leftover first means that
    // the file found later was written by this run.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("render-shot-" + std::to_string(getpid()) + ".png")).string();
    std::filesystem::remove(path);
    // Declared outside the block because the picture is examined after the camera and engine have
    // been destroyed.
    Vector3 redAt, blueAt;
    {
        // The inner scope destroys the engine, and its window with it, while the display is still
        // running.
        Engine engine;
        RenderSystem* rs = InstallRendering(engine, false, WindowOptions{"screenshot", 640, 480});
        ASSERT_FALSE(rs->headless()) << "no window on " << x.display;
        EXPECT_EQ(Screen::width(), 640);
        EXPECT_EQ(Screen::height(), 480);

        auto* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition(Vector3(0, 12, -6));
        camObject->transform().LookAt(Vector3::zero);
        auto* cam = camObject->AddComponent<Camera>();
        cam->backgroundColor = Color::black;
        GameObject::Create("Ground")->AddComponent<MeshRenderer>(PrimitiveShape::Plane, Color(0.3f, 0.6f, 0.3f));
        auto* red = GameObject::Create("Red");
        red->transform().SetPosition(Vector3(-2, 0.5f, 0));
        red->AddComponent<MeshRenderer>(PrimitiveShape::Box, Color(1, 0.1f, 0.1f));
        auto* blue = GameObject::Create("Blue");
        blue->transform().SetPosition(Vector3(2, 0.5f, 0));
        blue->transform().SetLocalScale(Vector3(1.5f, 1.5f, 1.5f));
        blue->AddComponent<MeshRenderer>(PrimitiveShape::Sphere, Color(0.1f, 0.2f, 1.0f));
        // Screen positions are worked out while the camera exists. The point for the red box lies
        // 0.5 above its centre, towards the camera looking down from y 12.
        redAt = cam->WorldToScreenPoint(Vector3(-2, 1.0f, 0));
        blueAt = cam->WorldToScreenPoint(Vector3(2, 0.5f, 0));

        int toolFrames = 0;
        rs->imGui.Subscribe([&] { ++toolFrames; });
        RunFrames(engine, 2, 1.0f / 60.0f);
        // With a window the tool interface runs once per frame, unlike in a headless run, where it
        // is not called.
        EXPECT_EQ(toolFrames, 2);
        ScreenCapture::CaptureScreenshot(path);
        // The request above is carried out by the next frame, so one more must run before the
        // capture is listed.
        RunFrames(engine, 1, 1.0f / 60.0f);
        ASSERT_EQ(rs->capturedScreenshots().size(), 1u);
    }
    x.Stop();
    Log::SetStderrEnabled(true);

    ASSERT_TRUE(std::filesystem::exists(path));
    auto shot = Texture2D::Load(path);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 640);
    EXPECT_EQ(shot->height(), 480);

    std::set<std::uint32_t> colours;
    // Packs three channels into one number, so red 1, green 2, blue 3 becomes 0x010203. Alpha is
    // left out, and more than three distinct values rule out a plain picture.
    for (const Color32& c : shot->pixels()) colours.insert(c.r << 16 | c.g << 8 | c.b);
    EXPECT_GT(colours.size(), 3u) << "the capture is blank";
    // The red box and the blue ball are where the camera puts them (screen y is up, as in
    // the texture's rows).
    const Color atRed = shot->GetPixel(static_cast<int>(redAt.x), static_cast<int>(redAt.y));
    const Color atBlue = shot->GetPixel(static_cast<int>(blueAt.x), static_cast<int>(blueAt.y));
    // The margin of 0.3 asks for a clearly red pixel while leaving room for shading.
    EXPECT_GT(atRed.r, atRed.g + 0.3f);
    EXPECT_GT(atRed.r, atRed.b + 0.3f);
    EXPECT_GT(atBlue.b, atBlue.r + 0.3f);
    EXPECT_GT(atBlue.b, atBlue.g + 0.3f);
    std::filesystem::remove(path);
}

TEST(WindowBackend, WithoutADisplayRenderingFallsBackToHeadless) {
    // Searches upwards from 90 for a display number without a socket, so that connecting to it
    // fails.
    int n = 90;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    const char* old = std::getenv("DISPLAY");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = old ? old : "";
    setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
    // Holds SDL to X11; otherwise it could pick another video driver and open a window after all.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Log::SetStderrEnabled(false);
    std::vector<std::string> warnings;
    // The handler refers to the local list, so it is unsubscribed further down before that list
    // goes out of scope.
    const auto id = Log::MessageReceived().Subscribe([&](const std::string& text, const std::string&, LogType type) {
        if (type == LogType::Warning) warnings.push_back(text);
    });
    {
        Engine engine;
        RenderSystem* rs = InstallRendering(engine, false, WindowOptions{"none", 320, 200});
        // A window was asked for, yet the system must switch to headless by itself, keep the
        // requested width of 320 and go on counting frames.
        EXPECT_TRUE(rs->headless());
        EXPECT_EQ(Screen::width(), 320);
        RunFrames(engine, 3, 1.0f / 60.0f);
        EXPECT_EQ(rs->framesRendered(), 3);
    }
    Log::MessageReceived().Unsubscribe(id);
    Log::SetStderrEnabled(true);
    // The old pointer is tested for null and not read. This tells a variable that was unset from
    // one that was empty, and restores either state.
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    // Stops the test here if nothing was logged, since back() on an empty list is undefined.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("drawing headless"), std::string::npos);
}

TEST(WindowBackend, TextWithCharactersDejaVuLacksIsDrawnWithTheFallbackGlyphs) {
    if (!std::filesystem::exists(Fonts::kFallbackPath))
        GTEST_SKIP() << "no fallback font at " << Fonts::kFallbackPath << " (fonts-droid-fallback)";
    XvfbDisplay x;
    const std::string problem = x.Start();
    if (!problem.empty()) GTEST_SKIP() << problem;
    Log::SetStderrEnabled(false);
    using fallback_fonts::kSize;
    const std::string text = "ab" + fallback_fonts::kDe + "\xE4\xB8\x80";
    // The size is a placeholder; EndOffscreen puts the finished picture into this texture.
    Texture2D frame(1, 1);
    {
        // The backend lives in this inner scope so that it is destroyed before the display stops.
        auto backend = CreateSdlRenderBackend(WindowOptions{"text", 320, 120});
        ASSERT_NE(backend, nullptr) << "no window on " << x.display;
        backend->BeginFrame(Color::black);
        ASSERT_TRUE(backend->BeginOffscreen(320, 120, Color::black));
        backend->DrawText(text, Vector2(10, 10), kSize, Color::white);
        ASSERT_TRUE(backend->EndOffscreen(frame));
    }
    x.Stop();
    Log::SetStderrEnabled(true);

    // White on black: each pixel's brightness is the drawn glyphs' coverage there.
    SDL_Surface* glyphs = Fonts::Instance().Render(text, kSize);
    ASSERT_NE(glyphs, nullptr);
    const int area = glyphs->w * glyphs->h;
    // The width of "ab" is the column where the fallback's glyphs begin.
    const int cjkFrom = static_cast<int>(Fonts::Instance().Measure("ab", kSize).x);
    int differ = 0, cjkInk = 0;
    for (int sy = 0; sy < glyphs->h; ++sy)
        for (int sx = 0; sx < glyphs->w; ++sx) {
            const int a = fallback_fonts::PixelAt(glyphs, sx, sy).a;
            // Surface rows run downwards and texture rows upwards, so the row is flipped. With a
            // height of 20, surface row 0 is read at y 29 and row 19 at y 10, the y at which the
            // text was placed.
            const Color32 shown(frame.GetPixel(10 + sx, 10 + glyphs->h - 1 - sy));
            // A difference of up to 8 out of 255 is accepted as rounding. The comparison adds 1
            // for a pixel that is further off and 0 otherwise.
            differ += std::abs(static_cast<int>(shown.r) - static_cast<int>(a)) > 8;
            // Counts pixels brighter than half in the fallback's part, so that faint edges do not
            // pass for glyphs.
            if (sx >= cjkFrom && shown.r > 128) ++cjkInk;
        }
    SDL_FreeSurface(glyphs);
    EXPECT_GT(cjkInk, 20) << "nothing drawn where the CJK glyphs lie";
    // At most one pixel in a hundred may differ: a surface of 60 by 25 has 1500 pixels and allows
    // 15.
    EXPECT_LE(differ, area / 100) << "the window draws other glyphs than the fonts render";
}
