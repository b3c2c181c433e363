// The profile panel and the skin carousel against a stand-in account: the shown name, rank,
// bar and statistics, following the account's updates (also after a disable and enable),
// skin unlocks by rank, selection and the skin request with its answers, and taps.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "tests/ui/menu/FakeOnline.h"
#include "ui/endgame/ExpConverter.h"
#include "ui/menu/PlayerProfile.h"

namespace {

using MainMenu::PlayerData;
using MainMenu::SkinScroll;

// Builds a profile panel and a skin carousel by hand over a fake account, then checks what they
// show and which requests they send. A test writes the account record first, creates the widgets,
// and starts them with SelectSkinAtStart or by running a frame. Skin requests collect in the fake
// until the test answers them itself, so the time before, at and after an answer can each be
// examined. The slot template named here has to be registered before a carousel is made.
constexpr const char* kSlotTemplate = "Tests/Menu/SkinSlot";

void RegisterSlotTemplate() {
    engine::Resources::RegisterTemplate(kSlotTemplate, [](engine::GameObject& root) {
        // Later checks count on this width: the first slot sits at x = 150, half of it, and an
        // unselected slot measures 300.
        engine::ui::RequireRectTransform(root).SetSizeDelta(engine::Vector2(300, 300));
        root.AddComponent<engine::ui::Image>();
        root.AddComponent<MainMenu::SkinButton>();
        // Adds a named child with a rect transform under the root and returns it, so that each
        // caller can attach its own graphic.
        auto child = [&root](const char* name) {
            engine::GameObject* o = engine::GameObject::Create(name);
            o->transform().SetParent(&root.transform(), false);
            engine::ui::RequireRectTransform(*o);
            return o;
        };
        child("Skin")->AddComponent<engine::ui::Image>();
        child("RankLabel")->AddComponent<engine::ui::RichText>();
        child("CheckMark")->AddComponent<engine::ui::Image>();
    });
}

// Experience at the start of a rank.
int ExpForRank(int rank) {
    // Adds up the spans of the ranks below the given one. Rank 1 adds none and gives 0; rank 2
    // gives the first span, 40; rank 3 gives 40 + 89 = 129. The rank must be at least 1, or the
    // range would end before it begins.
    const auto& spans = ExpConverter::ExpPerLevel();
    return std::accumulate(spans.begin(), spans.begin() + (rank - 1), 0);
}

// Makes a free-standing label; the object's name is what the failure messages print.
engine::ui::RichText* Label(const char* name) {
    engine::GameObject* o = engine::GameObject::Create(name);
    engine::ui::RequireRectTransform(*o);
    return o->AddComponent<engine::ui::RichText>();
}

class ProfileTest : public EngineTest {
protected:
    void SetUp() override { RegisterSlotTemplate(); }

    // In a view placed away from the origin, as the scroll view in a page stands.
    SkinScroll* MakeCarousel() {
        view = engine::GameObject::Create("View");
        engine::ui::RequireRectTransform(*view);
        // The offset lets the slot-rise check tell a position within the view from one on the
        // screen.
        view->transform().SetPosition(engine::Vector3(700.0f, 300.0f, 0.0f));
        engine::GameObject* object = engine::GameObject::Create("SkinScroll");
        object->transform().SetParent(&view->transform(), false);
        engine::ui::RequireRectTransform(*object);
        carousel = object->AddComponent<SkinScroll>();
        carousel->SkinPrefab = engine::Resources::LoadTemplate(kSlotTemplate);
        // Every slot gets a sprite object of its own, so comparing addresses shows which picture a
        // slot holds.
        for (int i = 0; i < 8; ++i) carousel->SkinSprites.push_back(std::make_shared<engine::Sprite>());
        carousel->UnknownSkinSprite = std::make_shared<engine::Sprite>();
        engine::GameObject* big = engine::GameObject::Create("MenuSkin");
        engine::ui::RequireRectTransform(*big);
        carousel->MenuSkinImage = big->AddComponent<engine::ui::Image>();
        return carousel;
    }

