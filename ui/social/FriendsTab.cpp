/*
 * Keeps a list of friend cards in step with the latest friend table. A table destroys the old
 * cards and sends one account request per friend; each accepted answer instantiates a card, fills
 * it through SetData and starts its picture download. Requests and downloads finish later, in no
 * fixed order, so both carry a counter value taken at their start and are dropped when the counter
 * has moved on. A click on a card copies its contents to the detail panel and rebinds the panel's
 * buttons to that friend. Backend calls go through hooks that are tested with Available() before
 * use.
 */
#include "ui/social/FriendsTab.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/RichTextMarkup.h"
#include "network/NetworkEventManager.h"
#include "ui/hooks/OnlineHooks.h"
#include "ui/social/Notifications.h"

using GameSparks::NetworkFramework::Managers::NetworkEventManager;

namespace {

// One client for every avatar of the engine, polled by the downloads waiting on it.
struct AvatarWeb {
    std::shared_ptr<backend::WebClient> client;
    // The settings the current client was built with, kept to notice a later change.
    backend::WebSettings made;

    // Downloads hold the client they started on, so a new one leaves them running.
    std::shared_ptr<backend::WebClient> Client() {
        const backend::WebSettings& wanted = UserProfileUiSmall::AvatarWebSettings();
        // AvatarWebSettings hands out a mutable reference, so a change can only be noticed by
        // comparing values at the next download. A difference in one of these four fields is
        // enough to replace the client.
        const bool same = client && made.TimeoutSeconds == wanted.TimeoutSeconds && made.MaxBytes == wanted.MaxBytes &&
                          made.MaxRedirects == wanted.MaxRedirects && made.MaxImageSide == wanted.MaxImageSide;
        if (!same) {
            made = wanted;
            client = std::make_shared<backend::WebClient>(wanted);
        }
        return client;
    }
};

// Expects four bytes per pixel in Rgba, Width x Height x 4 in all; the loops index it without a
// bounds check.
std::shared_ptr<engine::Sprite> MakeSprite(const backend::WebImage& image) {
    auto texture = std::make_shared<engine::Texture2D>(image.Width, image.Height);
    // The cast comes before the multiplication so that the product is computed in size_t rather
    // than int.
    std::vector<engine::Color32> pixels(static_cast<std::size_t>(image.Width) * image.Height);
    // The download's rows run top to bottom, the texture's bottom to top.
    for (int y = 0; y < image.Height; ++y) {
        // With a width of 2 and a height of 3, y = 0 gives (3 - 1 - 0) x 2 x 4 = 16, the first
        // byte of the source's last row, and y = 2 gives 0, its first row.
        const std::size_t from = static_cast<std::size_t>(image.Height - 1 - y) * image.Width * 4;
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t* p = &image.Rgba[from + static_cast<std::size_t>(x) * 4];
            pixels[static_cast<std::size_t>(y) * image.Width + x] = engine::Color32{p[0], p[1], p[2], p[3]};
        }
    }
    texture->SetPixels32(std::move(pixels));
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, static_cast<float>(image.Width),
                                                        static_cast<float>(image.Height)),
                                  engine::Vector2(0.0f, 0.0f));
}

}  // namespace

// Card.

backend::WebSettings& UserProfileUiSmall::AvatarWebSettings() {
    // Built once, on the first call; afterwards callers share this one object and may edit it.
    static backend::WebSettings settings = [] {
        backend::WebSettings s;
        s.TimeoutSeconds = 10.0;
        s.MaxBytes = 2 * 1024 * 1024;
        s.MaxImageSide = 1024;
        return s;
    }();
    return settings;
}

// Only the name is escaped, so markup typed into it cannot restyle the label while the colour tags
// here still work. The name Ann with tag 42 gives Ann<color=#a0a0a0ff>#42</color>.
std::string UserProfileUiSmall::FullNameText(const ::AccountInfo& info) {
    return engine::ui::EscapeRichText(info.DisplayName) + "<color=#a0a0a0ff>#" + std::to_string(info.Tag) + "</color>";
}

