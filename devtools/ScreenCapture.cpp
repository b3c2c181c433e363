/*
 * Starts a screen capture from a button or a direct call and reports the outcome through an
 * optional callback. SaveScreenshot branches on the method: captures that must wait run as
 * coroutines, while the two remaining pixel reads hand a callback straight to the render system.
 * Wherever a texture comes back, it goes through WritePng, and that result goes to Report.
 * Coroutines and callbacks hold their own copies of the path and of the callback, because they may
 * go on after SaveScreenshot has returned.
 */
#include "devtools/ScreenCapture.h"

#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

// Shared by every instance, so two components capturing at once do not pick the same temporary
// name.
int ScreenCapture::tempFileCount = 0;

namespace {

// Indexed by the value of CaptureMethod, so the order here must follow the enum, and MethodCount
// must match the length.
constexpr const char* kNames[] = {"AppCapture_Asynch",  "AppCapture_Synch",   "ReadPixels_Asynch",
                                  "ReadPixels_Synch",   "RenderToTex_Asynch", "RenderToTex_Synch"};

// A null texture or an empty encoding returns false before the file is opened, so a file already
// at the path keeps its content.
bool WritePng(const std::shared_ptr<engine::Texture2D>& texture, const std::string& path) {
    if (!texture) {
        engine::Log::Error("ScreenCapture: nothing to save to " + path + " (no window)");
        return false;
    }
    const std::vector<std::uint8_t> bytes = texture->EncodeToPNG();
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a failure that shows only at that point, such as a
    // full disk, is still caught by the test below.
    out.close();
    if (!out) engine::Log::Error("ScreenCapture: cannot write " + path);
    return static_cast<bool>(out);
}

void Report(const std::function<void(const std::string&, bool)>& done, const std::string& path, bool ok) {
    if (done) done(path, ok);
}

}  // namespace

const char* ScreenCapture::MethodName(CaptureMethod method) {
    const int i = static_cast<int>(method);
    // The enum is built from plain integers in OnGUI, and any int can be cast to it; out of range
    // gives an empty string instead of a read past the table.
    return i >= 0 && i < MethodCount ? kNames[i] : "";
}

std::string ScreenCapture::ScreenshotPath(CaptureMethod method) {
    return engine::Application::persistentDataPath() + "/screen" + std::to_string(static_cast<int>(method) + 1) +
           ".png";
}

std::optional<std::string> ScreenCapture::TempFilePath(int n) {
    const char* temp = std::getenv("TEMP");
    std::error_code error;
    // The error_code overload makes a folder that cannot be queried count as missing instead of
    // throwing.
    if (!temp || !*temp || !std::filesystem::is_directory(temp, error)) return std::nullopt;
    return std::string(temp) + "/screenshotBuffer" + std::to_string(n) + ".png";
}

std::string ScreenCapture::FileUrl(const std::string& path) {
    std::string url = path;
    std::replace(url.begin(), url.end(), '\\', '/');
    return "file://" + url;
}

void ScreenCapture::OnGUI() {
    // Side by side, each at least 100 by 30 and as wide as its name, wrapped where the window
    // ends: a fixed 100 would run the longer names into their neighbours.
    const ImGuiStyle& style = ImGui::GetStyle();
    // In screen coordinates, as GetItemRectMax is, so the two can be compared below.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    for (int i = 0; i < MethodCount; ++i) {
        const auto method = static_cast<CaptureMethod>(i);
        const float width = std::max(100.0f, ImGui::CalcTextSize(MethodName(method)).x + style.FramePadding.x * 2.0f);
        if (i > 0) {
            // The right edge this button would have beside the last one. With the last edge at
            // 300, a spacing of 8 and a width of 150 that is 458: it stays on the row if right is
            // 500 and starts a new row if right is 450.
            const float next = ImGui::GetItemRectMax().x + style.ItemSpacing.x + width;
            if (next < right) ImGui::SameLine();
        }
        if (ImGui::Button(MethodName(method), ImVec2(width, 30.0f))) SaveScreenshot(method, ScreenshotPath(method));
    }
}

