#pragma once
// The friends screen: four lists from the player's friend table (friends, blocked players,
// incoming and outgoing requests), a row per player with up to two buttons wired to the friend
// requests, and a friend request by name and tag.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "network/AccountRecordTypes.h"

// One row.
class UserProfileUi : public engine::Component {
public:
    using RowAction = std::function<void(UserProfileUi&)>;

    engine::Ref<engine::ui::RichText> Name;
    engine::Ref<engine::ui::Button> OkBtn;
    engine::Ref<engine::ui::Button> CancelBtn;
    ::AccountInfo AccountInfo;

    // The name (shown as written), "#" and the tag.
    void SetInfo(const ::AccountInfo& info);
    // The button shows only with an action, which then is its one click listener.
    void SetOkBtnEvent(RowAction action);
    void SetCancelBtnEvent(RowAction action);

private:
    void SetBtnEvent(engine::ui::Button* button, RowAction action);
};

class FriendListController : public engine::Component {
public:
    static constexpr const char* OutgoingCancelError = "Cencel friend request not implement yet";

    // The row's template; its root carries the UserProfileUi.
    const engine::Template* UserProfileUiPrefab = nullptr;
    engine::Ref<engine::ui::RectTransform> FriendsList;
    engine::Ref<engine::ui::RectTransform> BlackList;
    engine::Ref<engine::ui::RectTransform> IncommingList;
    engine::Ref<engine::ui::RectTransform> OutgoingList;
    engine::Ref<engine::ui::Button> AddFriendButton;
    engine::Ref<engine::ui::InputField> AddFriendName;

    // Nothing: redraw from the cached table (no cached table leaves the lists as they are).
    void FriendTableUpdate(const std::optional<FriendsInfo>& info);
    void ForceUpdateTable() { FriendTableUpdate(std::nullopt); }
    void UpdateList(engine::Transform* tr, const std::vector<AccountInfo>& infos, UserProfileUi::RowAction btnOk,
                    UserProfileUi::RowAction btnCancel);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Counts the tables per list: an older table's answer that arrives late rebuilds nothing.
    std::uint64_t _table = 0;
    engine::SubscriptionId _onTable = 0;
};
