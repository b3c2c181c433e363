// The deck builder: the automatic deck, presses on collection and deck cards under the rarity
// limits, the published deck, random boxes, the rarity draw, the card view's colours and
// label, and the upgrade tuning asset.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Random.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "match/SpawnManager.h"
#include "tests/support/EngineTest.h"
#include "ui/menu/CardsChoosing.h"

namespace {

using MainMenu::CardForChoosing;
using MainMenu::CardsChoosing;
using MainMenu::InGameDeck;
using Rarity = CardForChoosing::CardType;

constexpr const char* kCardTemplate = "Tests/Menu/Card";

void RegisterCardTemplate() {
    // Inactive, as a card template is: the view takes its rarity colours when the deck
    // builder activates it after setting it up.
    engine::Resources::RegisterTemplate(kCardTemplate, [](engine::GameObject& root) {
        root.SetActive(false);
        engine::ui::RequireRectTransform(root);
        // The view, its image and its outline share the root object, while the text sits on a
        // child. The view's references are filled in here, so copies of the template come with
        // their parts connected.
        auto* card = root.AddComponent<CardForChoosing>();
        card->ColorImage = root.AddComponent<engine::ui::Image>();
        card->Outline = root.AddComponent<engine::ui::Outline>();
        engine::GameObject* label = engine::GameObject::Create("Name");
        label->transform().SetParent(&root.transform(), false);
        engine::ui::RequireRectTransform(*label);
        card->NameText = label->AddComponent<engine::ui::Text>();
    });
}

// The deck builder deals its automatic deck during the single frame that SetUp runs, so a test
// body starts with a full collection and deck. SetUp makes new objects on each call, which lets a
// test call it again for a fresh builder.
class CardsTest : public EngineTest {
protected:
    void SetUp() override {
        RegisterCardTemplate();
        engine::GameObject* object = engine::GameObject::Create("CardsChoosing");
        deck = object->AddComponent<CardsChoosing>();
        // The template and both parents must be in place before the frame below, in which the
        // cards are created.
        deck->CardPrefabForSpawn = engine::Resources::LoadTemplate(kCardTemplate);
        deck->AllCardsParent = engine::GameObject::Create("All");
        deck->DeckParent = engine::GameObject::Create("Deck");
        Frames(1);
    }

    // Returns the first live card of the kind, or null. The reference is tested before it is read
    // because a list may still hold one whose card has been destroyed.
    static CardForChoosing* Find(const std::vector<engine::Ref<CardForChoosing>>& list, ObjectType kind) {
        for (const auto& r : list)
            if (r && r->CardName == kind) return r.Get();
        return nullptr;
    }
    CardForChoosing* Collection(ObjectType kind) const { return Find(deck->AllCards, kind); }
    CardForChoosing* InDeck(ObjectType kind) const { return Find(deck->DeckCards, kind); }
    // A kind without a deck card counts as 0, so callers need not tell a missing card from an
    // empty one.
    int DeckCount(ObjectType kind) const {
        CardForChoosing* c = InDeck(kind);
        return c ? c->Count : 0;
    }
    // Reads the running total the builder keeps for the rarity. It is not recounted from the
    // cards, so the tests also check that the two stay in step.
    int Total(Rarity r) const { return deck->ConditionValues(r).CurCardsCount; }
    // The published list is compared with the live deck cards by position, so order matters as
    // well as content. Destroyed cards are dropped first. The size check is an ASSERT because the
    // loop indexes both lists; it leaves this helper, not the calling test.
    void ExpectPublishedDeckMatches() const {
        std::vector<engine::Ref<CardForChoosing>> live;
        for (const auto& r : deck->DeckCards)
            if (r) live.push_back(r);
        ASSERT_EQ(InGameDeck::Cards.size(), live.size());
        for (std::size_t i = 0; i < live.size(); ++i) {
            EXPECT_EQ(InGameDeck::Cards[i].CardName, live[i]->CardName) << i;
            EXPECT_EQ(InGameDeck::Cards[i].Type, live[i]->Type) << i;
            EXPECT_EQ(InGameDeck::Cards[i].Count, live[i]->Count) << i;
        }
    }

