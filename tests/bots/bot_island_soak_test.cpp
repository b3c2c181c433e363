// The island match of 19 bots and an idle player over many seeds.
#include "tests/bots/IslandMatch.h"

namespace matchtest {
namespace {

class IslandMatchSeeds : public IslandMatch, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(IslandMatchSeeds, EndsWithThePlayersDeathOrTheLastBotStanding) {
    ExpectFoughtToTheEnd(Play(GetParam(), 600.0f));
}

INSTANTIATE_TEST_SUITE_P(Seeds, IslandMatchSeeds, ::testing::Range(1u, 21u));

}  // namespace
}  // namespace matchtest
