/*
 * Fills the friends screen from a friend table and sends the player's clicks to the online side. A
 * table comes from the network event or the cache; FriendTableUpdate stores it and asks for the
 * profiles of its four id lists, and each answer rebuilds one container through UpdateList. A row
 * keeps its own account data, from which the actions read the id at the moment of the click. Each
 * call through OnlineHooks is made only when that hook is available, so otherwise the click does
 * nothing.
 */
#include "ui/social/FriendList.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RichTextMarkup.h"
#include "network/NetworkEventManager.h"
#include "ui/hooks/OnlineHooks.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;

void UserProfileUi::SetInfo(const ::AccountInfo& info) {
    AccountInfo = info;
    // Only the name needs escaping, so that markup characters in it are not interpreted by the
    // label. DisplayName Ann with Tag 42 gives Ann#42.
    if (Name) Name->SetText(engine::ui::EscapeRichText(info.DisplayName) + "#" + std::to_string(info.Tag));
}

void UserProfileUi::SetOkBtnEvent(RowAction action) { SetBtnEvent(OkBtn.Get(), std::move(action)); }

void UserProfileUi::SetCancelBtnEvent(RowAction action) { SetBtnEvent(CancelBtn.Get(), std::move(action)); }

void UserProfileUi::SetBtnEvent(engine::ui::Button* button, RowAction action) {
    if (!button) return;
    button->gameObject().SetActive(static_cast<bool>(action));
    // Old listeners go even when the new action is empty, so a second call replaces the first
    // action instead of adding to it.
    button->onClick.RemoveAllListeners();
    if (action) button->onClick.AddListener(*this, [this, action] { action(*this); });
}

namespace {

void FriendRemove(const std::string& id, bool isInRequest) {
    OnlineHooks& online = OnlineHooks::Current();
    if (online.FriendRemove.Available()) online.FriendRemove(id, isInRequest, false);
}

}  // namespace

void FriendListController::Awake() {
    // The listener holds a plain this, so the id is kept for OnDestroy to end the subscription
    // with the screen.
    if (NetworkEventManager* events = NetworkEventManager::Instance())
        _onTable = events->OnGetFriendsTableUpdate.Subscribe(
            *this, [this](const FriendsInfo& info) { FriendTableUpdate(info); });
    if (AddFriendButton)
        AddFriendButton->onClick.AddListener(*this, [this] {
            OnlineHooks& online = OnlineHooks::Current();
            if (!online.FriendAddByName.Available()) return;
            // A name rejected with invalid_argument is logged here and does not leave the click
            // handler; other exceptions pass through.
            try {
                online.FriendAddByName(AddFriendName ? AddFriendName->text() : std::string());
            } catch (const std::invalid_argument& e) {
                engine::Log::Error(e.what());
            }
        });
    // A screen first opened after the table came draws it at once.
    OnlineHooks& online = OnlineHooks::Current();
    // The test for a cached table keeps the warning in FriendTableUpdate out of the log when no
    // table has come yet.
    if (online.CachedFriendsTable.Available() && online.CachedFriendsTable()) ForceUpdateTable();
}

void FriendListController::OnDestroy() {
    if (NetworkEventManager* events = NetworkEventManager::Instance()) events->OnGetFriendsTableUpdate.Unsubscribe(_onTable);
}

void FriendListController::FriendTableUpdate(const std::optional<FriendsInfo>& info) {
    OnlineHooks& online = OnlineHooks::Current();
    std::optional<FriendsInfo> table = info;
    if (!table && online.CachedFriendsTable.Available()) table = online.CachedFriendsTable();
    if (!table) {
        engine::Log::Warning("FriendList: no friend table to show");
        return;
    }
    // Stored before the LoadProfiles check, so the table is kept even when no profiles can be
    // loaded and the lists stay as they are.
    if (online.StoreFriendsTable.Available()) online.StoreFriendsTable(*table);
    if (!online.LoadProfiles.Available()) return;

    // The flag is isInRequest: false for a friend, true below where an incoming request is turned
    // down.
    const UserProfileUi::RowAction friendCancel = [](UserProfileUi& row) {
        FriendRemove(row.AccountInfo.GameSparksId, false);
    };
    const UserProfileUi::RowAction blockedCancel = [](UserProfileUi& row) {
        OnlineHooks& hooks = OnlineHooks::Current();
        if (hooks.RemoveFromBlackList.Available()) hooks.RemoveFromBlackList(row.AccountInfo.GameSparksId);
    };
    const UserProfileUi::RowAction incomingOk = [](UserProfileUi& row) {
        OnlineHooks& hooks = OnlineHooks::Current();
        if (hooks.FriendAdd.Available()) hooks.FriendAdd(row.AccountInfo.GameSparksId, true);
    };
    const UserProfileUi::RowAction incomingCancel = [](UserProfileUi& row) {
        FriendRemove(row.AccountInfo.GameSparksId, true);
    };
    const UserProfileUi::RowAction outgoingCancel = [](UserProfileUi&) { engine::Log::Error(OutgoingCancelError); };
    // The friends' OK button shows and does nothing.
    const UserProfileUi::RowAction nothing = [](UserProfileUi&) {};

    // ids points into the local table and is read only while the loop below runs. The callbacks
    // copy the whole entry but use just its container and actions. An empty ok, as for blocked
    // players, hides that button.
    struct List {
        const std::vector<std::string>* ids;
        engine::Ref<engine::ui::RectTransform> container;
        UserProfileUi::RowAction ok, cancel;
    };
    const List lists[] = {{&table->Friends, FriendsList, nothing, friendCancel},
                          {&table->BlackList, BlackList, {}, blockedCancel},
                          {&table->InRequest, IncommingList, incomingOk, incomingCancel},
                          {&table->OutRequest, OutgoingList, {}, outgoingCancel}};
    const std::uint64_t current = ++_table;
    engine::Ref<FriendListController> self(this);
    for (const List& list : lists) {
        online.LoadProfiles(*list.ids, [self, current, list](const std::vector<AccountInfo>& infos) {
            // If table 6 arrives while an answer for table 5 is pending, that answer finds current
            // 5 against _table 6 and is dropped.
            if (!self || self->_table != current) return;
            engine::ui::RectTransform* container = list.container.Get();
            self->UpdateList(container ? &container->gameObject().transform() : nullptr, infos, list.ok, list.cancel);
        });
    }
}

void FriendListController::UpdateList(engine::Transform* tr, const std::vector<AccountInfo>& infos,
                                      UserProfileUi::RowAction btnOk, UserProfileUi::RowAction btnCancel) {
    if (!tr) return;
    for (UserProfileUi* row : tr->gameObject().GetComponentsInChildren<UserProfileUi>(true))
        engine::Object::Destroy(&row->gameObject());
    // The old rows are already being destroyed here, so a missing template leaves the list empty;
    // it is logged only when there were players to show.
    if (!UserProfileUiPrefab) {
        if (!infos.empty()) engine::Log::Error("FriendList: no row template");
        return;
    }
    for (const AccountInfo& info : infos) {
        engine::GameObject* object = engine::Instantiate(*UserProfileUiPrefab, tr);
        UserProfileUi* row = object ? object->GetComponent<UserProfileUi>() : nullptr;
        if (!row) continue;
        row->SetInfo(info);
        row->SetOkBtnEvent(btnOk);
        row->SetCancelBtnEvent(btnCancel);
    }
}