    CardsChoosing* deck = nullptr;
};

TEST_F(CardsTest, AutomaticDeckTakesAboutHalfOfEachCardWithinTheLimits) {
    struct Row {
        ObjectType kind;
        int inDeck, inCollection;
    };
    // The two numbers add up to the copies owned. Three copies split 2 and 1, two split 1 and 1,
    // and a single copy goes to the deck. Cannon has five copies but places one, because Miner,
    // Healing and EmmiExplosion have already taken three of the four Epic places.
    const Row rows[] = {
        {ObjectType::Laser, 2, 1},       {ObjectType::MicrowaveGun, 2, 1}, {ObjectType::MachineGun, 2, 1},
        {ObjectType::AirMissiles, 1, 1}, {ObjectType::Mortar, 1, 1},       {ObjectType::TeslaCoil, 1, 1},
        {ObjectType::Miner, 1, 0},       {ObjectType::Healing, 1, 0},      {ObjectType::EmmiExplosion, 1, 0},
        {ObjectType::Cannon, 1, 4},      {ObjectType::Shield, 1, 0}};
    // Both sizes are ASSERTs since the loop below indexes the deck by row.
    ASSERT_EQ(deck->AllCards.size(), 11u);
    ASSERT_EQ(deck->DeckCards.size(), 11u);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(deck->DeckCards[i]->CardName, rows[i].kind) << i;  // deck order follows the collection
        EXPECT_EQ(DeckCount(rows[i].kind), rows[i].inDeck) << SpawnManager::ObjectTypeName(rows[i].kind);
        EXPECT_EQ(Collection(rows[i].kind)->Count, rows[i].inCollection) << SpawnManager::ObjectTypeName(rows[i].kind);
        // The same kind has two views, one in the deck and one in the collection, and this flag
        // tells them apart.
        EXPECT_TRUE(InDeck(rows[i].kind)->IsEquiped);
        EXPECT_FALSE(Collection(rows[i].kind)->IsEquiped);
    }
    // Sums of the rows above: 2 + 2 + 2 Common, 1 + 1 + 1 Rare, four single Epic copies and one
    // Legendary.
    EXPECT_EQ(Total(Rarity::Common), 6);
    EXPECT_EQ(Total(Rarity::Rare), 3);
    EXPECT_EQ(Total(Rarity::Epic), 4);
    EXPECT_EQ(Total(Rarity::Legendary), 1);
    ExpectPublishedDeckMatches();
}

TEST_F(CardsTest, PressesMoveCopiesUnderTheLimits) {
    struct Step {
        const char* what;
        ObjectType kind;
        bool deckCard;
        int wantDeck, wantCollection;
        Rarity rarity;
        int wantTotal;
    };
    // The rows run in order on one deck, so each builds on the last. Laser starts at 2 and 1, goes
    // to 3 and 0, stays there when pressed with no copy left, and returns to 2 and 1 from the deck
    // side. A row inserted in the middle can change the numbers of the rows after it.
    const Step steps[] = {
        {"Epic at its cap", ObjectType::Cannon, false, 1, 4, Rarity::Epic, 4},
        {"a third Laser", ObjectType::Laser, false, 3, 0, Rarity::Common, 7},
        {"no Laser left to add", ObjectType::Laser, false, 3, 0, Rarity::Common, 7},
        {"one Laser back", ObjectType::Laser, true, 2, 1, Rarity::Common, 6},
        {"Mortar to its per-card cap", ObjectType::Mortar, false, 2, 0, Rarity::Rare, 4},
        {"the Shield back", ObjectType::Shield, true, 0, 1, Rarity::Legendary, 0},
        {"the Shield again", ObjectType::Shield, false, 1, 0, Rarity::Legendary, 1},
    };
    for (const Step& s : steps) {
        // Looked up afresh at each step, because returning the last Shield destroys its deck card
        // and the next press makes a new one.
        CardForChoosing* card = s.deckCard ? InDeck(s.kind) : Collection(s.kind);
        ASSERT_NE(card, nullptr) << s.what;
        card->Press();
        // A card that lost its last copy goes away during this frame, so the counts are read after
        // it.
        Frames(1);
        EXPECT_EQ(DeckCount(s.kind), s.wantDeck) << s.what;
        EXPECT_EQ(Collection(s.kind)->Count, s.wantCollection) << s.what;
        EXPECT_EQ(Total(s.rarity), s.wantTotal) << s.what;
        ExpectPublishedDeckMatches();
    }
}

