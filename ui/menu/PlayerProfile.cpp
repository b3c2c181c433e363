/*
 * Fills the profile labels from an account snapshot and runs the skin carousel. PlayerData follows
 * the account while enabled and redraws on its updates; its Start draws first, then has the
 * carousel build its slots, unlock them by rank and select the stored skin. A tap on a SkinButton
 * goes to the carousel instance, which shows the choice at once and requests its storage. The
 * reply either writes the skin to the account or brings back the stored one.
 */
#include "ui/menu/PlayerProfile.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/RichTextMarkup.h"
#include "ui/endgame/ExpConverter.h"

namespace MainMenu {

namespace {

void SetText(const engine::Ref<engine::ui::RichText>& label, const std::string& text) {
    if (label) label->SetText(text);
}

OnlineHooksData::AccountSnapshot CurrentAccount() {
    OnlineHooksData::IAccountData* account = OnlineHooks::Current().AccountData();
    // Without an account service the callers get a default snapshot, so they need no null check.
    return account ? account->Snapshot() : OnlineHooksData::AccountSnapshot{};
}

}  // namespace

// PlayerData.

void PlayerData::OnEnable() {
    // Followed while enabled, so a panel disabled and enabled again keeps following the
    // account, and catches up with what changed meanwhile.
    Subscribe();
    // The first enabling leaves the drawing to Start.
    if (_started) Redraw();
}

void PlayerData::Start() {
    _started = true;
    // Does nothing if OnEnable has already subscribed; otherwise it picks up an account that has
    // appeared since.
    Subscribe();
    Redraw();
    if (Skins) Skins->SelectSkinAtStart();
}

void PlayerData::OnDisable() {
    // The stored pointer is compared with the current account before it is used, so an account
    // that has been replaced is not touched. Clearing it afterwards lets the next Subscribe
    // register again.
    if (_subscribedTo && _subscribedTo == OnlineHooks::Current().AccountData())
        _subscribedTo->OnDataUpdated().Unsubscribe(_subscription);
    _subscribedTo = nullptr;
}

void PlayerData::Subscribe() {
    OnlineHooksData::IAccountData* account = OnlineHooks::Current().AccountData();
    // Keeps to one subscription per account, since both OnEnable and Start come here; a second
    // would redraw twice per update.
    if (!account || account == _subscribedTo) return;
    _subscribedTo = account;
    _subscription = account->OnDataUpdated().Subscribe(*this, [this] { Redraw(); });
}

void PlayerData::Redraw() { ApplyPlayerInfo(CurrentAccount()); }

// Leaves Money and the after-match labels alone; the PlayerInfo overload writes those.
void PlayerData::ApplyPlayerInfo(const OnlineHooksData::AccountSnapshot& info) {
    // The name is the player's own choice: shown as written, never as markup.
    SetText(PlayerNameInMainMenu,
            engine::ui::EscapeRichText(info.DisplayName) + "<color=orange>#" + std::to_string(info.Tag) + "</color>");
    FillRankBar(info);
    engine::Log::Info("Add currency Variable To Account Data");
    SetText(TotalKills, std::to_string(info.Kills));
    SetText(DoubleKills, std::to_string(info.DoubleKills));
    SetText(TripleKills, std::to_string(info.TrippleKills));
    SetText(TotalWins, std::to_string(info.Wins));
    SetText(TotalBattles, std::to_string(info.Battles));
    SetText(ItemsCollected, std::to_string(info.LootPickUps));
    SetText(GunsCollected, std::to_string(info.GunsPickUps));
    SetText(SupplyDrops, std::to_string(info.VehiclePickUps));
    engine::Log::Info("Add Statistics Variables To Profile Data");
    engine::Log::Info("Add Statistics AfterMatch Variables To Profile Data");
}

void PlayerData::FillRankBar(const OnlineHooksData::AccountSnapshot& info) {
    int expLeft = 0, rank = 1, need = 1;
    float alpha = 0.0f;
    ExpConverter::Convert(info.Experience, expLeft, rank, need, alpha);
    SetText(PlayerRank, "Rank " + std::to_string(rank));
    // With no experience, or with expLeft at 0, there is nothing to animate and the bar is set
    // straight to empty.
    if (info.Experience != 0 && expLeft != 0) {
        // An update can arrive while the bar is still filling; two running tasks would write the
        // same bar and label in turn.
        StopCoroutine(_fillExpBar);
        _fillExpBar = StartCoroutine(FillExpBar(alpha, ExperienceBar, Experience, need));
        return;
    }
    if (ExperienceBar) ExperienceBar->SetFillAmount(0.0f);
    SetText(Experience, "0/" + std::to_string(need));
}

// The parameters are taken by value because the task outlives the call: the coroutine keeps its
// own copies across each NextFrame.
engine::Task PlayerData::FillExpBar(float targetAmount, engine::Ref<engine::ui::Image> target,
                                    engine::Ref<engine::ui::RichText> text, int maxValue) {
    float fill = 0.0f;
    if (target) target->SetFillAmount(fill);
    while (fill < targetAmount) {
        // Each frame covers 2 % of what remains: towards 0.5 the fill goes 0, 0.01, 0.0198 and so
        // on, slowing as it nears the target. The duration therefore depends on the frame rate.
        const float next = fill + (targetAmount - fill) * 0.02f;
        // Once a step no longer moves the fill (a float's last bit), the bar is there.
        if (next == fill) break;
        fill = next;
        if (target) target->SetFillAmount(fill);
        // Rounding up makes good the small gap left below the target: 0.2999 of 200 is 59.98 and
        // shows as 60, where cutting off would show 59.
        SetText(text, std::to_string(static_cast<int>(std::ceil(static_cast<float>(maxValue) * fill))) + "/" +
                          std::to_string(maxValue));
        co_await engine::NextFrame();
    }
}

// Takes texts prepared by the caller and sets the after-match bar at once, without animation.
void PlayerData::ApplyPlayerInfo(const PlayerInfo& info) {
    SetText(PlayerNameInMainMenu, info.PlayerName);
    SetText(PlayerRank, info.PlayerRank);
    SetText(Experience, info.Experience);
    SetText(Money, info.Money);
    SetText(TotalBattles, info.TotalBattles);
    SetText(TotalKills, info.TotalKills);
    SetText(DoubleKills, info.DoubleKills);
    SetText(TripleKills, info.TripleKills);
    SetText(TotalWins, info.TotalWins);
    SetText(ItemsCollected, info.ItemsCollected);
    SetText(GunsCollected, info.GunsCollected);
    SetText(SupplyDrops, info.SupplyDrops);
    SetText(AfterMatchRank, "Winner:<color=yellow>#" + info.AfterMatchRank);
    SetText(AfterMatchKills, info.AfterMatchKills);
    SetText(AfterMatchExperienceText, info.AfterMatchExperienceText);
    if (AfterMatchExperienceBar) AfterMatchExperienceBar->SetFillAmount(info.AfterMatchExperienceBar);
}

// SkinScroll.

void SkinScroll::SelectSkinAtStart() {
    // The order matters: new slots start without their unlocked state, and SelectSkin turns a
    // locked index into 0, so unlocking has to come before selecting.
    CreateSkinSlots(SlotCount);
    UnlockSkins();
    SelectSkin(CurrentAccount().CurrentSkinIndex, false);
}

void SkinScroll::CreateSkinSlots(int count) {
    for (const Skin& s : skins)
        if (s.ParentTransform) engine::Object::Destroy(s.ParentTransform.Get());
    skins.clear();
    // Forgetting the selection lets SelectSkin apply the same index again after a rebuild instead
    // of returning early.
    _currentSkin = -1;
    rect = &engine::ui::RequireRectTransform(gameObject());
    rect->SetSizeDelta(engine::Vector2(static_cast<float>(count) * SlotSpacing, rect->sizeDelta().y));
    // The list stays empty then, which UnlockSkins and SelectSkin both take as nothing to do.
    if (!SkinPrefab || !*SkinPrefab) return;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* slot =
            engine::Instantiate(*SkinPrefab, transform().position(), engine::Quaternion::identity, &transform());
        if (!slot) continue;
        Skin skin;
        skin.ParentTransform = slot;
        skin.SlotRect = &engine::ui::RequireRectTransform(*slot);
        skin.SlotImage = slot->GetComponent<engine::ui::Image>();
        // Update scales from this stored size; scaling from the current size would compound the
        // growth frame by frame.
        skin.ParentOriginalSize = skin.SlotRect->sizeDelta();
        skin.RankText = slot->GetComponentInChildren<engine::ui::RichText>(true);
        if (slot->transform().childCount() > 0) {
            engine::GameObject& first = slot->transform().GetChild(0)->gameObject();
            skin.SkinRect = &engine::ui::RequireRectTransform(first);
            skin.SkinOriginalSize = skin.SkinRect->sizeDelta();
        }
        if (engine::Transform* mark = slot->transform().Find("CheckMark")) {
            skin.CheckMark = &mark->gameObject();
            skin.CheckMark->SetActive(false);
        }
        // The button hands this index back to SelectSkin when tapped.
        if (auto* button = slot->GetComponentInChildren<SkinButton>(true)) button->SkinIndex = i;
        skin.SlotRect->SetAnchoredPosition(engine::Vector2(static_cast<float>(i) * SlotSpacing + 150.0f, -42.0f));
        // Slots beyond the end of SkinSprites keep the picture of the prefab.
        if (skin.SkinRect && i < static_cast<int>(SkinSprites.size()))
            if (auto* picture = skin.SkinRect->gameObject().GetComponent<engine::ui::Image>())
                picture->SetSprite(SkinSprites[static_cast<std::size_t>(i)]);
        skins.push_back(skin);
    }
}