    // Fills the panel's references before any frame runs, and sets the fixture's carousel and view
    // on the way. The money and after-match rank labels stay unset; the test that needs them adds
    // them.
    PlayerData* MakePanel() {
        engine::GameObject* object = engine::GameObject::Create("Profile");
        panel = object->AddComponent<PlayerData>();
        panel->PlayerNameInMainMenu = Label("Name");
        panel->PlayerRank = Label("Rank");
        panel->Experience = Label("Experience");
        engine::GameObject* bar = engine::GameObject::Create("Bar");
        engine::ui::RequireRectTransform(*bar);
        panel->ExperienceBar = bar->AddComponent<engine::ui::Image>();
        panel->TotalBattles = Label("Battles");
        panel->TotalKills = Label("Kills");
        panel->DoubleKills = Label("Double");
        panel->TripleKills = Label("Triple");
        panel->TotalWins = Label("Wins");
        panel->ItemsCollected = Label("Items");
        panel->GunsCollected = Label("Guns");
        panel->SupplyDrops = Label("Supply");
        panel->Skins = MakeCarousel();
        return panel;
    }

    // Returns the bare address, meant for comparison with the carousel's sprites. The slot must
    // exist, as the index is not checked.
    engine::Sprite* Picture(int slot) const {
        auto* image =
            carousel->skins[static_cast<std::size_t>(slot)].SkinRect->gameObject().GetComponent<engine::ui::Image>();
        return image->sprite().get();
    }

