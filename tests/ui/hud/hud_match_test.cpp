// The HUD of the content's match scene on a headless match: its bars and counters after
// damage, pickups and kills, the participants-left banners once every bot is in, and the kill
// feed the deaths fill.
#include "tests/match/flow/MatchFixture.h"

#include <gmock/gmock.h>

#include "bots/BotPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "match/LootBase.h"
#include "presentation/PresentationHooks.h"
#include "ui/hud/KillStreaks.h"
#include "ui/hud/TimedPopups.h"
#include "ui/hud/UIController.h"
#include "units/combat/Module.h"
#include "units/combat/ModuleController.h"

namespace matchtest {
namespace {

class HudMatch : public OfflineMatch {
protected:
    void SetUp() override {
        OfflineMatch::SetUp();
        content::CurrentTuning().BotsTurnOn = true;
        LoadMatch();
        hud = UIController::Instance();
    }
    float FillWidth(const UIController::HealthBarUIOverlay& bar) const {
        return bar.Fill->rectTransform().sizeDelta().x;
    }
    std::vector<Unit> Bots() const {
        std::vector<Unit> bots;
        for (const auto& ref : scene.registry->BotUnits)
            if (UnitBase* unit = ref.Get())
                bots.push_back(Unit{unit, unit->gameObject().GetComponent<HealthUnitController>(), nullptr});
        return bots;
    }
    UIController* hud = nullptr;
};

TEST_F(HudMatch, BarsAndCountersFollowDamagePickupsAndKills) {
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(scene.hub->UIController.Get(), hud);
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
    auto* slot = player.unit->gameObject().GetComponent<Modules::Core::ModuleController>();
    Step(2);
    const float full = FillWidth(hud->HealthBar);
    ASSERT_GT(full, 0.0f);
    EXPECT_EQ(FillWidth(hud->ArmorBar), 0.0f);
    EXPECT_EQ(hud->AmmoCount->text(), "0");  // bare hands

    // A weapon and an ammunition pickup.
    slot->SpawnModule(ObjectType::Rifle);
    Step();
    Modules::Core::Module* rifle = slot->ActiveModule.Get();
    ASSERT_NE(rifle, nullptr);
    auto* ammo = engine::GameObject::Create("Ammo")->AddComponent<AmmoLoot>();
    InFrame([&] { ammo->GiveLoot(*player.unit); });
    Step();
    EXPECT_EQ(hud->AmmoCount->text(),
              std::to_string(UIController::AmmoShown(rifle->ActionAmount(), slot->AdditiveAmmoCount(),
                                                     rifle->ModuleConfig->BigAmmo)));
    EXPECT_NE(hud->AmmoCount->text(), std::to_string(rifle->ActionAmount()));

    // An armour pickup fills half the armour bar; a hit takes it first.
    auto* armour = engine::GameObject::Create("Armour")->AddComponent<ArmorLoot>();
    InFrame([&] { armour->GiveLoot(*player.unit); });
    Step();
    EXPECT_NEAR(FillWidth(hud->ArmorBar), full * player.health->CurrentArmor() / player.health->MaxArmor(), 1e-3f);
    EXPECT_GT(FillWidth(hud->ArmorBar), 0.0f);
    InFrame([&] { player.health->ApplyDamage(engine::Vector3::zero, 1000.0f, false, nullptr, false); });
    EXPECT_EQ(FillWidth(hud->ArmorBar), 0.0f);
    EXPECT_EQ(FillWidth(hud->HealthBar), full);
    // Health: a quarter left, the left edge kept, the flash up.
    InFrame([&] { player.health->ApplyDamage(engine::Vector3::zero, 75.0f, true, nullptr, false); });
    EXPECT_NEAR(FillWidth(hud->HealthBar), full * 0.25f, 1e-3f);
    EXPECT_NEAR(hud->HealthBar.Fill->rectTransform().anchoredPosition().x, -full * 0.375f, 1e-3f);
    EXPECT_GT(hud->HealthBar.FillBright->color().a, 0.8f);
    StepSeconds(2.0f);
    EXPECT_LT(hud->HealthBar.FillBright->color().a, 0.01f);

    // Everyone in, then the player's first kill: its count, the popup and a feed row.
    StepUntil([] { return BotPlayer::Instance() && BotPlayer::Instance()->AllSpawned(); }, 20.0f);
    ASSERT_TRUE(BotPlayer::Instance()->AllSpawned());
    Step();
    const std::size_t participants = scene.registry->LocalUnitsForCount.size();
    EXPECT_EQ(hud->CountOfPlayers->text(), std::to_string(participants));
    EXPECT_EQ(hud->CountOfDestroyedEnemies->text(), "0");
    std::vector<Unit> bots = Bots();
    ASSERT_FALSE(bots.empty());
    const std::string victim = bots.front().unit->PlayerName;
    Kill(bots.front(), player.unit);
    Step();
    EXPECT_EQ(hud->CountOfDestroyedEnemies->text(), "1");
    EXPECT_TRUE(hud->PopupKill->gameObject().activeSelf());
    EXPECT_EQ(hud->CountOfPlayers->text(), std::to_string(participants - 1));
    std::vector<KillStreak*> rows = engine::FindObjectsOfType<KillStreak>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->SecondName->visibleText(), HealthUnitController::KillFeedName(victim));
    // A zone death shows "Red Zone".
    Kill(bots[1], nullptr);
    rows = engine::FindObjectsOfType<KillStreak>();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.back()->FirstName->visibleText(), "Red Zone");