TEST_F(CardsTest, EachRarityCapsCopiesPerCardAndInTheDeck) {
    // A collection card of a kind the deck lacks, with copies to spare, pressed until it stops;
    // some rows first take copies of that rarity back out of the deck.
    struct Case {
        Rarity rarity;
        std::vector<ObjectType> takenBack;
        int wantInDeck;  // the per-card cap, or what room the rarity's cap leaves
        int wantTotal;
    };
    // The totals start from the automatic deck's 6, 3, 4 and 1. Common ends at 6 + 4 = 10 and Rare
    // at 3 + 3 = 6. With Miner and Healing taken back, Epic drops to 2 and two new copies fill it
    // to 4 again.
    const Case cases[] = {
        {Rarity::Common, {}, 4, 10},                                     // 4 of one card
        {Rarity::Rare, {}, 3, 6},                                        // 3 of one card
        {Rarity::Epic, {}, 0, 4},                                        // the deck holds 4 Epic
        {Rarity::Epic, {ObjectType::Miner, ObjectType::Healing}, 2, 4},  // room for 2, 2 per card
        {Rarity::Legendary, {}, 0, 1},                                   // 1 Legendary in the deck
        {Rarity::Legendary, {ObjectType::Shield}, 1, 1},                 // 1 per card
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp for the first row, which is recognised by its
        // address. Later rows need a new builder because the previous row destroyed theirs.
        if (&c != cases) SetUp();  // a fresh deck builder each row
        for (ObjectType kind : c.takenBack) InDeck(kind)->Press();
        Frames(1);
        auto* extra = engine::GameObject::Create("Extra")->AddComponent<CardForChoosing>();
        // Teleport is not among the automatic deck's kinds, so the count begins at 0. Twenty
        // copies are more than the caps let in, so the stock never decides the result.
        extra->Setup(false, ObjectType::Teleport, true, 20, c.rarity);
        for (int i = 0; i < 20; ++i) deck->AddCardToDeck(extra);
        EXPECT_EQ(DeckCount(ObjectType::Teleport), c.wantInDeck) << static_cast<int>(c.rarity);
        // Refused copies must stay on the collection card, so a cap can never make copies
        // disappear.
        EXPECT_EQ(extra->Count, 20 - c.wantInDeck) << static_cast<int>(c.rarity);
        EXPECT_EQ(Total(c.rarity), c.wantTotal) << static_cast<int>(c.rarity);
        // The old builder is destroyed, and a frame run, before the next row creates another.
        engine::Object::Destroy(&deck->gameObject());
        Frames(1);
    }
}

TEST_F(CardsTest, DeckCardWithItsLastCopyBackIsDestroyed) {
    // Held by reference because the press destroys the card: the reference then tests false, where
    // a plain pointer would be left dangling.
    engine::Ref<CardForChoosing> shield(InDeck(ObjectType::Shield));
    shield->Press();
    Frames(1);
    EXPECT_FALSE(shield);
    EXPECT_EQ(InDeck(ObjectType::Shield), nullptr);
    // The published list must forget the card too, not just the deck view.
    for (const auto& c : InGameDeck::Cards) EXPECT_NE(c.CardName, ObjectType::Shield);
}

TEST_F(CardsTest, CardWithoutCopiesNeverGoesNegative) {
    // A collection card with no copies and no deck card of its kind.
    CardForChoosing* empty = Collection(ObjectType::Miner);
    ASSERT_NE(empty, nullptr);
    InDeck(ObjectType::Miner)->Press();  // back to the collection: 1 copy, no deck card
    Frames(1);
    // With Miner gone Epic stands at 3, so this second Cannon is accepted and brings it back to 4.
    Collection(ObjectType::Cannon)->Press();  // Epic has room again: Cannon 2
    Frames(1);
    // The press above gave Miner a copy to move, so the count is cleared by hand to reach the
    // state under test.
    empty->Count = 0;
    empty->Press();
    Frames(1);
    EXPECT_EQ(empty->Count, 0);
    EXPECT_EQ(InDeck(ObjectType::Miner), nullptr);
}

