#pragma once
// Compares six ways of saving the screen as a PNG file: the engine's capture (written at the
// end of the render step, or through a temporary file read back), the frame's pixels read
// back, and every camera drawn again into a texture; each now or a frame later. Its six buttons
// in the tools window save to "/screen1.png" to "/screen6.png" under the data folder.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devtools/TestScripts.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace engine {
class Texture2D;
}

class ScreenCapture : public engine::Component, public IToolGui {
public:
    enum class CaptureMethod : int {
        AppCapture_Asynch = 0,
        AppCapture_Synch = 1,
        ReadPixels_Asynch = 2,
        ReadPixels_Synch = 3,
        RenderToTex_Asynch = 4,
        RenderToTex_Synch = 5,
    };
    static constexpr int MethodCount = 6;

    // Numbers the temporary files of the synchronous engine capture.
    static int tempFileCount;

    static const char* MethodName(CaptureMethod method);
    // The data folder + "/screen<method + 1>.png".
    static std::string ScreenshotPath(CaptureMethod method);
    // The folder named by "TEMP" + "/screenshotBuffer" + n + ".png"; nothing when "TEMP" names
    // no folder.
    static std::optional<std::string> TempFilePath(int n);
    // "file://" and the path with the platform's separators as "/".
    static std::string FileUrl(const std::string& path);

    // Saves the screen with the method; `done` (when given) hears the path and whether the
    // file was written.
    void SaveScreenshot(CaptureMethod method, const std::string& filePath,
                        std::function<void(const std::string&, bool)> done = nullptr);
    void OnGUI() override;

private:
    using Done = std::function<void(const std::string&, bool)>;
    engine::Task ReportWritten(std::string filePath, Done done);
    engine::Task SaveScreenshot_AppCaptureSynch(std::string filePath, Done done);
    engine::Task SaveScreenshot_ReadPixelsAsynch(std::string filePath, Done done);
    engine::Task SaveScreenshot_RenderToTexAsynch(std::string filePath, Done done);
    // A texture the render step hands over (nothing without a window).
    struct Pending {
        bool arrived = false;
        std::shared_ptr<engine::Texture2D> texture;
    };
    static std::shared_ptr<Pending> Request(bool renderToTexture);
};
