// The window backend under a virtual X display the test starts itself; skipped without Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "tests/engine/XvfbDisplay.h"

using namespace engine;

TEST(WindowBackend, ScreenshotUnderXvfbHasTheWindowSizeAndShowsTheScene) {
    XvfbDisplay x;
    const std::string problem = x.Start();
    if (!problem.empty()) GTEST_SKIP() << problem;
    Log::SetStderrEnabled(false);
    ResetRenderGlobals();

    const std::string path =
        (std::filesystem::temp_directory_path() / ("render-shot-" + std::to_string(getpid()) + ".png")).string();
    std::filesystem::remove(path);
    Vector3 redAt, blueAt;
    {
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
        redAt = cam->WorldToScreenPoint(Vector3(-2, 1.0f, 0));
        blueAt = cam->WorldToScreenPoint(Vector3(2, 0.5f, 0));

        int toolFrames = 0;
        rs->imGui.Subscribe([&] { ++toolFrames; });
        RunFrames(engine, 2, 1.0f / 60.0f);
        EXPECT_EQ(toolFrames, 2);
        ScreenCapture::CaptureScreenshot(path);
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
    for (const Color32& c : shot->pixels()) colours.insert(c.r << 16 | c.g << 8 | c.b);
    EXPECT_GT(colours.size(), 3u) << "the capture is blank";
    // The red box and the blue ball are where the camera puts them (screen y is up, as in
    // the texture's rows).
    const Color atRed = shot->GetPixel(static_cast<int>(redAt.x), static_cast<int>(redAt.y));
    const Color atBlue = shot->GetPixel(static_cast<int>(blueAt.x), static_cast<int>(blueAt.y));
    EXPECT_GT(atRed.r, atRed.g + 0.3f);
    EXPECT_GT(atRed.r, atRed.b + 0.3f);
    EXPECT_GT(atBlue.b, atBlue.r + 0.3f);
    EXPECT_GT(atBlue.b, atBlue.g + 0.3f);
    std::filesystem::remove(path);
}

TEST(WindowBackend, WithoutADisplayRenderingFallsBackToHeadless) {
    int n = 90;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Log::SetStderrEnabled(false);
    std::vector<std::string> warnings;
    const auto id = Log::MessageReceived().Subscribe([&](const std::string& text, const std::string&, LogType type) {
        if (type == LogType::Warning) warnings.push_back(text);
    });
    {
        Engine engine;
        RenderSystem* rs = InstallRendering(engine, false, WindowOptions{"none", 320, 200});
        EXPECT_TRUE(rs->headless());
        EXPECT_EQ(Screen::width(), 320);
        RunFrames(engine, 3, 1.0f / 60.0f);
        EXPECT_EQ(rs->framesRendered(), 3);
    }
    Log::MessageReceived().Unsubscribe(id);
    Log::SetStderrEnabled(true);
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("drawing headless"), std::string::npos);
}
