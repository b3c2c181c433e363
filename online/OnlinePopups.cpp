#include "online/OnlinePopups.h"

#include "engine/core/Log.h"

#if __has_include("ui/hud/PopupNotification.h")
#include "ui/hud/PopupNotification.h"
#define ONLINE_HAS_POPUPS 1
#endif

bool OnlinePopups::Ready() {
#ifdef ONLINE_HAS_POPUPS
    return PopupNotification::Instance() != nullptr;
#else
    return false;
#endif
}

void OnlinePopups::Add(const std::string& message, const std::string& buttonText, std::function<void()> onShow,
                       std::function<void()> onClick) {
#ifdef ONLINE_HAS_POPUPS
    if (PopupNotification* popups = PopupNotification::Instance()) {
        PopupNotification::PopupData data;
        data.Message = message;
        data.ButtonText = buttonText;
        data.OnShow = std::move(onShow);
        data.OnClick = std::move(onClick);
        popups->AddPopup(std::move(data));
        return;
    }
#endif
    (void)onShow;
    (void)onClick;
    engine::Log::Error("No popup notification for: " + message + " [" + buttonText + "]");
}
