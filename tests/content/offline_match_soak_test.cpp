// Seeded offline matches on the island with the default zone, played headless to their end.
#include "MatchRun.h"

namespace contenttest {
namespace {

// Each seed in the list below runs through both tests of this suite, so adding one costs three
// full matches.
class DefaultZoneMatch : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(DefaultZoneMatch, EndsWithOneWinnerInTime) { ExpectSound(Play(GetParam()), 60.0f); }

TEST_P(DefaultZoneMatch, TheSameSeedPlaysTheSameMatch) { ExpectSame(Play(GetParam()), Play(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Seeds, DefaultZoneMatch, ::testing::Values(1u, 2u, 3u));

TEST(DefaultIslandMatch, TheSeedDecidesTheMatchAndTheScriptItsPlayer) {
    const content::OfflineMatchResult idle = Play(1);
    const content::OfflineMatchResult other = Play(2);
    // Two matches may agree in one of these figures by chance, so a difference in one is enough.
    EXPECT_TRUE(other.Frames != idle.Frames || other.Winner != idle.Winner || other.Place != idle.Place);
    // The seed is that of the idle run, so the script alone can cause a difference. W is held from
    // 9 s to 14 s, and space is then pressed and not released.
    const content::OfflineMatchResult scripted = Play(1, "9 key w down\n14 key w up\n14 key space down\n");
    ExpectSound(scripted, 60.0f);
    EXPECT_GT(scripted.PlayerMoved, 3.0f);
    EXPECT_TRUE(scripted.Frames != idle.Frames || scripted.Place != idle.Place);
}

}  // namespace
}  // namespace contenttest