void UserProfileUiSmall::SetData(const ::AccountInfo& info) {
    AccountInfo = info;
    if (FullName) FullName->SetText(FullNameText(info));
    if (OnlineStatus) OnlineStatus->SetText(info.IsOnline ? OnlineText : OfflineText);

    // If a card is filled twice, the downloads hold 1 and 2 while the counter stands at 2, so the
    // picture of the first is ignored even if it arrives last.
    const std::uint64_t request = ++_avatarRequest;
    engine::Ref<UserProfileUiSmall> self(this);
    // The download may outlive the card (it runs on the hub): a gone card, or one filled again
    // since, takes nothing.
    AvatarCallback put = [self, request](std::shared_ptr<engine::Sprite> sprite) {
        UserProfileUiSmall* card = self.Get();
        if (!card || card->gameObject().IsDestroying() || card->_avatarRequest != request) return;
        if (engine::ui::Image* avatar = card->Avatar.Get()) avatar->SetSprite(std::move(sprite));
    };
    OnlineHooks& online = OnlineHooks::Current();
    // The hub is preferred because a coroutine on the card needs an active object. With neither at
    // hand no download starts and the card keeps the sprite it had.
    if (online.StartOnHub.Available()) {
        online.StartOnHub(DownloadAvatar(std::move(put), info.GoogleAvatarUrl));
    } else if (gameObject().activeInHierarchy()) {
        StartCoroutine(DownloadAvatar(std::move(put), info.GoogleAvatarUrl));
    }

    // SetData may run again on the same card; dropping the earlier listener first keeps one click
    // from opening the panel twice.
    if (Button) {
        Button->onClick.RemoveListener(_onClick);
        _onClick = Button->onClick.AddListener(*this, [this] {
            if (FriendsTabController* tab = FriendsTabController::Instance()) tab->ShowUserProfileUiSmall(*this);
        });
    }
}

// Both parameters are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle.
engine::Task UserProfileUiSmall::DownloadAvatar(AvatarCallback callback, std::string url) {
    if (url.empty()) {
        if (callback) callback(nullptr);
        co_return;
    }
    std::shared_ptr<backend::WebClient> web = engine::Engine::Current().SingletonSlot<AvatarWeb>().Client();
    // Shared by this frame, the response callback and the wait condition, so the callback has a
    // valid place to write even if the frame is gone.
    auto answer = std::make_shared<std::optional<backend::WebImageResponse>>();
    backend::WebRequest request =
        web->GetImage(url, [answer](const backend::WebImageResponse& response) { *answer = response; });
    // Named, not a temporary in the co_await operand (see Task.h).
    std::function<bool()> done = [web, answer] {
        if (!answer->has_value()) web->Poll();
        return answer->has_value();
    };
    co_await engine::WaitUntil(done);
    // The wait ends only once the answer is set, so both dereferences are valid here.
    const backend::WebImageResponse& response = **answer;
    if (!response.Image) {
        // The client's error text wins; without one the status is logged, for example "status
        // 404".
        const std::string why = response.Response.Error.empty() ? "status " + std::to_string(response.Response.Status)
                                                                : response.Response.Error;
        engine::Log::Warning("Avatar not loaded: " + why);
        if (callback) callback(nullptr);
        co_return;
    }
    if (callback) callback(MakeSprite(*response.Image));
}

// Friends tab.

void FriendsTabController::Awake() {
    Utilities::Patterns::Singleton<FriendsTabController>::Awake();
    OnlineHooks& online = OnlineHooks::Current();
    // Stays empty when there is no hook or no cached table; the notifications are handed it either
    // way, while the cards below are built only from a real table.
    std::optional<FriendsInfo> cached;
    if (online.CachedFriendsTable.Available()) cached = online.CachedFriendsTable();
    if (NotificationCanvasController* notices = NotificationCanvasController::Instance())
        notices->OnGetFriendsTableUpdateEvent(cached);
    if (AddFriendBtn) AddFriendBtn->onClick.AddListener(*this, [this] { AddFriend(); });
    if (ShowOfflineBtn) ShowOfflineBtn->onClick.AddListener(*this, [this] { FlipShowOffline(); });
    if (NetworkEventManager* events = NetworkEventManager::Instance())
        _onTable = events->OnGetFriendsTableUpdate.Subscribe(
            *this, [this](const FriendsInfo& table) { FriendsTableUpdate(table); });
    // A tab first opened after the table came shows it rather than nothing until the next one.
    if (cached) FriendsTableUpdate(*cached);
}

void FriendsTabController::OnDestroy() {
    if (NetworkEventManager* events = NetworkEventManager::Instance()) events->OnGetFriendsTableUpdate.Unsubscribe(_onTable);
}

void FriendsTabController::AddFriend() {
    OnlineHooks& online = OnlineHooks::Current();
    if (!online.FriendAddByName.Available()) return;
    const std::string fullName = AddFriendFullName ? AddFriendFullName->text() : std::string();
    // Only invalid_argument is turned into a log line; other exceptions pass on to the caller.
    try {
        online.FriendAddByName(fullName);
    } catch (const std::invalid_argument& e) {
        engine::Log::Error(e.what());
    }
}

// Without a check image this is false, so offline friends stay hidden.
bool FriendsTabController::ShowOffline() const { return ShowOfflineCheck && ShowOfflineCheck->enabled(); }

void FriendsTabController::FlipShowOffline() {
    if (ShowOfflineCheck) ShowOfflineCheck->SetEnabled(!ShowOfflineCheck->enabled());
    // Read back rather than assumed, so a missing check image gives false here too. Online cards
    // are not touched by the switch.
    const bool show = ShowOffline();
    for (UserProfileUiSmall* card : LoadedProfiles())
        if (!card->AccountInfo.IsOnline) card->gameObject().SetActive(show);
}

