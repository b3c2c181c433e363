// An offline match of 19 bots and an idle player on the content's island, with the zone's
// quicker schedule, ends with the player's death or the last unit standing: the bots find,
// chase and shoot each other and the player.
#include "tests/bots/IslandMatch.h"

namespace bots_island {
namespace {

TEST_F(IslandMatch, NineteenBotsAndAnIdlePlayerFightToTheEnd) {
    content::CurrentTuning().Island.ZoneSteps = 3;
    // A seed whose match ends with one standing well within the zone's time.
    ExpectFoughtToTheEnd(Play(4));
    EXPECT_TRUE(result.match.Ended) << result.Summary();
}

}  // namespace
}  // namespace bots_island