TEST_F(CardsTest, RandomPressesAndBoxesKeepEveryCopyAndEveryLimit) {
    std::map<ObjectType, int> copies;
    // Records the copies of each kind, collection and deck together. Presses only move copies
    // between the two, so this sum may change through a box alone.
    for (const auto& r : deck->AllCards) copies[r->CardName] = r->Count + DeckCount(r->CardName);
    // A fixed seed repeats the same sequence in each run, so a failing step number can be
    // reproduced.
    engine::RandomSource rng(1234);
    for (int step = 0; step < 2000; ++step) {
        // The upper bound is exclusive, as the indexing below relies on, so about one step in ten
        // opens a box and the others press a card.
        const int action = rng.Range(0, 10);
        if (action == 0) {
            const Rarity rarity = CardsChoosing::CheckProcentOfType(rng.value());
            const ObjectType kind = CardsChoosing::BoxKinds[static_cast<std::size_t>(rng.Range(0, 11))];
            deck->AddFromBox(rarity, kind);
            // Mirrors the box's own rule: a copy is gained only if the drawn rarity is that of the
            // card. Otherwise the expected number stays as it was.
            if (CardForChoosing* c = Collection(kind); c && c->Type == rarity) ++copies[kind];
        } else {
            // A copy of the lists, because a press can add or destroy deck cards. The chosen
            // reference points into this copy and stays valid during the call.
            std::vector<engine::Ref<CardForChoosing>> views = deck->AllCards;
            for (const auto& r : deck->DeckCards)
                if (r) views.push_back(r);
            const auto& pick = views[static_cast<std::size_t>(rng.Range(0, static_cast<int>(views.size())))];
            pick->Press();
        }
        Frames(1);
        // No copy may be lost or made by a press, whichever side it came from and whether or not a
        // cap refused it.
        for (const auto& [kind, n] : copies)
            ASSERT_EQ(Collection(kind)->Count + DeckCount(kind), n)
                << SpawnManager::ObjectTypeName(kind) << " step " << step;
        for (Rarity r : {Rarity::Common, Rarity::Rare, Rarity::Epic, Rarity::Legendary})
            ASSERT_LE(Total(r), deck->ConditionValues(r).MaxCardsForPlay) << step;
        for (const auto& r : deck->DeckCards) {
            if (!r) continue;
            ASSERT_LE(r->Count, deck->ConditionValues(r->Type).MaxCountSameCard) << step;
            // A deck card at zero must already be gone after the frame, so a live one holds at
            // least one copy.
            ASSERT_GT(r->Count, 0) << step;
        }
        ExpectPublishedDeckMatches();
    }
}

TEST_F(CardsTest, BoxAddsOnlyWhenTheDrawnRarityIsTheCards) {
    // Laser is Common, so the matching draw raises the collection from 1 to 2 and the Rare draw
    // adds nothing. The new copy stays in the collection, leaving the deck count and the rarity
    // total as they were.
    deck->AddFromBox(Rarity::Common, ObjectType::Laser);
    EXPECT_EQ(Collection(ObjectType::Laser)->Count, 2);
    deck->AddFromBox(Rarity::Rare, ObjectType::Laser);
    EXPECT_EQ(Collection(ObjectType::Laser)->Count, 2);
    EXPECT_EQ(DeckCount(ObjectType::Laser), 2);
    EXPECT_EQ(Total(Rarity::Common), 6);

    int before = 0;
    for (const auto& r : deck->AllCards) before += r->Count;
    engine::Random::InitState(99);
    deck->OpenBoxWithRandomCards();
    int after = 0;
    for (const auto& r : deck->AllCards) after += r->Count;
    EXPECT_GE(after - before, 0);
    // Draws whose rarity does not match their card add nothing, so the gain is checked as a range
    // and not as a fixed number.
    EXPECT_LE(after - before, 10);
    EXPECT_EQ(Total(Rarity::Common), 6);
    EXPECT_EQ(Total(Rarity::Epic), 4);
}

TEST(RarityDraw, Boundaries) {
    struct Case {
        float value;
        Rarity want;
    };
    // Each limit belongs to the lower rarity: 0.65 is still Common and 0.6501 is Rare. The shares
    // come to 65, 20, 10 and 5 per cent.
    for (const Case& c : {Case{0.0f, Rarity::Common}, Case{0.65f, Rarity::Common}, Case{0.6501f, Rarity::Rare},
                          Case{0.85f, Rarity::Rare}, Case{0.8501f, Rarity::Epic}, Case{0.95f, Rarity::Epic},
                          Case{0.9501f, Rarity::Legendary}, Case{1.0f, Rarity::Legendary}})
        EXPECT_EQ(CardsChoosing::CheckProcentOfType(c.value), c.want) << c.value;
}