// The pointers are meant for immediate use: a later table destroys these cards.
std::vector<UserProfileUiSmall*> FriendsTabController::LoadedProfiles() const {
    std::vector<UserProfileUiSmall*> cards;
    for (const auto& ref : _loadedProfiles)
        if (UserProfileUiSmall* card = ref.Get(); card && !card->gameObject().IsDestroying()) cards.push_back(card);
    return cards;
}

// The old cards go before the request hook is tested, so without the hook the list ends up empty.
void FriendsTabController::FriendsTableUpdate(const FriendsInfo& table) {
    for (UserProfileUiSmall* card : LoadedProfiles()) engine::Object::Destroy(&card->gameObject());
    _loadedProfiles.clear();
    // Raised before the requests go out so that they capture the new value. If table 5 arrives
    // while answers for table 4 are pending, those compare 4 with 5 and add nothing.
    const std::uint64_t current = ++_table;
    OnlineHooks& online = OnlineHooks::Current();
    if (!online.AccountInfoGetRequest.Available()) return;
    engine::Ref<FriendsTabController> self(this);
    for (const std::string& id : table.Friends) {
        online.AccountInfoGetRequest(id, [self, current](const std::optional<AccountInfo>& info) {
            if (!self || !info || self->_table != current) return;
            // One card per friend, however often the answer comes.
            const std::vector<UserProfileUiSmall*> cards = self->LoadedProfiles();
            const bool shown = std::any_of(cards.begin(), cards.end(), [&](const UserProfileUiSmall* card) {
                return card->AccountInfo.GameSparksId == info->GameSparksId;
            });
            if (!shown) self->AddUserProfile(*info);
        });
    }
}

void FriendsTabController::AddUserProfile(const AccountInfo& info) {
    if (!UiProfileSmall) {
        engine::Log::Error("FriendsTab: no card template");
        return;
    }
    engine::Transform* parent = ScrollContentParent ? &ScrollContentParent->gameObject().transform() : nullptr;
    engine::GameObject* object = engine::Instantiate(*UiProfileSmall, parent);
    UserProfileUiSmall* card = object ? object->GetComponent<UserProfileUiSmall>() : nullptr;
    if (!card) {
        engine::Log::Error("FriendsTab: the card template has no card");
        if (object) engine::Object::Destroy(object);
        return;
    }
    // Filled before it may be hidden: without the hub, SetData starts the download only on an
    // active object.
    card->SetData(info);
    object->SetActive(info.IsOnline || ShowOffline());
    // The list's layout group places the card; the content is not moved by a formula of the
    // tab's child count, which put the list below the screen.
    _loadedProfiles.emplace_back(card);
}

// Removes the first card with the same id and returns at once, since erase invalidates the
// iterator the loop would go on with. An id without a card changes nothing.
void FriendsTabController::RemoveUserProfile(const AccountInfo& info) {
    for (auto it = _loadedProfiles.begin(); it != _loadedProfiles.end(); ++it) {
        UserProfileUiSmall* card = it->Get();
        if (card && card->AccountInfo.GameSparksId == info.GameSparksId) {
            engine::Object::Destroy(&card->gameObject());
            _loadedProfiles.erase(it);
            return;
        }
    }
}

// The panel takes what the card shows at this moment. A text missing on either side leaves the
// panel's old text, whereas a card without an avatar image clears the panel's picture.
void FriendsTabController::ShowUserProfileUiSmall(UserProfileUiSmall& card) {
    if (Name && card.FullName) Name->SetText(card.FullName->text());
    if (OnlineStatus && card.OnlineStatus) OnlineStatus->SetText(card.OnlineStatus->text());
    if (Level && card.Level) Level->SetText(card.Level->text());
    if (Avatar) Avatar->SetSprite(card.Avatar ? card.Avatar->sprite() : nullptr);
    // A copy, because the next table may destroy the card while the panel is still open; the
    // listeners below hold their own data and never refer to the card.
    const AccountInfo target = card.AccountInfo;
    if (CreateTeamBtn) {
        // The panel's buttons are reused for each friend shown; without clearing them, one click
        // would also act on the friends viewed before.
        CreateTeamBtn->onClick.RemoveAllListeners();
        CreateTeamBtn->onClick.AddListener(*this, [target] {
            OnlineHooks& online = OnlineHooks::Current();
            if (online.CreateTeamRequest.Available()) online.CreateTeamRequest(target);
        });
    }
    if (RemoveFriendBtn) {
        RemoveFriendBtn->onClick.RemoveAllListeners();
        RemoveFriendBtn->onClick.AddListener(*this, [id = target.GameSparksId] {
            OnlineHooks& online = OnlineHooks::Current();
            if (online.FriendRemove.Available()) online.FriendRemove(id, false, false);
        });
    }
    for (const auto& group : GroupsToEnable)
        if (group) group->SetActive(true);
}
