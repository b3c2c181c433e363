// The content's match scene with its bot spawner on: once the count-down has ended the bots
// arrive, and the zone, the registry and the players-left flag see all of them.
#include "bots/BotPlayer.h"
#include "content/MatchContent.h"
#include "tests/match/flow/MatchFixture.h"

namespace matchtest {
namespace {

class BotsInTheMatchScene : public OfflineMatch {};

TEST_F(BotsInTheMatchScene, TwentyBotsArriveAfterTheCountDown) {
    content::CurrentTuning().BotsTurnOn = true;
    LoadMatch();
    ASSERT_TRUE(scene.session && scene.registry);
    BotPlayer* bots = BotPlayer::Instance();
    ASSERT_NE(bots, nullptr);
    StepUntil([&] { return scene.session->GameStarted; }, 10.0f);
    ASSERT_TRUE(scene.session->GameStarted);
    EXPECT_TRUE(scene.registry->BotUnits.empty());
    StepSeconds(0.9f);
    EXPECT_TRUE(scene.registry->BotUnits.empty());
    StepSeconds(2.6f);
    EXPECT_EQ(scene.registry->BotUnits.size(), 20u);
    EXPECT_EQ(scene.registry->EnemyUnits.size(), 20u);
    EXPECT_TRUE(bots->AllSpawned());
    // One point of the ring is left.
    EXPECT_EQ(scene.registry->SpawnPlayerPoints.size(),
              static_cast<std::size_t>(content::CurrentTuning().SpawnPointCount - 20));
    for (const auto& bot : scene.registry->BotUnits) EXPECT_FALSE(bot->PlayerName.empty());
}

}  // namespace
}  // namespace matchtest