TEST_F(CardsTest, CardShowsItsRarityColoursOrGreyWhenUnavailable) {
    CardForChoosing* laser = Collection(ObjectType::Laser);
    CardForChoosing* miner = Collection(ObjectType::Miner);  // all its copies are in the deck
    CardForChoosing* rare = Collection(ObjectType::Mortar);
    Frames(1);
    EXPECT_EQ(laser->NameText->text(), "Laser x1");
    // Colours are compared as bytes, so small rounding differences in the stored fractions do not
    // matter.
    EXPECT_EQ(engine::Color32(laser->ColorImage->color()), engine::Color32(255, 206, 206, 255));
    EXPECT_EQ(engine::Color32(laser->Outline->effectColor()), engine::Color32(0, 0, 0, 128));
    EXPECT_EQ(engine::Color32(rare->ColorImage->color()), engine::Color32(208, 255, 193, 255));
    EXPECT_EQ(engine::Color32(rare->Outline->effectColor()), engine::Color32(0, 180, 9, 128));
    EXPECT_EQ(miner->NameText->text(), "Miner x0");
    EXPECT_EQ(engine::Color32(miner->ColorImage->color()), engine::Color32(128, 128, 128, 255));
    EXPECT_EQ(engine::Color32(miner->Outline->effectColor()), engine::Color32(68, 68, 68, 128));
    // The same kind is grey in the collection, where no copy is left, but keeps its rarity colour
    // in the deck, where its copy is.
    EXPECT_EQ(engine::Color32(InDeck(ObjectType::Miner)->ColorImage->color()), engine::Color32(205, 189, 255, 255));
    // Laser still has a copy, so the grey below comes from this flag alone.
    laser->Oppened = false;
    Frames(1);
    EXPECT_EQ(engine::Color32(laser->ColorImage->color()), engine::Color32(128, 128, 128, 255));
    laser->Press();  // not available: nothing moves
    EXPECT_EQ(laser->Count, 1);
}

TEST(UpgradeCardInfo, ValuesAlongTheCurveFromTheRange) {
    MainMenu::UpgradeCardInfo info;
    MainMenu::UpgradeCardInfo::UpgradeCardInfoProperty p;
    // The second number is the span added to the first, not the top value: the last level gives 10
    // + 100 = 110.
    p.ValuesRange = engine::Vector2(10.0f, 100.0f);
    info.Propertys.push_back(p);
    info.FillValues();
    // One value for each of the 16 levels, 0 to 15.
    ASSERT_EQ(info.Propertys[0].Value.size(), 16u);
    EXPECT_FLOAT_EQ(info.GetUpgradeCurrentPropertyValueByLevel(0, 0), 10.0f);
    EXPECT_FLOAT_EQ(info.GetUpgradeCurrentPropertyValueByLevel(15, 0), 110.0f);
    for (int level = 1; level < 16; ++level)
        EXPECT_GT(info.GetUpgradeCurrentPropertyValueByLevel(level, 0),
                  info.GetUpgradeCurrentPropertyValueByLevel(level - 1, 0));
    // Level 0 has no level before it, so its gain is zero; later levels give the difference from
    // the one below.
    EXPECT_FLOAT_EQ(info.GetUpgradeAdditivePropertyValueByLevel(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(
        info.GetUpgradeAdditivePropertyValueByLevel(5, 0),
        info.GetUpgradeCurrentPropertyValueByLevel(5, 0) - info.GetUpgradeCurrentPropertyValueByLevel(4, 0));
    info.UpgradeTimeByLevel = {1.0f, 2.0f};
    info.UpgradeResourceCountByLevel = {5.0f, 7.0f};
    EXPECT_FLOAT_EQ(info.GetUpgradeCurrentTimeByLevel(1), 2.0f);
    EXPECT_FLOAT_EQ(info.GetResourceNeedCountByLevel(1), 7.0f);
    // The table holds two entries, for levels 0 and 1. Level 2 must throw and not read past the
    // end.
    EXPECT_THROW(info.GetResourceNeedCountByLevel(2), std::out_of_range);
}

}  // namespace
