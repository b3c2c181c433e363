#pragma once
// The deck builder: a collection of weapon cards with copies, a deck that takes copies out of
// it under per-rarity limits, the deck published as a plain list, and random boxes that add
// copies to the collection. Also the tuning asset of per-level card properties.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/Singleton.h"
#include "units/kinds/UnitTypes.h"

namespace MainMenu {

// One card on screen, in the collection or in the deck.
class CardForChoosing : public engine::Component {
public:
    enum class CardType : int { Common = 0, Rare = 1, Epic = 2, Legendary = 3 };

    static constexpr std::array<engine::Color32, 4> OutlineColorsByType{
        engine::Color32(0, 0, 0, 128), engine::Color32(0, 180, 9, 128), engine::Color32(77, 62, 255, 128),
        engine::Color32(241, 255, 0, 128)};
    static constexpr std::array<engine::Color32, 4> ImageColorsByType{
        engine::Color32(255, 206, 206, 255), engine::Color32(208, 255, 193, 255), engine::Color32(205, 189, 255, 255),
        engine::Color32(250, 255, 199, 255)};
    static constexpr engine::Color32 UnavailableOutline{68, 68, 68, 128};
    static constexpr engine::Color32 UnavailableImage{128, 128, 128, 255};

    CardType Type = CardType::Common;
    bool IsEquiped = false;
    ObjectType CardName = ObjectType::Null;
    int Count = 5;
    bool Oppened = true;
    engine::Ref<engine::ui::Text> NameText;
    engine::Ref<engine::ui::Image> ColorImage;
    engine::Ref<engine::ui::Outline> Outline;

    // The card's button: a deck card goes back, a collection card goes into the deck.
    void Press();
    void Setup(bool isEquiped, ObjectType cardName, bool oppened, int count, CardType type);
    bool Available() const { return Count != 0 && Oppened; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    engine::Color32 _outlineColor;
    engine::Color32 _imageColor;
};

// The published deck.
struct InGameDeck {
    struct CardInDeck {
        ObjectType CardName = ObjectType::Null;
        CardForChoosing::CardType Type = CardForChoosing::CardType::Common;
        int Count = 0;
    };
    static std::vector<CardInDeck> Cards;
};

class CardsChoosing : public Extentions::Patterns::Singleton<CardsChoosing> {
public:
    struct CardTypeConditionValues {
        int MinCardsForPlay = 0;
        int MaxCardsForPlay = 0;
        int CurCardsCount = 0;
        int MaxCountSameCard = 0;
        float ChangeToGetFromBox = 0.0f;
    };
    // The kinds a box can draw.
    static constexpr std::array<ObjectType, 11> BoxKinds{
        ObjectType::Laser,        ObjectType::AirMissiles, ObjectType::EmmiExplosion, ObjectType::MachineGun,
        ObjectType::MicrowaveGun, ObjectType::Shield,      ObjectType::Healing,       ObjectType::Miner,
        ObjectType::TeslaCoil,    ObjectType::Mortar,      ObjectType::Cannon};

    std::vector<engine::Ref<CardForChoosing>> DeckCards;
    std::vector<engine::Ref<CardForChoosing>> AllCards;
    const engine::Template* CardPrefabForSpawn = nullptr;
    engine::Ref<engine::GameObject> DeckParent;
    engine::Ref<engine::GameObject> AllCardsParent;
    bool DebugAutoSetupDeck = false;

    void AddCardToDeck(CardForChoosing* cardToAdd);
    void RemoveCardFromDeck(CardForChoosing* cardToRemove);
    void AutoSetupDeck();
    void OpenBoxWithRandomCards();

    const CardTypeConditionValues& ConditionValues(CardForChoosing::CardType type) const {
        return _conditionValues[static_cast<std::size_t>(type)];
    }
    // The rarity of a uniform value in [0, 1]: above 0.95 Legendary, 0.85 Epic, 0.65 Rare.
    static CardForChoosing::CardType CheckProcentOfType(float value);
    // One box draw of a rarity and a kind: the collection cards of that kind and rarity gain a copy.
    void AddFromBox(CardForChoosing::CardType type, ObjectType kind);

protected:
    void Start() override;

private:
    void SpawnAllCards();
    CardForChoosing* SpawnCard(engine::GameObject* parent);
    void SpawnNewCardIntoAll(ObjectType cardName, CardForChoosing::CardType type, bool oppened, int count);
    void UpdateCardsCountByTypeValues(CardForChoosing::CardType type);
    void SendAllCardsToClass();

    std::array<CardTypeConditionValues, 4> _conditionValues{
        {{3, 14, 0, 4, 0.45f}, {1, 7, 0, 3, 0.35f}, {1, 4, 0, 2, 0.15f}, {0, 1, 0, 1, 0.05f}}};
    int _minCardsForPlay = 10;
    int _maxCardsForPlay = 10;
    int _curCardsCount = 10;
};

// A tuning asset: per-level values of a card's properties along curves, and the upgrade time
// and resources per level.
class UpgradeCardInfo {
public:
    struct UpgradeCardInfoProperty {
        std::string Name;
        std::vector<float> Value;
        bool IsStaticValue = false;
        std::string StaticValue;
        engine::Vector2 ValuesRange;
        engine::AnimationCurve CurveModifier;
        int LevelsCount = 0;

        // Value[i] := curve(i / (LevelsCount - 1)) x range.y + range.x.
        void FillValues();
    };
    struct UpgradeCardInfoTargets {
        std::string PrimaryTargets;
        std::string SecondaryTargets;
    };
    struct UpgradeCardInfoCoeficient {
        float StartValue = 0.0f;
        float Coeficient = 0.0f;
    };

    UpgradeCardInfo();

    std::string CardName;
    ObjectType CardType = ObjectType::Null;
    std::vector<UpgradeCardInfoProperty> Propertys;
    UpgradeCardInfoTargets TargetsProperty;
    std::vector<float> UpgradeTimeByLevel;
    std::vector<float> UpgradeResourceCountByLevel;

    // Every property to 16 levels along a curve from (0, 0) to (1, 1), then its values.
    void FillValues();
    // Levels and indices must exist; out of range throws.
    float GetUpgradeCurrentPropertyValueByLevel(int level, int index) const;
    float GetUpgradeAdditivePropertyValueByLevel(int level, int index) const;
    float GetResourceNeedCountByLevel(int level) const;
    float GetUpgradeCurrentTimeByLevel(int level) const;
};

}  // namespace MainMenu
