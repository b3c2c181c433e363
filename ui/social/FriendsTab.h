#pragma once
// The social canvas's friends tab: the player's friends as small profile cards (rebuilt from
// each friend table), adding a friend by name and tag, hiding or showing offline friends, and a
// detail panel for one card that invites the friend to a team or removes the friend. The team
// tab's widgets are held here too; nothing gives them behaviour.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/platform/WebClient.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/Singleton.h"
#include "network/AccountRecordTypes.h"

// One friend's card.
class UserProfileUiSmall : public engine::Component {
public:
    using AvatarCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;

    engine::Ref<engine::ui::TextBase> FullName;
    engine::Ref<engine::ui::TextBase> OnlineStatus;
    engine::Ref<engine::ui::TextBase> Level;
    engine::Ref<engine::ui::Image> Avatar;
    engine::Ref<engine::ui::Button> Button;
    ::AccountInfo AccountInfo;

    static constexpr const char* OnlineText = "<color=green>Is Online</color>";
    static constexpr const char* OfflineText = "<color=red>Is Offline</color>";
    // The display name (shown as written) and the tag in grey.
    static std::string FullNameText(const ::AccountInfo& info);

    // Fills the card and starts the avatar's download on the backend hub.
    void SetData(const ::AccountInfo& info);

    // No address: no sprite at once. Otherwise the picture at the address (http or https,
    // bounded in time and size; see AvatarWebSettings), as a sprite over the whole picture with
    // its pivot at (0, 0); no sprite when the download or the picture fails.
    static engine::Task DownloadAvatar(AvatarCallback callback, std::string url);
    // The bounds of avatar downloads; a client made after a change uses them.
    static backend::WebSettings& AvatarWebSettings();

private:
    // Which SetData the running download belongs to: an older one's picture is dropped.
    std::uint64_t _avatarRequest = 0;
    engine::SubscriptionId _onClick = 0;
};

class FriendsTabController : public Utilities::Patterns::Singleton<FriendsTabController> {
public:
    engine::Ref<engine::ui::Button> AddFriendBtn;
    engine::Ref<engine::ui::InputField> AddFriendFullName;
    engine::Ref<engine::ui::TextBase> OnlineFriendsCounter;  // not written here
    engine::Ref<engine::ui::RectTransform> ScrollContentParent;
    // The card's template; its root carries the UserProfileUiSmall.
    const engine::Template* UiProfileSmall = nullptr;
    engine::Ref<engine::ui::Button> ShowOfflineBtn;
    // Its enabled flag is the show-offline setting.
    engine::Ref<engine::ui::Image> ShowOfflineCheck;
    // Detail panel.
    engine::Ref<engine::ui::TextBase> Name;
    engine::Ref<engine::ui::TextBase> OnlineStatus;
    engine::Ref<engine::ui::TextBase> Level;
    engine::Ref<engine::ui::Image> Avatar;
    engine::Ref<engine::ui::Button> CreateTeamBtn;
    engine::Ref<engine::ui::Button> RemoveFriendBtn;
    std::vector<engine::Ref<engine::GameObject>> GroupsToEnable;

    // The cards of the current table, live ones only.
    std::vector<UserProfileUiSmall*> LoadedProfiles() const;

    // Rebuilds the cards: one account request per friend, a card per answer in answer order.
    void FriendsTableUpdate(const FriendsInfo& table);
    void AddUserProfile(const AccountInfo& info);
    void RemoveUserProfile(const AccountInfo& info);
    void ShowUserProfileUiSmall(UserProfileUiSmall& card);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool ShowOffline() const;
    void FlipShowOffline();
    void AddFriend();

    std::vector<engine::Ref<UserProfileUiSmall>> _loadedProfiles;
    // Counts the tables: answers to the requests of an older table add no card.
    std::uint64_t _table = 0;
    engine::SubscriptionId _onTable = 0;
};

class TeamTabController : public Extentions::Patterns::Singleton<TeamTabController> {
public:
    engine::Ref<UserProfileUiSmall> TeamOwner;
    engine::Ref<UserProfileUiSmall> TeamMember;
    engine::Ref<engine::ui::Button> GreenInviteBtn;
    engine::Ref<engine::ui::InputField> InviteByNameInput;
    engine::Ref<engine::ui::Button> InviteByNameBtn;
    engine::Ref<engine::ui::Image> TeamImage;
    engine::Ref<engine::ui::Image> BoostArrow;
    engine::Ref<engine::ui::TextBase> TeamBoostStatusText;
    engine::Ref<engine::ui::TextBase> Name;
    engine::Ref<engine::ui::TextBase> OnlineStatus;
    engine::Ref<engine::ui::TextBase> Level;
    engine::Ref<engine::ui::Image> Avatar;
    engine::Ref<engine::ui::Button> AddToFriendsBtn;
    engine::Ref<engine::ui::Button> KickTeamMemberBtn;
    std::vector<engine::Ref<engine::GameObject>> GroupsToEnable;
};