void ScreenCapture::SaveScreenshot(CaptureMethod method, const std::string& filePath, Done done) {
    engine::RenderSystem* rendering = engine::RenderSystem::Current();
    switch (method) {
        case CaptureMethod::AppCapture_Asynch:
            engine::ScreenCapture::CaptureScreenshot(filePath);
            // The engine writes the file by itself; the coroutine exists only to tell the caller,
            // so none is started without a callback.
            if (done) StartCoroutine(ReportWritten(filePath, done));
            break;
        case CaptureMethod::AppCapture_Synch: StartCoroutine(SaveScreenshot_AppCaptureSynch(filePath, done)); break;
        case CaptureMethod::ReadPixels_Asynch: StartCoroutine(SaveScreenshot_ReadPixelsAsynch(filePath, done)); break;
        case CaptureMethod::RenderToTex_Asynch:
            StartCoroutine(SaveScreenshot_RenderToTexAsynch(filePath, done));
            break;
        case CaptureMethod::ReadPixels_Synch:
        case CaptureMethod::RenderToTex_Synch: {
            if (!rendering) {
                Report(done, filePath, false);
                break;
            }
            // Written in this frame's render step, as soon as the pixels are there.
            auto write = [filePath, done](std::shared_ptr<engine::Texture2D> texture) {
                Report(done, filePath, WritePng(texture, filePath));
            };
            if (method == CaptureMethod::ReadPixels_Synch)
                rendering->RequestFrameRead(write);
            else
                rendering->RequestRenderToTexture(write);
            break;
        }
    }
}

std::shared_ptr<ScreenCapture::Pending> ScreenCapture::Request(bool renderToTexture) {
    auto pending = std::make_shared<Pending>();
    engine::RenderSystem* rendering = engine::RenderSystem::Current();
    if (!rendering) {
        // Marked as arrived with no texture, so a coroutine waiting on it goes on and ends with a
        // failure report instead of waiting forever.
        pending->arrived = true;
        return pending;
    }
    // The lambda shares ownership of pending, which keeps it alive until the render step delivers,
    // whatever becomes of the coroutine that asked.
    auto take = [pending](std::shared_ptr<engine::Texture2D> texture) {
        pending->texture = std::move(texture);
        pending->arrived = true;
    };
    if (renderToTexture)
        rendering->RequestRenderToTexture(take);
    else
        rendering->RequestFrameRead(take);
    return pending;
}

engine::Task ScreenCapture::ReportWritten(std::string filePath, Done done) {
    // The engine writes its capture at the end of the render step.
    co_await engine::WaitForEndOfFrame();
    Report(done, filePath, std::filesystem::exists(filePath));
}

// Lets the engine capture to a temporary file, loads that file as a texture, deletes it and writes
// the pixels again to filePath. Needs a usable TEMP folder; without one it reports failure and
// captures nothing.
engine::Task ScreenCapture::SaveScreenshot_AppCaptureSynch(std::string filePath, Done done) {
    std::optional<std::string> temp;
    // Our own file only: a name that is already taken is skipped, never overwritten or deleted.
    for (;;) {
        temp = TempFilePath(tempFileCount);
        if (!temp || !std::filesystem::exists(*temp)) break;
        ++tempFileCount;
    }
    if (!temp) {
        engine::Log::Error("ScreenCapture: \"TEMP\" names no folder; nothing saved to " + filePath);
        Report(done, filePath, false);
        co_return;
    }
    // Moved on before the wait: the file is not on disk yet, so a second capture started in this
    // frame could not see the name as taken by the test above.
    ++tempFileCount;
    engine::ScreenCapture::CaptureScreenshot(*temp);
    // The engine writes its capture at the end of the render step.
    co_await engine::WaitForEndOfFrame();
    const std::string url = FileUrl(*temp);
    // Cuts the prefix off again, which leaves the path with forward slashes.
    std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Load(url.substr(std::string("file://").size()));
    std::error_code error;
    // The pixels are in memory by now, so the file can go. A failed delete does not throw; the
    // file stays behind, and the search above skips its name if it comes up again.
    std::filesystem::remove(*temp, error);
    Report(done, filePath, WritePng(texture, filePath));
}

// Asks for the pixels once the current frame has ended, waits until they arrive, then lets one
// more frame pass, so that encoding and writing fall in a later frame than the read.
engine::Task ScreenCapture::SaveScreenshot_ReadPixelsAsynch(std::string filePath, Done done) {
    co_await engine::WaitForEndOfFrame();
    const std::shared_ptr<Pending> pending = Request(false);
    auto arrived = [pending] { return pending->arrived; };
    co_await engine::WaitUntil(arrived);
    co_await engine::NextFrame();
    Report(done, filePath, WritePng(pending->texture, filePath));
}

// Same steps as SaveScreenshot_ReadPixelsAsynch, but Request(true) has the cameras drawn into a
// texture instead of reading the frame.
engine::Task ScreenCapture::SaveScreenshot_RenderToTexAsynch(std::string filePath, Done done) {
    co_await engine::WaitForEndOfFrame();
    const std::shared_ptr<Pending> pending = Request(true);
    auto arrived = [pending] { return pending->arrived; };
    co_await engine::WaitUntil(arrived);
    co_await engine::NextFrame();
    Report(done, filePath, WritePng(pending->texture, filePath));
}
