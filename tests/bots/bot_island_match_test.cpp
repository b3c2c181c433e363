// An offline match of 19 bots and an idle player on the content's island ends within the
// zone's time: the bots find, chase and shoot each other and the player.
#include "tests/bots/IslandMatch.h"

namespace matchtest {
namespace {

TEST_F(IslandMatch, NineteenBotsAndAnIdlePlayerFightToTheEnd) { ExpectFoughtToTheEnd(Play(2026, 400.0f)); }

}  // namespace
}  // namespace matchtest