    // The touch service reads the HUD's canvas and scale.
    const std::optional<HudCanvas> canvas = PresentationHooks::Current().CurrentHud();
    ASSERT_TRUE(canvas.has_value());
    EXPECT_EQ(canvas->CanvasTemp, hud->CanvasTemp());
    EXPECT_EQ(canvas->ScaleFactor, hud->ScaleFactor());
}

TEST_F(HudMatch, BannersShowAtTwentyTenFiveAndTwoParticipantsOnlyOnceEveryBotIsIn) {
    Unit player = scene.Spawn(content::CharacterPlayerUnitPath, engine::Vector3(0, 0, 0), UnitOwner::Player);
    std::vector<std::string> shown;
    PopupHowMuchLeft* banner = hud->PopupHowMuchLeft.Get();
    ASSERT_NE(banner, nullptr);
    bool wasActive = false;
    auto watch = [&] {
        const bool active = banner->gameObject().activeSelf();
        if (active && !wasActive) shown.push_back(banner->Text->text());
        wasActive = active;
    };
    for (int i = 0; i < 20 * 64 && !BotPlayer::Instance()->AllSpawned(); ++i) {
        Step();
        watch();
        if (!BotPlayer::Instance()->AllSpawned()) {
            ASSERT_TRUE(shown.empty()) << "a banner before every bot is in";
        }
    }
    ASSERT_TRUE(BotPlayer::Instance()->AllSpawned());
    Step();
    watch();
    // Offline the bots fill the match to 20 besides the player.
    ASSERT_EQ(scene.registry->LocalUnitsForCount.size(), 21u);
    // Kill down to two participants, two at once across 20.
    while (scene.registry->LocalUnitsForCount.size() > 2) {
        std::vector<Unit> bots = Bots();
        const std::size_t n = scene.registry->LocalUnitsForCount.size();
        const bool skipTwenty = n == 21;
        InFrame([&] {
            bots[0].health->ApplyDamage(bots[0].unit->transform().position(), 1e4f, true, player.unit, false);
            if (skipTwenty)
                bots[1].health->ApplyDamage(bots[1].unit->transform().position(), 1e4f, true, player.unit, false);
        });
        watch();
        // Let a banner run out before the next kill, so each one shows apart.
        for (int i = 0; i < 4 * 64; ++i) {
            Step();
            watch();
        }
    }
    // 21 to 19 in one frame skips "20 LEFT".
    EXPECT_THAT(shown, ::testing::ElementsAre("10 LEFT", "5 LEFT", "1 VS 1"));
}

}  // namespace
}  // namespace matchtest
