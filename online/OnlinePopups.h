#pragma once
// The online services' one-button popups, queued on the popup notification of the scene.
#include <functional>
#include <string>

struct OnlinePopups {
    // Whether a popup notification exists to queue on.
    static bool Ready();
    // Queued unless the same message is queued already; without a popup notification the
    // message is logged as an error and nothing runs.
    static void Add(const std::string& message, const std::string& buttonText, std::function<void()> onShow,
                    std::function<void()> onClick);
};