void SkinScroll::UnlockSkins() {
    if (skins.empty()) return;
    const int rank = ExpConverter::GetRank(CurrentAccount().Experience);
    // Integer division opens one more skin per RanksPerSkin ranks. If that were 5, rank 12 would
    // give 2: slots 0 to 2 open, and slot 3 shows 15, the rank it needs. The cap keeps a high rank
    // inside the list.
    const int last = std::min(rank / RanksPerSkin, static_cast<int>(skins.size()) - 1);
    for (int i = 0; i < static_cast<int>(skins.size()); ++i) {
        Skin& skin = skins[static_cast<std::size_t>(i)];
        if (i <= last) {
            skin.unlocked = true;
            if (skin.RankText) skin.RankText->SetText("");
            continue;
        }
        if (skin.SkinRect)
            if (auto* picture = skin.SkinRect->gameObject().GetComponent<engine::ui::Image>())
                picture->SetSprite(UnknownSkinSprite);
        if (skin.RankText) skin.RankText->SetText(std::to_string(RanksPerSkin * i));
    }
}

void SkinScroll::SelectSkin(int skinIndex, bool invokeNet) {
    if (skins.empty()) return;
    // The index comes from the backend: one outside the slots counts as a locked one.
    if (skinIndex < 0 || skinIndex >= static_cast<int>(skins.size()) ||
        !skins[static_cast<std::size_t>(skinIndex)].unlocked)
        skinIndex = 0;
    // Tapping the skin already shown sends no further request.
    if (_currentSkin == skinIndex) return;
    if (MenuSkinImage && skinIndex < static_cast<int>(SkinSprites.size()))
        MenuSkinImage->SetSprite(SkinSprites[static_cast<std::size_t>(skinIndex)]);
    _currentSkin = skinIndex;
    if (!invokeNet) return;
    OnlineHooks& online = OnlineHooks::Current();
    // With no request available the choice is only shown, not stored.
    if (!online.SkinSetRequest.Available()) return;
    // The reply may come after the carousel is gone, so the callback tests this Ref before using
    // it. The account is looked up again at that time for the same reason.
    engine::Ref<SkinScroll> self(this);
    online.SkinSetRequest(skinIndex, [self](int skinId, bool failed) {
        OnlineHooksData::IAccountData* account = OnlineHooks::Current().AccountData();
        if (failed) {
            // The stored skin stays; the carousel shows it again.
            engine::Log::Warning("SkinScroll: the skin was not stored");
            // Passing false restores the picture without sending another request.
            if (self) self->SelectSkin(account ? account->Snapshot().CurrentSkinIndex : 0, false);
            return;
        }
        if (!account) return;
        account->SetCurrentSkinIndex(skinId);
        account->ForceUpdate();
    });
}

