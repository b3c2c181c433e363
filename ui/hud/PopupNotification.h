#pragma once
// One-button modal messages shown one at a time from a queue: every login failure, version
// refusal and connection problem reaches the user through it. The panel's show and hide
// animations and the button's press animation belong to their own components; the queue
// reaches them through the two small interfaces below.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "foundation/Singleton.h"
#include "units/hooks/UnitHooks.h"

namespace engine::ui {
class Text;
}

// The popup's panel: shown by activating its object (its show animation raises the start
// event as it begins), hidden by Hide(), whose animation deactivates the object and then
// raises the hide-end event.
class IPopupPanel {
public:
    virtual ~IPopupPanel() = default;
    virtual engine::EventList<>& AnimationStartEvent() = 0;
    virtual engine::EventList<>& HideEndEvent() = 0;
    virtual void Hide() = 0;
};

// The popup's button: the event fires when its press animation has finished.
class IPopupButton {
public:
    virtual ~IPopupButton() = default;
    virtual engine::EventList<>& AnimationEndEvent() = 0;
};

class PopupNotification : public Utilities::Patterns::Singleton<PopupNotification> {
public:
    struct PopupData {
        std::string Message = "No Message \u00AF\\_(o_o)_/\u00AF";
        std::string ButtonText = "RECONNECT";
        std::function<void()> OnClick = [] { engine::Log::Info("OnClick Event Not Set!"); };
        std::function<void()> OnShow = [] { engine::Log::Info("OnShow Event Not Set!"); };
    };

    HookRef<IPopupPanel> PopupParent;
    HookRef<IPopupButton> PopupButton;
    engine::Ref<engine::ui::Text> ButtonText;
    engine::Ref<engine::ui::Text> PopupText;
    // The queue; element 0 is the popup on screen.
    std::vector<PopupData> PopupQuery;

    // Queues a popup unless one with the same message is queued already.
    void AddPopup(PopupData popup);
    // Puts the head of the queue on screen.
    void ShowPopup();

private:
    void OnButton();
    engine::GameObject* PanelObject() const;

    // The head on screen still waits for its button; cleared by the first press, so a second
    // press during the hide neither dismisses the next popup unseen nor reads an empty queue.
    bool _awaitingPress = false;
};
