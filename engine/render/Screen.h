#pragma once
// The screen the world is drawn to: the window's drawable size (or the headless backend's
// virtual one), its resolution and full-screen state. Without a rendering system the values
// are kept here and the defaults are 1280 x 720.
#include <string>

namespace engine {

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
    // "1920 x 1080 @ 60Hz"
    std::string ToString() const;
    bool operator==(const Resolution&) const = default;
};

class Screen {
public:
    static int width();
    static int height();
    // The display's mode: the desktop's in a window, the screen's in full screen.
    static Resolution currentResolution();
    // Windowed: the window takes that size. Full screen: the window covers the display and
    // the world is drawn at width x height, scaled to fit.
    static void SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate = 0);
    static bool fullScreen();
    static void SetFullScreen(bool fullScreen);
};

}  // namespace engine
