/*
 * Packs a message, a button text and two actions into one popup record for the scene's popup
 * notification, which is looked up on each call because a scene change can replace it.
 */
#include "online/OnlinePopups.h"

#include "engine/core/Log.h"
#include "ui/hud/PopupNotification.h"

bool OnlinePopups::Ready() { return PopupNotification::Instance() != nullptr; }

void OnlinePopups::Add(const std::string& message, const std::string& buttonText, std::function<void()> onShow,
                       std::function<void()> onClick) {
    PopupNotification* popups = PopupNotification::Instance();
    if (!popups) {
        engine::Log::Error("No popup notification for: " + message + " [" + buttonText + "]");
        return;
    }
    PopupNotification::PopupData data;
    data.Message = message;
    data.ButtonText = buttonText;
    // The actions are this function's own copies, so they can be moved on.
    data.OnShow = std::move(onShow);
    data.OnClick = std::move(onClick);
    popups->AddPopup(std::move(data));
}
