/*
 * Turns incoming friend requests into notices and leads the player through them. A friend table
 * update makes the controller ask for each sender's account, and each answer is queued as a notice
 * with its two button actions. Execute puts the oldest one on screen and takes it off the queue. A
 * click runs the action, hides the root and calls Execute again, which brings up the next.
 */
#include "ui/social/Notifications.h"

#include "engine/ui/RichTextMarkup.h"
#include "network/NetworkEventManager.h"
#include "ui/hooks/OnlineHooks.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;

void NotificationCanvasController::Awake() {
    Extentions::Patterns::Singleton<NotificationCanvasController>::Awake();
    if (NetworkEventManager* events = NetworkEventManager::Instance())
        _onTable = events->OnGetFriendsTableUpdate.Subscribe(
            *this, [this](const FriendsInfo& friends) { OnGetFriendsTableUpdateEvent(friends); });
}

void NotificationCanvasController::OnDestroy() {
    // The event hub outlives the menu.
    if (NetworkEventManager* events = NetworkEventManager::Instance()) events->OnGetFriendsTableUpdate.Unsubscribe(_onTable);
}

std::string NotificationCanvasController::RequestMessage(const AccountInfo& sender) {
    // The display name is escaped so that markup typed into it shows as plain text. For name Ann
    // and tag 12 the notice reads Ann, then #12 in grey.
    return "User: " + engine::ui::EscapeRichText(sender.DisplayName) + "<color=#a0a0a0ff>#" +
           std::to_string(sender.Tag) + "</color> proposes to be friends";
}

void NotificationCanvasController::OnGetFriendsTableUpdateEvent(const std::optional<FriendsInfo>& friends) {
    if (!friends) return;
    OnlineHooks& online = OnlineHooks::Current();
    if (friends->InRequest.empty() || !online.AccountInfoGetRequest.Available()) return;
    engine::Ref<NotificationCanvasController> self(this);
    for (const std::string& id : friends->InRequest) {
        // The answer may come after this controller is gone, so the callback holds a Ref and tests
        // it instead of relying on a bare this.
        online.AccountInfoGetRequest(id, [self](const std::optional<AccountInfo>& account) {
            if (self && account) self->QueueRequest(*account);
        });
    }
}

void NotificationCanvasController::QueueRequest(const AccountInfo& sender) {
    // Copied, as the button actions may run after the sender record has gone.
    const std::string id = sender.GameSparksId;
    Notification notice;
    notice.Message = RequestMessage(sender);
    notice.OnAccept = [id] {
        OnlineHooks& online = OnlineHooks::Current();
        if (online.FriendAdd.Available()) online.FriendAdd(id, true);
    };
    notice.OnDecline = [id] {
        OnlineHooks& online = OnlineHooks::Current();
        if (online.FriendRemove.Available()) online.FriendRemove(id, true, false);
    };
    AddNotification(std::move(notice));
}

void NotificationCanvasController::AddNotification(Notification notification) {
    Notifications.push_back(std::move(notification));
    // While a notice is on screen the new one only waits; its turn comes when the open one closes.
    if (!NotificationRoot || !NotificationRoot->activeSelf()) Execute();
}

void NotificationCanvasController::Execute() {
    if (Notifications.empty()) return;
    if (NotificationRoot) NotificationRoot->SetActive(true);
    Notification notice = Notifications.front();
    auto close = [this] {
        if (NotificationRoot) NotificationRoot->SetActive(false);
        Execute();
    };
    // An empty action becomes one that does nothing, since calling an empty std::function throws.
    std::function<void()> accept = [action = notice.OnAccept ? notice.OnAccept : std::function<void()>([] {}), close] {
        action();
        close();
    };
    std::function<void()> decline = [action = notice.OnDecline ? notice.OnDecline : std::function<void()>([] {}), close] {
        action();
        close();
    };
    if (MessageText) MessageText->SetText(notice.Message);
    if (AcceptButton) {
        // Without this a click would also run the actions of notices shown before.
        AcceptButton->onClick.RemoveAllListeners();
        AcceptButton->onClick.AddListener(*this, accept);
    }
    if (DeclineButton) {
        DeclineButton->onClick.RemoveAllListeners();
        DeclineButton->onClick.AddListener(*this, decline);
    }
    if (NotificationRoot) NotificationRoot->SetActive(true);
    Notifications.pop_front();
}
