// The window backend under a virtual X display: the test starts Xvfb itself on a display
// number Xvfb picks (-displayfd), and skips when Xvfb is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

extern char** environ;

using namespace engine;

namespace {

class Xvfb {
public:
    ~Xvfb() { Stop(); }

    // Empty on success, else why not.
    std::string Start() {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string exe;
        for (const char* c : candidates)
            if (access(c, X_OK) == 0) exe = c;
        if (exe.empty()) return "Xvfb is not installed";
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(fds[1]);
        std::string args[] = {exe, "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-ac", "-noreset"};
        char* argv[11];
        for (int i = 0; i < 10; ++i) argv[i] = args[i].data();
        argv[10] = nullptr;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&_pid, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            _pid = 0;
            return "Xvfb did not start";
        }
        // Xvfb writes its display number once it accepts clients; wait at most 15 s.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return "Xvfb did not report a display";
        }
        display = ":" + number;
        return "";
    }

    void Stop() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = 0;
    }

    std::string display;

private:
    pid_t _pid = 0;
};

}  // namespace

TEST(WindowBackend, ScreenshotUnderXvfbHasTheWindowSizeAndShowsTheScene) {
    Xvfb x;
    const std::string problem = x.Start();
    if (!problem.empty()) GTEST_SKIP() << problem;
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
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
    if (old) setenv("DISPLAY", saved.c_str(), 1);
    else unsetenv("DISPLAY");
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("drawing headless"), std::string::npos);
}