void SkinScroll::Update() {
    const float dt = engine::Time::deltaTime();
    const engine::Color selected(0.9607f, 0.4234f, 0.0f, 1.0f);
    const engine::Color other(0.9607844f, 0.749f, 0.0f, 1.0f);
    for (std::size_t i = 0; i < skins.size(); ++i) {
        Skin& skin = skins[i];
        engine::ui::RectTransform* slot = skin.SlotRect.Get();
        if (!slot) continue;
        // The slot's x in canvas units across the carousel's view (its parent), rather than its
        // screen pixels: the same row at every window size, and wherever the page stands.
        const engine::Transform* view = transform().parent();
        const float wx = view ? view->InverseTransformPoint(slot->position()).x : slot->position().x;
        // Works out as 0.6 * wx + 15, so the row slopes: a slot at wx 100 sits at y 75, one at
        // -100 at y -45. The anchored x is kept.
        slot->SetAnchoredPosition(engine::Vector2(slot->anchoredPosition().x, wx + wx * -0.4f + 15.0f));
        // Before a selection the slots are only placed, not resized or tinted.
        if (_currentSkin < 0) continue;
        const bool isSelected = static_cast<int>(i) == _currentSkin;
        // The selected slot eases to 1.2 times its original size and the others ease back to
        // theirs.
        slot->SetSizeDelta(engine::Vector2::Lerp(
            slot->sizeDelta(), isSelected ? skin.ParentOriginalSize * 1.2f : skin.ParentOriginalSize, dt * 5.0f));
        if (skin.SlotImage)
            skin.SlotImage->SetColor(
                engine::Color::Lerp(skin.SlotImage->color(), isSelected ? selected : other, dt * 5.0f));
    }
}

// SkinButton.

void SkinButton::OnPointerDown(engine::ui::PointerEventData& data) { StartPos = data.position; }

void SkinButton::OnPointerUp(engine::ui::PointerEventData& data) {
    // A pointer that travelled 7 or more between press and release counts as a drag, so it selects
    // nothing.
    if (engine::Vector2::Distance(StartPos, data.position) >= 7.0f) return;
    if (SkinScroll* carousel = SkinScroll::Instance()) carousel->SelectSkin(SkinIndex, true);
}

}  // namespace MainMenu
