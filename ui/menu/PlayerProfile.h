#pragma once
// The main menu's profile panel (name with tag, rank, experience bar, lifetime statistics)
// drawn from the cached account and redrawn on its updates, and the carousel of eight skins
// of which one more unlocks every five ranks; a chosen skin goes to the backend.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/Singleton.h"
#include "ui/hooks/OnlineHooks.h"

namespace MainMenu {

class SkinScroll;

// Display strings for the panel.
struct PlayerInfo {
    std::string PlayerName, PlayerRank, Experience, Money, TotalBattles, TotalKills, DoubleKills, TripleKills,
        TotalWins, ItemsCollected, GunsCollected, SupplyDrops, AfterMatchRank, AfterMatchKills,
        AfterMatchExperienceText;
    float AfterMatchExperienceBar = 0.0f;
};

class PlayerData : public engine::Component {
public:
    engine::Ref<engine::ui::RichText> PlayerNameInMainMenu;
    engine::Ref<engine::ui::RichText> PlayerRank;
    engine::Ref<engine::ui::RichText> Experience;
    engine::Ref<engine::ui::Image> ExperienceBar;
    engine::Ref<engine::ui::RichText> Money;
    engine::Ref<engine::ui::RichText> TotalBattles, TotalKills, DoubleKills, TripleKills, TotalWins, ItemsCollected,
        GunsCollected, SupplyDrops;
    engine::Ref<engine::ui::RichText> AfterMatchRank, AfterMatchKills, AfterMatchExperienceText;
    engine::Ref<engine::ui::Image> AfterMatchExperienceBar;
    engine::Ref<SkinScroll> Skins;

    // Redraws the panel from the account; the listener of its updates.
    void ApplyPlayerInfo(const OnlineHooksData::AccountSnapshot& info);
    void ApplyPlayerInfo(const PlayerInfo& info);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Subscribe();
    void Redraw();
    void FillRankBar(const OnlineHooksData::AccountSnapshot& info);
    engine::Task FillExpBar(float targetAmount, engine::Ref<engine::ui::Image> target,
                            engine::Ref<engine::ui::RichText> text, int maxValue);

    engine::TaskHandle _fillExpBar;
    OnlineHooksData::IAccountData* _subscribedTo = nullptr;
    engine::SubscriptionId _subscription = 0;
    bool _started = false;
};

// One slot of the carousel.
struct Skin {
    engine::Ref<engine::GameObject> ParentTransform;
    engine::Ref<engine::ui::RectTransform> SlotRect;
    engine::Ref<engine::ui::Image> SlotImage;
    engine::Vector2 ParentOriginalSize;
    engine::Ref<engine::ui::RichText> RankText;
    engine::Ref<engine::ui::RectTransform> SkinRect;
    engine::Vector2 SkinOriginalSize;
    engine::Ref<engine::GameObject> CheckMark;
    bool unlocked = false;
};

class SkinScroll : public Extentions::Patterns::Singleton<SkinScroll> {
public:
    static constexpr int SlotCount = 8;
    static constexpr float SlotSpacing = 400.0f;
    static constexpr int RanksPerSkin = 5;

    std::vector<Skin> skins;
    const engine::Template* SkinPrefab = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> SkinSprites;
    std::shared_ptr<engine::Sprite> UnknownSkinSprite;
    engine::Ref<engine::ui::Image> MenuSkinImage;

    // Builds the slots, unlocks them by rank and selects the account's skin, without a request.
    void SelectSkinAtStart();
    void CreateSkinSlots(int count);
    void UnlockSkins();
    // A locked or unknown slot selects slot 0; a new choice goes to the backend when invokeNet.
    void SelectSkin(int skinIndex, bool invokeNet);
    // The selected slot, or -1 before the first selection.
    int CurrentSkin() const { return _currentSkin; }

protected:
    void Update() override;

private:
    engine::Ref<engine::ui::RectTransform> rect;
    int _currentSkin = -1;
};

// A tap on a slot (the pointer released less than 7 pixels from its press) selects it.
class SkinButton : public engine::Component,
                   public engine::ui::IPointerDownHandler,
                   public engine::ui::IPointerUpHandler {
public:
    int SkinIndex = 0;
    engine::Vector2 StartPos;

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;
};

}  // namespace MainMenu
