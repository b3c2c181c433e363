// Draws a canvas in a real window under Xvfb and reads the screenshot back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

extern char** environ;

using namespace engine;
using namespace engine::ui;

namespace {

namespace fs = std::filesystem;

// An Xvfb server on a free display, stopped with the test.
class Xvfb {
public:
    ~Xvfb() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            waitpid(_pid, &status, 0);
        }
    }

    // Empty on success, else why it could not start.
    std::string Start(int width, int height) {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string binary;
        for (const char* c : candidates)
            if (access(c, X_OK) == 0) binary = c;
        if (binary.empty()) return "Xvfb is not installed";
        for (int n = 90; n < 200 && _display.empty(); ++n)
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                _display = ":" + std::to_string(n);
        if (_display.empty()) return "no free display number";
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const char* argv[] = {binary.c_str(), _display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&_pid, binary.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            _pid = -1;
            return "cannot start Xvfb";
        }
        const std::string socket = "/tmp/.X11-unix/X" + _display.substr(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(socket)) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                return "Xvfb exited at start";
            }
            if (std::chrono::steady_clock::now() > deadline) return "Xvfb did not come up within 10 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        setenv("DISPLAY", _display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return {};
    }

private:
    pid_t _pid = -1;
    std::string _display;
};

GameObject* Child(const std::string& name, Transform& parent, Vector2 bottomLeft, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent, false);
    RectTransform& r = RequireRectTransform(*go);
    r.SetAnchors(Vector2::zero, Vector2::zero);
    r.SetPivot(Vector2::zero);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(bottomLeft);
    return go;
}

bool Reddish(const Color32& c) { return c.r > 180 && c.g < 110 && c.b < 110; }
bool Greenish(const Color32& c) { return c.g > 180 && c.r < 110 && c.b < 110; }

}  // namespace

TEST(UiScreenshot, CanvasWithAnImageATwoColourTextAndAButton) {
    constexpr int W = 640, H = 480;
    Xvfb xvfb;
    if (std::string why = xvfb.Start(W, H); !why.empty()) GTEST_SKIP() << why;
    Log::SetStderrEnabled(false);
    const std::string path = (fs::path(testing::TempDir()) / "ui_canvas.png").string();
    fs::remove(path);
    {
        Engine engine;
        WindowOptions options;
        options.title = "ui screenshot";
        options.width = W;
        options.height = H;
        options.resizable = false;
        auto backend = CreateSdlRenderBackend(options);
        ASSERT_NE(backend, nullptr) << "no window on the Xvfb display";
        auto* render = engine.AddSystem<RenderSystem>(std::move(backend));
        InstallUI(engine);

        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        Transform& canvas = root->transform();

        // A picture from a texture: a blue square.
        auto texture = std::make_shared<Texture2D>(8, 8);
        texture->SetPixels32(std::vector<Color32>(64, Color32(40, 80, 255, 255)));
        texture->Apply();
        auto* picture = Child("picture", canvas, {40, 300}, {120, 120})->AddComponent<Image>();
        picture->SetSprite(Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f)));

        // A label in two colours.
        auto* label = Child("label", canvas, {200, 320}, {420, 80})->AddComponent<RichText>();
        label->SetFontSize(48);
        label->SetFontStyle(FontStyle::Bold);
        label->SetText("<color=#FF2020>RED</color> <color=#20FF20>GREEN</color>");

        // A button: a light grey plate with a dark caption.
        GameObject* buttonObject = Child("button", canvas, {220, 60}, {200, 80});
        auto* plate = buttonObject->AddComponent<Image>();
        plate->SetColor(Color(0.8f, 0.8f, 0.8f, 1.0f));
        buttonObject->AddComponent<Button>();
        GameObject* captionObject = Child("caption", buttonObject->transform(), {0, 0}, {200, 80});
        auto* caption = captionObject->AddComponent<Text>();
        caption->SetFontSize(32);
        caption->SetAlignment(TextAnchor::MiddleCenter);
        caption->SetColor(Color(0.05f, 0.05f, 0.05f, 1.0f));
        caption->SetText("PLAY");

        engine.Step(1.0f / 60.0f);
        render->RequestScreenshot(path);
        engine.Step(1.0f / 60.0f);
        ASSERT_EQ(render->capturedScreenshots().size(), 1u);
    }
    auto shot = Texture2D::Load(path);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width(), W);
    ASSERT_EQ(shot->height(), H);
    auto at = [&](int x, int y) { return Color32(shot->GetPixel(x, y)); };

    // The picture, in its colour, and black around it.
    EXPECT_EQ(at(100, 360), Color32(40, 80, 255, 255));
    EXPECT_EQ(at(20, 360), Color32(0, 0, 0, 255));

    // The label: red letters left of green ones, inside its box.
    int red = 0, green = 0;
    double redX = 0, greenX = 0;
    for (int y = 320; y < 400; ++y)
        for (int x = 200; x < 620; ++x) {
            const Color32 c = at(x, y);
            if (Reddish(c)) ++red, redX += x;
            if (Greenish(c)) ++green, greenX += x;
        }
    EXPECT_GT(red, 150);
    EXPECT_GT(green, 150);
    if (red > 0 && green > 0) {
        EXPECT_LT(redX / red, greenX / green);
    }
    for (int y = 0; y < H; ++y)
        for (int x : {10, 630}) EXPECT_FALSE(Reddish(at(x, y)) || Greenish(at(x, y)));

    // The button plate with dark caption pixels on it.
    EXPECT_EQ(at(225, 65), Color32(204, 204, 204, 255));
    int dark = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 220; x < 420; ++x) dark += at(x, y).r < 60;
    EXPECT_GT(dark, 100);
    Log::SetStderrEnabled(true);
}
