// Seeded offline matches played headless to their end, on the island with a quicker zone (three
// steps instead of six) so that the default test run stays short; the soak tests play the
// default zone.
#include "MatchRun.h"

namespace contenttest {
namespace {

class QuickZoneMatch : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override { content::CurrentTuning().Island.ZoneSteps = 3; }
    void TearDown() override { content::ResetTuning(); }
};

TEST_P(QuickZoneMatch, EndsWithOneWinnerInTime) { ExpectSound(Play(GetParam()), 60.0f); }

INSTANTIATE_TEST_SUITE_P(Seeds, QuickZoneMatch, ::testing::Values(1u, 2u, 3u));

TEST_F(QuickZoneMatch, TheSameSeedPlaysTheSameMatchAndAnotherDoesNot) {
    const content::OfflineMatchResult first = Play(7);
    const content::OfflineMatchResult again = Play(7);
    ExpectSame(first, again);
    const content::OfflineMatchResult other = Play(8);
    EXPECT_TRUE(other.Frames != first.Frames || other.Winner != first.Winner || other.Place != first.Place);
}

}  // namespace
}  // namespace contenttest
