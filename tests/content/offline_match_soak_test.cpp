// Seeded offline matches on the island with the default zone, played headless to their end.
#include "MatchRun.h"

namespace contenttest {
namespace {

class DefaultZoneMatch : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(DefaultZoneMatch, EndsWithOneWinnerInTime) { ExpectSound(Play(GetParam()), 60.0f); }

TEST_P(DefaultZoneMatch, TheSameSeedPlaysTheSameMatch) { ExpectSame(Play(GetParam()), Play(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Seeds, DefaultZoneMatch, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace contenttest
