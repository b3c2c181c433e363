#pragma once
// Two-button notices in the main menu, one at a time, oldest first. Their source is the friend
// table: each incoming friend request becomes a notice naming the player, whose buttons accept
// or refuse the request on the backend.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/Singleton.h"
#include "network/AccountRecordTypes.h"

class Notification {
public:
    std::string Message;
    std::function<void()> OnAccept;
    std::function<void()> OnDecline;
};

class NotificationCanvasController : public Extentions::Patterns::Singleton<NotificationCanvasController> {
public:
    engine::Ref<engine::ui::TextBase> MessageText;
    engine::Ref<engine::ui::Button> AcceptButton;
    engine::Ref<engine::ui::Button> DeclineButton;
    engine::Ref<engine::GameObject> NotificationRoot;
    // Waiting notices, oldest first.
    std::deque<Notification> Notifications;

    // "User: Name#Tag proposes to be friends", the name shown as written.
    static std::string RequestMessage(const AccountInfo& sender);

    // Queues a notice for every incoming request of the table, once the sender's account is
    // known; no table, or none incoming, queues nothing.
    void OnGetFriendsTableUpdateEvent(const std::optional<FriendsInfo>& friends);
    void AddNotification(Notification notification);
    // Shows the oldest waiting notice; nothing when none waits.
    void Execute();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void QueueRequest(const AccountInfo& sender);

    engine::SubscriptionId _onTable = 0;
};
