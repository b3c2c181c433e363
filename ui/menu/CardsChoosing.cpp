/*
 * Builds a fixed card collection at start, fills a deck from it and moves copies between the two
 * as cards are pressed. A press goes from the card to the CardsChoosing singleton, which changes
 * the counts on both sides, recounts the deck's total for that rarity and rewrites
 * InGameDeck::Cards. The collection must exist before the deck is filled, since deck cards take
 * their copies from it. Box draws raise collection counts and leave the deck alone. The upgrade
 * tables at the end are separate: their values are filled first and then read by level.
 */
#include "ui/menu/CardsChoosing.h"

#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "engine/ui/RectTransform.h"
#include "match/SpawnManager.h"

namespace MainMenu {

// Static, so the last published deck outlives the screen that built it.
std::vector<InGameDeck::CardInDeck> InGameDeck::Cards;

// CardForChoosing.

void CardForChoosing::OnEnable() {
    const auto index = static_cast<std::size_t>(Type);
    // A type outside the colour tables keeps the colours the card already had.
    if (index >= OutlineColorsByType.size()) return;
    _outlineColor = OutlineColorsByType[index];
    _imageColor = ImageColorsByType[index];
}

// Counts are polled here, so code that moves copies just changes Count and the label and colours
// follow. The colour setters run only on a difference.
void CardForChoosing::Update() {
    if (NameText) NameText->SetText(SpawnManager::ObjectTypeName(CardName) + " x" + std::to_string(Count));
    const engine::Color outline(Available() ? _outlineColor : UnavailableOutline);
    const engine::Color image(Available() ? _imageColor : UnavailableImage);
    if (Outline && !(Outline->effectColor() == outline)) Outline->SetEffectColor(outline);
    if (ColorImage && !(ColorImage->color() == image)) ColorImage->SetColor(image);
}

void CardForChoosing::Press() {
    CardsChoosing* deck = CardsChoosing::Instance();
    if (!deck) return;
    if (IsEquiped)
        deck->RemoveCardFromDeck(this);
    else
        deck->AddCardToDeck(this);
}

void CardForChoosing::Setup(bool isEquiped, ObjectType cardName, bool oppened, int count, CardType type) {
    IsEquiped = isEquiped;
    CardName = cardName;
    Oppened = oppened;
    Count = count;
    Type = type;
}

// CardsChoosing.

void CardsChoosing::Start() { SpawnAllCards(); }

void CardsChoosing::SpawnAllCards() {
    using T = CardForChoosing::CardType;
    struct Row {
        ObjectType kind;
        T type;
        int copies;
    };
    static constexpr Row kCollection[] = {
        {ObjectType::Laser, T::Common, 3},       {ObjectType::MicrowaveGun, T::Common, 3},
        {ObjectType::MachineGun, T::Common, 3},  {ObjectType::AirMissiles, T::Rare, 2},
        {ObjectType::Mortar, T::Rare, 2},        {ObjectType::TeslaCoil, T::Rare, 2},
        {ObjectType::Miner, T::Epic, 1},         {ObjectType::Healing, T::Epic, 1},
        {ObjectType::EmmiExplosion, T::Epic, 1}, {ObjectType::Cannon, T::Epic, 5},
        {ObjectType::Shield, T::Legendary, 1},
    };
    // One card per kind, so a kind has a single rarity in the collection.
    for (const Row& row : kCollection) SpawnNewCardIntoAll(row.kind, row.type, true, row.copies);
    AutoSetupDeck();
}

CardForChoosing* CardsChoosing::SpawnCard(engine::GameObject* parent) {
    if (!CardPrefabForSpawn || !*CardPrefabForSpawn || !parent) return nullptr;
    engine::GameObject* view = engine::Instantiate(*CardPrefabForSpawn, &parent->transform());
    if (!view) return nullptr;
    if (auto* rect = view->GetComponent<engine::ui::RectTransform>())
        rect->SetAnchoredPosition(rect->anchoredPosition());
    view->transform().SetLocalScale(engine::Vector3::one);
    return view->GetComponent<CardForChoosing>();
}

void CardsChoosing::SpawnNewCardIntoAll(ObjectType cardName, CardForChoosing::CardType type, bool oppened, int count) {
    CardForChoosing* card = SpawnCard(AllCardsParent.Get());
    if (!card) return;
    // Setup comes before activation because OnEnable picks the colours from Type.
    card->Setup(false, cardName, oppened, count, type);
    AllCards.emplace_back(card);
    card->gameObject().SetActive(true);
}

void CardsChoosing::AddCardToDeck(CardForChoosing* cardToAdd) {
    if (!cardToAdd || !cardToAdd->Oppened) return;
    CardTypeConditionValues& limits = _conditionValues[static_cast<std::size_t>(cardToAdd->Type)];
    // CurCardsCount is the sum of copies of this rarity, not the number of different cards.
    // Commons, for example, stop at 14 copies in total and 4 of the same card.
    if (limits.CurCardsCount == limits.MaxCardsForPlay) return;
    // A deck card of the same kind and rarity either takes the copy or, at its own limit, ends the
    // add. Falling through to the spawn below would put a second card for the same kind in the
    // deck.
    for (const auto& ref : DeckCards) {
        CardForChoosing* deckCard = ref.Get();
        if (!deckCard || deckCard->CardName != cardToAdd->CardName || deckCard->Type != cardToAdd->Type) continue;
        if (deckCard->Count < limits.MaxCountSameCard && cardToAdd->Count > 0) {
            cardToAdd->Count -= 1;
            deckCard->Count += 1;
            UpdateCardsCountByTypeValues(cardToAdd->Type);
        }
        return;
    }
    // A card with no copies left has none to give to a new deck card either.
    if (cardToAdd->Count <= 0) return;
    CardForChoosing* deckCard = SpawnCard(DeckParent.Get());
    // Nothing has been taken from the collection yet, so a failed spawn loses no copy.
    if (!deckCard) return;
    deckCard->Setup(true, cardToAdd->CardName, true, 1, cardToAdd->Type);
    cardToAdd->Count -= 1;
    DeckCards.emplace_back(deckCard);
    deckCard->gameObject().SetActive(true);
    UpdateCardsCountByTypeValues(deckCard->Type);
}

// Gives one copy back to the matching collection card. A deck card with 2 copies stays with 1; one
// with a single copy drops to 0 and leaves the deck.
void CardsChoosing::RemoveCardFromDeck(CardForChoosing* cardToRemove) {
    if (!cardToRemove) return;
    cardToRemove->Count -= 1;
    for (const auto& ref : AllCards)
        if (CardForChoosing* card = ref.Get())
            if (card->CardName == cardToRemove->CardName && card->Type == cardToRemove->Type) card->Count += 1;
    // Read before the card may be destroyed, because the recount below still needs it.
    const CardForChoosing::CardType type = cardToRemove->Type;
    if (cardToRemove->Count <= 0) {
        // The reference is dropped before the recount, so the published deck holds no entry with
        // zero copies.
        std::erase_if(DeckCards, [cardToRemove](const engine::Ref<CardForChoosing>& r) { return r == cardToRemove; });
        engine::Object::Destroy(&cardToRemove->gameObject());
    }
    UpdateCardsCountByTypeValues(type);
}

// Recounts from the deck cards instead of adjusting the old total, then publishes. It has to run
// after a change to the deck, or the limit check in AddCardToDeck works with an old total.
void CardsChoosing::UpdateCardsCountByTypeValues(CardForChoosing::CardType type) {
    int total = 0;
    for (const auto& ref : DeckCards)
        if (CardForChoosing* card = ref.Get())
            if (card->Type == type) total += card->Count;
    _conditionValues[static_cast<std::size_t>(type)].CurCardsCount = total;
    SendAllCardsToClass();
}

void CardsChoosing::SendAllCardsToClass() {
    InGameDeck::Cards.clear();
    for (const auto& ref : DeckCards)
        if (CardForChoosing* card = ref.Get()) InGameDeck::Cards.push_back({card->CardName, card->Type, card->Count});
}

// Because the count falls while i rises, a card with 3 copies gives 2 and keeps 1: i = 0 leaves 2,
// i = 1 leaves 1, and i = 2 ends the loop. The rarity limits still apply: the three single epics
// take 3 of 4 places, so Cannon gives 1 of its 5.
void CardsChoosing::AutoSetupDeck() {
    for (const auto& ref : AllCards) {
        CardForChoosing* card = ref.Get();
        if (!card) continue;
        // The count is read again before every step: each add lowers it.
        for (int i = 0; i < card->Count; ++i) AddCardToDeck(card);
    }
}

// The bounds are exclusive: 0.9 gives Epic, while exactly 0.95 is still Epic and not Legendary.
CardForChoosing::CardType CardsChoosing::CheckProcentOfType(float value) {
    if (value > 0.95f) return CardForChoosing::CardType::Legendary;
    if (value > 0.85f) return CardForChoosing::CardType::Epic;
    if (value > 0.65f) return CardForChoosing::CardType::Rare;
    return CardForChoosing::CardType::Common;
}

// A pair that matches no collection card adds nothing. Laser is held as Common, so a Laser drawn
// as Epic changes no count.
void CardsChoosing::AddFromBox(CardForChoosing::CardType type, ObjectType kind) {
    for (const auto& ref : AllCards)
        if (CardForChoosing* card = ref.Get())
            if (card->CardName == kind && card->Type == type) card->Count += 1;
}

void CardsChoosing::OpenBoxWithRandomCards() {
    for (int draw = 0; draw < 10; ++draw) {
        const CardForChoosing::CardType type = CheckProcentOfType(engine::Random::value());
        const ObjectType kind =
            BoxKinds[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(BoxKinds.size())))];
        AddFromBox(type, kind);
    }
}

