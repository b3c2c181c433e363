#pragma once
#include <string>

namespace engine {

enum class SystemLanguage { English, Russian, Ukrainian, Other };
enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };
enum class ThreadPriority { Low, BelowNormal, Normal, High };

class Application {
public:
    // The user's data folder: $QUORVEX_DATA_DIR, else $XDG_DATA_HOME/quorvex, else
    // ~/.local/share/quorvex. Created on first use.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);
    // From $LANG / $LC_ALL ("ru_RU.UTF-8" is Russian).
    static SystemLanguage systemLanguage();
    static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }
    static bool isMobilePlatform() { return false; }
    static std::string version();
    static bool isHeadless();
    static void SetHeadless(bool headless);
    // Desktop: hands the link to the system opener (no shell involved); headless: logged only.
    static void OpenURL(const std::string& url);
    static void Quit();
    static bool quitRequested();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // How much of each frame scene loads may take. Loads here run in the frame loop in a set
    // number of frames, so the value is kept for those who read it and changes nothing else.
    static ThreadPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority priority);
};

}  // namespace engine
