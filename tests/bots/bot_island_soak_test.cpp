// The island match of 19 bots and an idle player over many seeds, with the zone's whole
// schedule.
#include "tests/bots/IslandMatch.h"

namespace bots_island {
namespace {

class IslandMatchSeeds : public IslandMatch, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(IslandMatchSeeds, EndsWithThePlayersDeathOrTheLastStanding) { ExpectFoughtToTheEnd(Play(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Seeds, IslandMatchSeeds, ::testing::Range(1u, 11u));

}  // namespace
}  // namespace bots_island
