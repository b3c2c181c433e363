// The screenshot harness: file names, the temporary folder it may use, and each of the six
// methods saving the window's picture under a virtual X display the test starts itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devtools/ScreenCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Rendering.h"
#include "engine/render/Texture.h"
#include "tests/engine/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
using Method = ScreenCapture::CaptureMethod;

// A fresh folder named by "TEMP" for the test, the old value put back afterwards.
class TempVariable {
public:
    // The standard library may itself look at TEMP when asked for the temporary folder, so the
    // path is worked out here, before the body changes the variable. The process id keeps test
    // processes that run at once apart, and remove_all clears what an earlier process with the
    // same id left behind.
    explicit TempVariable(const std::string& name)
        : dir(fs::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        // Copied into a string, because the pointer from getenv may go stale at the setenv below.
        // An unset TEMP leaves _old without a value, which is different from an empty one.
        if (const char* old = std::getenv("TEMP")) _old = old;
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("TEMP", dir.c_str(), 1);
    }
    ~TempVariable() {
        // Works whatever the test did to TEMP in between, even unsetting it. The variable is put
        // back before the folder goes, so it does not name a deleted folder.
        if (_old)
            setenv("TEMP", _old->c_str(), 1);
        else
            unsetenv("TEMP");
        fs::remove_all(dir);
    }
    fs::path dir;

private:
    std::optional<std::string> _old;
};

TEST(ScreenCaptureNames, FilesAreNumberedByMethodAndTheTemporaryOnesLiveOnlyInTheTempFolder) {
    EXPECT_EQ(ScreenCapture::ScreenshotPath(Method::AppCapture_Asynch),
              engine::Application::persistentDataPath() + "/screen1.png");
    EXPECT_EQ(ScreenCapture::ScreenshotPath(Method::RenderToTex_Synch),
              engine::Application::persistentDataPath() + "/screen6.png");
    EXPECT_STREQ(ScreenCapture::MethodName(Method::ReadPixels_Asynch), "ReadPixels_Asynch");
    EXPECT_EQ(ScreenCapture::FileUrl("C:\\t\\a.png"), "file://C:/t/a.png");
    EXPECT_EQ(ScreenCapture::FileUrl("/tmp/a.png"), "file:///tmp/a.png");
    {
        TempVariable temp("capture-names");
        EXPECT_EQ(ScreenCapture::TempFilePath(0), temp.dir.string() + "/screenshotBuffer0.png");
        EXPECT_EQ(ScreenCapture::TempFilePath(3), temp.dir.string() + "/screenshotBuffer3.png");
        // TempFilePath reads TEMP at each call, so changing the variable here is enough. Without a
        // usable folder it gives an empty result instead of a path.
        setenv("TEMP", (temp.dir / "missing").c_str(), 1);
        EXPECT_FALSE(ScreenCapture::TempFilePath(0)) << "not a folder";
        unsetenv("TEMP");
        EXPECT_FALSE(ScreenCapture::TempFilePath(0)) << "unset";
    }
}

TEST(ScreenCaptureWindow, EachMethodSavesTheWindowAsAPngOfItsSize) {
    // Declared first so that it is destroyed last: when an ASSERT leaves the test early, the
    // engine and its window go before the X server does.
    XvfbDisplay x;
    const std::string problem = x.Start();
    if (!problem.empty()) GTEST_SKIP() << problem;
    engine::Log::SetStderrEnabled(false);
    TempVariable temp("capture-window");
    // Someone else's file under the first temporary name: neither overwritten nor deleted.
    const fs::path foreign = temp.dir / "screenshotBuffer0.png";
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // capture looks for a free name.
    std::ofstream(foreign) << "not ours";
    // The counter is static and may have moved in an earlier test. From 0, the first name to try
    // is the one already taken above.
    ScreenCapture::tempFileCount = 0;

    const fs::path out = fs::temp_directory_path() / ("capture-out-" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    {
        // The inner block ends the engine, and with it the window, while the display is still
        // running; x.Stop() follows only after it.
        engine::Engine engine;
        engine::RenderSystem* rs = engine::InstallRendering(engine, false, engine::WindowOptions{"capture", 320, 240});
        ASSERT_FALSE(rs->headless());
        auto* camObject = engine::GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition(engine::Vector3(0, 0, -5));
        auto* cam = camObject->AddComponent<engine::Camera>();
        cam->backgroundColor = engine::Color::black;
        auto* box = engine::GameObject::Create("Box");
        box->transform().SetLocalScale(engine::Vector3(3, 3, 1));
        box->AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box, engine::Color(1.0f, 0.1f, 0.1f));
        auto* capture = engine::GameObject::Create("ScreenCapture")->AddComponent<ScreenCapture>();
        engine::RunFrames(engine, 2, 1.0f / 60.0f);

        for (int i = 0; i < ScreenCapture::MethodCount; ++i) {
            const auto method = static_cast<Method>(i);
            SCOPED_TRACE(ScreenCapture::MethodName(method));
            const std::string path = (out / ("screen" + std::to_string(i + 1) + ".png")).string();
            bool reported = false, written = false;
            // The callback writes to locals of this pass through the loop, so it has to run before
            // the pass ends. The ASSERT on reported leaves the test otherwise, so no further
            // method starts while one is pending.
            capture->SaveScreenshot(method, path, [&](const std::string& p, bool ok) {
                EXPECT_EQ(p, path);
                reported = true;
                written = ok;
            });
            // A method that reports inside the call needs no frame at all; one that reports later
            // gets at most five.
            for (int f = 0; f < 5 && !reported; ++f) engine::RunFrames(engine, 1, 1.0f / 60.0f);
            ASSERT_TRUE(reported);
            EXPECT_TRUE(written);
            auto shot = engine::Texture2D::Load(path);
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->width(), 320);
            EXPECT_EQ(shot->height(), 240);
            // The middle of 320 by 240. The limits are loose, so shading may darken the box's red
            // of 1.0 as far as just above 0.5.
            const engine::Color centre = shot->GetPixel(160, 120);
            EXPECT_GT(centre.r, 0.5f) << "the red box fills the middle";
            EXPECT_LT(centre.b, 0.3f);
            EXPECT_LT(shot->GetPixel(2, 2).r, 0.1f) << "the background in the corner";
        }
    }
    x.Stop();
    engine::Log::SetStderrEnabled(true);

    EXPECT_TRUE(fs::exists(foreign));
    std::ifstream in(foreign);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not ours");
    EXPECT_FALSE(fs::exists(temp.dir / "screenshotBuffer1.png")) << "our temporary file is gone";
    // Name 0 was passed over and name 1 used, which leaves the counter at 2 after the whole loop.
    EXPECT_EQ(ScreenCapture::tempFileCount, 2);
    fs::remove_all(out);
}

}  // namespace