    FakeOnline online;
    // These point at objects the engine holds. They go stale when a test destroys the object and
    // are set again by the next MakeCarousel or MakePanel.
    SkinScroll* carousel = nullptr;
    engine::GameObject* view = nullptr;
    PlayerData* panel = nullptr;
};

TEST_F(ProfileTest, SkinsUnlockEveryFiveRanks) {
    struct Case {
        int experience;
        int unlocked;
    };
    // One skin is open from the start and another at every fifth rank: rank 34 gives 1 + 34 / 5 =
    // 7 and rank 35 gives 8. One point short of rank 5 still gives 1, and the highest experience
    // stays at 8, the number of pictures.
    for (const Case& c : {Case{0, 1}, Case{ExpForRank(5) - 1, 1}, Case{ExpForRank(5), 2}, Case{ExpForRank(10), 3},
                          Case{ExpForRank(34), 7}, Case{ExpForRank(35), 8}, Case{ExpConverter::MaxExp(), 8}}) {
        online.account.record.Experience = c.experience;
        MakeCarousel()->SelectSkinAtStart();
        ASSERT_EQ(carousel->skins.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            const MainMenu::Skin& s = carousel->skins[static_cast<std::size_t>(i)];
            const bool unlocked = i < c.unlocked;
            EXPECT_EQ(s.unlocked, unlocked) << c.experience << " slot " << i;
            // A locked slot shows the rank that opens it, so slot 3 reads 15; an open slot shows
            // no text.
            EXPECT_EQ(s.RankText->text(), unlocked ? "" : std::to_string(5 * i)) << c.experience << " slot " << i;
            EXPECT_EQ(Picture(i), unlocked ? carousel->SkinSprites[static_cast<std::size_t>(i)].get()
                                           : carousel->UnknownSkinSprite.get())
                << c.experience << " slot " << i;
            EXPECT_FALSE(s.CheckMark->activeSelf());
            // The slots stand 400 apart, from 150 for the first to 2950 for the last, inside a
            // content width of 8 * 400 = 3200. These whole numbers are exact in a float, so plain
            // equality holds.
            EXPECT_TRUE(s.SlotRect->anchoredPosition().x == static_cast<float>(i) * 400.0f + 150.0f);
        }
        EXPECT_FLOAT_EQ(engine::ui::RequireRectTransform(carousel->gameObject()).sizeDelta().x, 3200.0f);
        engine::Object::Destroy(&carousel->gameObject());
        // Lets the destruction finish before the next case builds another carousel.
        Frames(1);
    }
}

TEST_F(ProfileTest, SelectionSendsNewChoicesOnly) {
    online.account.record.Experience = ExpForRank(10);  // slots 0 to 2
    online.account.record.CurrentSkinIndex = 1;
    MakeCarousel()->SelectSkinAtStart();
    EXPECT_EQ(carousel->CurrentSkin(), 1);
    EXPECT_EQ(carousel->MenuSkinImage->sprite(), carousel->SkinSprites[1]);
    // Restoring the stored skin is not a choice by the player, so it sends nothing.
    EXPECT_TRUE(online.skinRequests.empty());

    // The sent list holds all requests since the start of the test, not just those added by the
    // step.
    struct Step {
        int index;
        bool invokeNet;
        int selected;
        std::vector<int> sent;
    };
    // Slot 6 exists but is locked at rank 10, while 12 and -3 lie outside the slots; all three
    // fall back to skin 0, which is sent once and not repeated. The step with false selects skin 1
    // without a request. The last step sends 1 although the record started with that index, so the
    // stored value alone does not suppress a request.
    const Step steps[] = {{2, true, 2, {2}},    {2, true, 2, {2}},     {1, false, 1, {2}},    {6, true, 0, {2, 0}},
                          {6, true, 0, {2, 0}}, {12, true, 0, {2, 0}}, {-3, true, 0, {2, 0}}, {1, true, 1, {2, 0, 1}}};
    for (const Step& s : steps) {
        carousel->SelectSkin(s.index, s.invokeNet);
        EXPECT_EQ(carousel->CurrentSkin(), s.selected) << s.index;
        std::vector<int> sent;
        for (const auto& r : online.skinRequests) sent.push_back(r.skinId);
        EXPECT_EQ(sent, s.sent) << s.index;
    }
}

TEST_F(ProfileTest, AnswersSetTheAccountsSkinOrKeepItOnError) {
    // Rank 20 opens slots 0 to 4, which covers each skin chosen below.
    online.account.record.Experience = ExpForRank(20);
    online.account.record.CurrentSkinIndex = 1;
    MakeCarousel()->SelectSkinAtStart();
    int updates = 0;
    online.account.OnDataUpdated().Subscribe([&updates] { ++updates; });

    carousel->SelectSkin(3, true);
    ASSERT_EQ(online.skinRequests.size(), 1u);
    // The answer carries the skin and an error flag; without an error the account takes the skin
    // and announces one update.
    online.skinRequests[0].answer(3, false);
    EXPECT_EQ(online.account.record.CurrentSkinIndex, 3);
    EXPECT_EQ(updates, 1);

    carousel->SelectSkin(2, true);
    ASSERT_EQ(online.skinRequests.size(), 2u);
    online.skinRequests[1].answer(0, true);
    // With the error flag set, neither the 0 in the answer nor the requested 2 reaches the record,
    // and no update is announced.
    EXPECT_EQ(online.account.record.CurrentSkinIndex, 3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(carousel->CurrentSkin(), 3);  // shows what is stored again

    // An answer after the carousel has gone still reaches the account.
    carousel->SelectSkin(4, true);
    // The third request is still open at this point, so its answer has to work without the
    // carousel that sent it.
    engine::Object::Destroy(&carousel->gameObject());
    Frames(1);
    online.skinRequests[2].answer(4, false);
    EXPECT_EQ(online.account.record.CurrentSkinIndex, 4);
}

TEST_F(ProfileTest, SkinIndexFromTheAccountOutsideTheSlotsSelectsTheFirst) {
    // One past the last slot, far past it, and below the first.
    for (int stored : {8, 40, -1}) {
        online.account.record.CurrentSkinIndex = stored;
        MakeCarousel();
        // Reports a throw together with the stored index that caused it, and lets the remaining
        // values run.
        EXPECT_NO_THROW(carousel->SelectSkinAtStart()) << stored;
        EXPECT_EQ(carousel->CurrentSkin(), 0) << stored;
        engine::Object::Destroy(&carousel->gameObject());
        Frames(1);
    }
}

TEST_F(ProfileTest, TapSelectsADragDoesNot) {
    online.account.record.Experience = ExpForRank(10);
    MakeCarousel()->SelectSkinAtStart();
    struct Case {
        int slot;
        float moved;
        int selected;
    };
    // A release up to 6 pixels from the press counts as a tap, and 7 pixels already as a drag. The
    // cases share one carousel, so their order matters: the second expects 1 because the first
    // selected it.
    for (const Case& c : {Case{1, 6.0f, 1}, Case{2, 7.0f, 1}, Case{2, 0.0f, 2}}) {
        auto* button =
            carousel->skins[static_cast<std::size_t>(c.slot)].ParentTransform->GetComponent<MainMenu::SkinButton>();
        EXPECT_EQ(button->SkinIndex, c.slot);
        engine::ui::PointerEventData data;
        data.position = engine::Vector2(500, 300);
        button->OnPointerDown(data);
        // Only the position changes between press and release; no drag event is sent in between.
        data.position = engine::Vector2(500 + c.moved, 300);
        button->OnPointerUp(data);
        EXPECT_EQ(carousel->CurrentSkin(), c.selected) << c.slot << " " << c.moved;
    }
}

TEST_F(ProfileTest, SelectedSlotGrowsAndTakesItsColour) {
    online.account.record.Experience = ExpForRank(10);
    MakeCarousel()->SelectSkinAtStart();
    carousel->SelectSkin(1, false);
    // Gives size, colour and height time to settle before they are measured.
    Frames(120);
    for (int i = 0; i < 3; ++i) {
        const MainMenu::Skin& s = carousel->skins[static_cast<std::size_t>(i)];
        // The selected slot grows by a fifth, from 300 to 360.
        EXPECT_NEAR(s.SlotRect->sizeDelta().x, i == 1 ? 360.0f : 300.0f, 0.5f) << i;
        EXPECT_NEAR(s.SlotImage->color().g, i == 1 ? 0.4234f : 0.749f, 1e-3f) << i;
        // The rise follows the slot's x across the view, not its screen pixels.
        const float wx = s.SlotRect->position().x - view->transform().position().x;
        // The view stands at x = 700, so a rise computed from the screen position would be 0.6 *
        // 700 = 420 too high.
        EXPECT_NEAR(s.SlotRect->anchoredPosition().y, 0.6f * wx + 15.0f, 0.5f) << i;
    }
}

TEST_F(ProfileTest, PanelShowsTheAccountAndFollowsItsUpdates) {
    // The eight statistics after the experience all differ, so a value written to the wrong label
    // cannot go unnoticed.
    online.account.record = {{0, 11, 2, 7, 3, 20, 40, 9, 5}, "Bob", 1234, 0};
    MakePanel();
    Frames(1);
    EXPECT_EQ(panel->PlayerNameInMainMenu->text(), "Bob<color=orange>#1234</color>");
    const std::pair<engine::ui::RichText*, std::string> stats[] = {
        {panel->TotalKills.Get(), "11"},   {panel->DoubleKills.Get(), "2"},   {panel->TripleKills.Get(), "7"},
        {panel->TotalWins.Get(), "3"},     {panel->TotalBattles.Get(), "20"}, {panel->ItemsCollected.Get(), "40"},
        {panel->GunsCollected.Get(), "9"}, {panel->SupplyDrops.Get(), "5"}};
    for (const auto& [label, want] : stats) EXPECT_EQ(label->text(), want) << label->gameObject().name();
    EXPECT_EQ(carousel->skins.size(), 8u);

    online.account.record.Kills = 12;
    online.account.ForceUpdate();
    // No frame runs after the update, so the label has to change within the call itself.
    EXPECT_EQ(panel->TotalKills->text(), "12");

    // Disabled it ignores the updates, enabled again it catches up and follows on.
    panel->gameObject().SetActive(false);
    online.account.record.Kills = 13;
    online.account.ForceUpdate();
    EXPECT_EQ(panel->TotalKills->text(), "12");
    panel->gameObject().SetActive(true);
    // No update was announced since the panel came back: enabling it reads the record afresh.
    EXPECT_EQ(panel->TotalKills->text(), "13");
    online.account.record.Kills = 14;
    online.account.ForceUpdate();
    // Shows that the panel also listens again, and did not merely refresh once when enabled.
    EXPECT_EQ(panel->TotalKills->text(), "14");
}

TEST_F(ProfileTest, NameMarkupIsShownAsWritten) {
    online.account.record.DisplayName = "<color=red>Eve</color>";
    online.account.record.Tag = 7;
    MakePanel();
    Frames(1);
    // The visible text is what remains once markup is applied. The tags in the player's name
    // survive as characters, while the panel's own colour around the number disappears.
    EXPECT_EQ(panel->PlayerNameInMainMenu->visibleText(), "<color=red>Eve</color>#7");
}

TEST_F(ProfileTest, RankBarFillsTowardsTheProgressWithinTheRank) {
    struct Case {
        int experience;
        std::string rank, firstText;
        float firstFill;
        bool fills;
    };
    // Rank 2 starts at 40 and spans 89, so 60 points mean 20 of 89. The first frame shows only a
    // fiftieth of that fill, about 0.0045, on the way to about 0.2247. Exactly 40 points already
    // count as rank 2 with nothing gained.
    for (const Case& c : {Case{0, "Rank 1", "0/40", 0.0f, false}, Case{40, "Rank 2", "0/89", 0.0f, false},
                          Case{60, "Rank 2", "1/89", 0.02f * 20.0f / 89.0f, true}}) {
        online.account.record.Experience = c.experience;
        MakePanel();
        Frames(1);
        EXPECT_EQ(panel->PlayerRank->text(), c.rank) << c.experience;
        EXPECT_EQ(panel->Experience->text(), c.firstText) << c.experience;
        EXPECT_NEAR(panel->ExperienceBar->fillAmount(), c.firstFill, 1e-6f) << c.experience;
        Frames(600);
        if (c.fills) {
            EXPECT_NEAR(panel->ExperienceBar->fillAmount(), 20.0f / 89.0f, 1e-3f) << c.experience;
            EXPECT_EQ(panel->Experience->text(), "20/89") << c.experience;
        } else {
            // With no progress in the rank the bar must still be empty after all those frames.
            EXPECT_FLOAT_EQ(panel->ExperienceBar->fillAmount(), 0.0f) << c.experience;
        }
        engine::Object::Destroy(&panel->gameObject());
        // The carousel hangs under the view and not under the panel, so destroying the panel does
        // not remove it.
        engine::Object::Destroy(&carousel->gameObject());
        Frames(1);
    }
}

TEST_F(ProfileTest, RecordOverloadFillsEveryLabel) {
    MakePanel();
    // MakePanel leaves these two labels out, and this overload writes to both.
    panel->AfterMatchRank = Label("AfterRank");
    panel->Money = Label("Money");
    MainMenu::PlayerInfo info;
    info.PlayerName = "Ann";
    info.Money = "500";
    info.AfterMatchRank = "3";
    info.TripleKills = "4";
    panel->ApplyPlayerInfo(info);
    // The name comes from the given record and appears without a number, unlike the name built
    // from the account.
    EXPECT_EQ(panel->PlayerNameInMainMenu->text(), "Ann");
    EXPECT_EQ(panel->Money->text(), "500");
    EXPECT_EQ(panel->TripleKills->text(), "4");
    // The plain 3 gets its prefix and colour from the panel; the other values checked here are
    // shown unchanged.
    EXPECT_EQ(panel->AfterMatchRank->text(), "Winner:<color=yellow>#3");
}

}  // namespace
