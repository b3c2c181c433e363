// Experience to rank, the experience a match gains, and the statistics request it posts.
#include <gtest/gtest.h>

#include <numeric>

#include "ui/endgame/EndScreens.h"
#include "ui/endgame/ExpConverter.h"

namespace {

// Pins how total experience becomes a rank, what a finished match adds to it, and the statistics
// request made from that match. The level table is the base: an entry is the width of one rank,
// and the running sums are the totals where ranks begin. Convert, GetRank and GetAlpha are held to
// the same rows, so they cannot drift apart.
TEST(ExpConverter, TheTableSpansFortyToTwentyFourHundredPointsAndCapsOneBelowItsSum) {
    const auto& table = ExpConverter::ExpPerLevel();
    EXPECT_EQ(table.front(), 40);
    EXPECT_EQ(table[1], 89);
    EXPECT_EQ(table[12], 630);
    EXPECT_EQ(table[24], 1220);
    EXPECT_EQ(table.back(), 2400);
    EXPECT_EQ(std::accumulate(table.begin(), table.end(), 0), 59760);
    EXPECT_EQ(ExpConverter::MaxExp(), 59759);
}

TEST(ExpConverter, ConvertsEachBoundaryTheCapAndAbove) {
    struct Case {
        int exp, rank, expLeft, need;
        float alpha;
    };
    // Ranks begin at the running sums: 40, then 40 + 89 = 129, so 140 is rank 3 with 11 of its 138
    // points. The last begins at 59760 - 2400 = 57360, and larger totals stop at 2399 of 2400, so
    // alpha stays below 1.
    const Case cases[] = {
        {0, 1, 0, 40, 0.0f},
        {39, 1, 39, 40, 0.975f},
        {40, 2, 0, 89, 0.0f},
        {128, 2, 88, 89, 88.0f / 89.0f},
        {129, 3, 0, 138, 0.0f},
        {140, 3, 11, 138, 11.0f / 138.0f},
        {57360, 49, 0, 2400, 0.0f},
        {59759, 49, 2399, 2400, 2399.0f / 2400.0f},
        {59760, 49, 2399, 2400, 2399.0f / 2400.0f},
        {1000000, 49, 2399, 2400, 2399.0f / 2400.0f},
        // A damaged record below zero counts as none.
        {-15, 1, 0, 40, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exp);
        // No row expects -1, so an output that Convert leaves unwritten fails the checks below.
        int expLeft = -1, rank = -1, need = -1;
        float alpha = -1.0f;
        ExpConverter::Convert(c.exp, expLeft, rank, need, alpha);
        EXPECT_EQ(rank, c.rank);
        EXPECT_EQ(expLeft, c.expLeft);
        EXPECT_EQ(need, c.need);
        EXPECT_FLOAT_EQ(alpha, c.alpha);
        int within = -1;
        EXPECT_EQ(ExpConverter::GetRank(c.exp, within), c.rank);
        EXPECT_EQ(within, c.expLeft);
        EXPECT_EQ(ExpConverter::GetRank(c.exp), c.rank);
        EXPECT_FLOAT_EQ(ExpConverter::GetAlpha(c.exp), c.alpha);
    }
}

TEST(ExpConverter, EveryRankStartsWhereTheRanksBeforeItEnd) {
    int start = 0;
    for (int rank = 1; rank <= ExpConverter::RankCount; ++rank) {
        SCOPED_TRACE(rank);
        EXPECT_EQ(ExpConverter::GetRank(start), rank);
        // Rank 1 has no rank before it: a total of -1 counts as none and still gives rank 1, not
        // 0.
        if (rank > 1) {
            EXPECT_EQ(ExpConverter::GetRank(start - 1), rank - 1);
        }
        start += ExpConverter::ExpPerLevel()[rank - 1];
    }
}

TEST(AfterMatchExperience, AWinGainsFiftyAndEveryOtherPlaceItsBandPlusTheKills) {
    struct Case {
        int place, kills, gain;
    };
    // Second place with 7 kills gains 20 + 7 = 27, and tenth with 1 gains 10 + 1 = 11. A win stays
    // at 50 whatever the kills, and place 0 gains the same as a win.
    const Case cases[] = {
        {1, 7, 50}, {1, 0, 50}, {2, 7, 27}, {4, 0, 20}, {5, 3, 18},  {9, 0, 15},
        {10, 1, 11}, {19, 0, 10}, {20, 0, 5}, {21, 4, 9}, {0, 3, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "place " << c.place << ", kills " << c.kills);
        EXPECT_EQ(AfterMatch::ExpGained(c.kills, c.place), c.gain);
    }
}

TEST(AfterMatchExperience, TheStatisticsRequestCarriesThePlaceUnderUsersLeftAndTheWinAsOneOrZero) {
    const backend::EventRequest request = AfterMatch::MatchPostDataRequest(3, 5, 7, 2, 1, false);
    EXPECT_EQ(request.EventKey(), "MatchPostDataRequest");
    const nlohmann::json expected = {{"kills", 3},        {"usersLeft", 5},      {"lootPickUps", 7},
                                     {"gunsPickUps", 2},  {"vehiclePickUps", 1}, {"isWinner", 0}};
    EXPECT_EQ(request.Attributes(), expected);
    EXPECT_EQ(AfterMatch::MatchPostDataRequest(0, 1, 0, 0, 0, true).Attributes().at("isWinner"), 1);
}

}  // namespace