// UpgradeCardInfo.

UpgradeCardInfo::UpgradeCardInfo() {
    Propertys.reserve(4);
    // Reserves capacity only; both lists stay empty, and their getters throw until they are
    // filled.
    UpgradeTimeByLevel.reserve(16);
    UpgradeResourceCountByLevel.reserve(16);
}

void UpgradeCardInfo::UpgradeCardInfoProperty::FillValues() {
    Value.assign(static_cast<std::size_t>(std::max(LevelsCount, 0)), 0.0f);
    for (int i = 0; i < LevelsCount; ++i) {
        // Spreads the levels over 0 to 1; a single level uses 0, which avoids dividing by zero.
        const float t = LevelsCount > 1 ? static_cast<float>(i) / static_cast<float>(LevelsCount - 1) : 0.0f;
        // ValuesRange.y is the span added to the start x, not the end value. With x = 10, y = 30
        // and a curve from 0 to 1, the first level is 10 and the last is 40.
        Value[static_cast<std::size_t>(i)] = CurveModifier.Evaluate(t) * ValuesRange.y + ValuesRange.x;
    }
}

void UpgradeCardInfo::FillValues() {
    // Overwrites any level count and curve set earlier on the property.
    for (UpgradeCardInfoProperty& p : Propertys) {
        p.LevelsCount = 16;
        p.CurveModifier = engine::AnimationCurve{engine::Keyframe(0.0f, 0.0f), engine::Keyframe(1.0f, 1.0f)};
    }
    for (UpgradeCardInfoProperty& p : Propertys) p.FillValues();
}

float UpgradeCardInfo::GetUpgradeCurrentPropertyValueByLevel(int level, int index) const {
    // Levels count from zero, so 15 is the last after FillValues. A negative level becomes a huge
    // index in the cast and throws as well.
    return Propertys.at(static_cast<std::size_t>(index)).Value.at(static_cast<std::size_t>(level));
}

float UpgradeCardInfo::GetUpgradeAdditivePropertyValueByLevel(int level, int index) const {
    const std::vector<float>& v = Propertys.at(static_cast<std::size_t>(index)).Value;
    // Level 0 is compared with itself, so its gain is 0.
    const int previous = level == 0 ? 0 : level - 1;
    return v.at(static_cast<std::size_t>(level)) - v.at(static_cast<std::size_t>(previous));
}

float UpgradeCardInfo::GetResourceNeedCountByLevel(int level) const {
    return UpgradeResourceCountByLevel.at(static_cast<std::size_t>(level));
}

float UpgradeCardInfo::GetUpgradeCurrentTimeByLevel(int level) const {
    return UpgradeTimeByLevel.at(static_cast<std::size_t>(level));
}

}  // namespace MainMenu
