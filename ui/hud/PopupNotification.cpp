#include "ui/hud/PopupNotification.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

engine::GameObject* PopupNotification::PanelObject() const {
    engine::Component* panel = PopupParent.component();
    return panel ? &panel->gameObject() : nullptr;
}

void PopupNotification::AddPopup(PopupData popup) {
    for (const PopupData& queued : PopupQuery)
        if (queued.Message == popup.Message) return;
    PopupQuery.push_back(std::move(popup));
    engine::GameObject* panel = PanelObject();
    // Otherwise another popup is on screen, or the panel is still hiding and shows the next
    // one when its hide ends.
    if (PopupQuery.size() == 1 && panel && !panel->activeInHierarchy()) ShowPopup();
}

void PopupNotification::ShowPopup() {
    if (PopupQuery.empty()) return;
    IPopupPanel* panel = PopupParent.Get();
    IPopupButton* button = PopupButton.Get();
    if (button) button->AnimationEndEvent().RemoveAllListeners();
    const PopupData& head = PopupQuery.front();
    if (auto* text = PopupText.Get()) text->SetText(head.Message);
    if (auto* caption = ButtonText.Get()) caption->SetText(head.ButtonText);
    if (panel) {
        panel->AnimationStartEvent().RemoveAllListeners();
        // The head may have left the queue by the time the animation starts.
        panel->AnimationStartEvent().AddListener(*this, [this] {
            if (!PopupQuery.empty() && PopupQuery.front().OnShow) PopupQuery.front().OnShow();
        });
    }
    _awaitingPress = true;
    if (engine::GameObject* object = PanelObject()) object->SetActive(true);
    if (button) button->AnimationEndEvent().AddListener(*this, [this] { OnButton(); });
}

void PopupNotification::OnButton() {
    if (!_awaitingPress || PopupQuery.empty()) return;
    _awaitingPress = false;
    if (IPopupButton* button = PopupButton.Get()) button->AnimationEndEvent().RemoveAllListeners();
    // Copied: the action may queue popups of its own.
    const std::function<void()> onClick = PopupQuery.front().OnClick;
    if (onClick) onClick();
    if (!PopupQuery.empty()) PopupQuery.erase(PopupQuery.begin());
    IPopupPanel* panel = PopupParent.Get();
    if (!panel) return;
    panel->HideEndEvent().RemoveAllListeners();
    panel->HideEndEvent().AddListener(*this, [this] { ShowPopup(); });
    panel->Hide();
}
