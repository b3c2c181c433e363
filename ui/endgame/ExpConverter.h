#pragma once
// Experience to rank: 49 ranks, rank i spanning floor(40 + (i - 1) * 2360 / 48) points (40 for
// the first, 2400 for the last), experience capped at one point below their sum (59759).
#include <array>

class ExpConverter {
public:
    static constexpr int RankCount = 49;

    // The points each rank spans, first rank first.
    static const std::array<int, RankCount>& ExpPerLevel();
    static int MaxExp();

    // Rank (1 to 49), the points within it, the points the rank spans and their ratio.
    static void Convert(int exp, int& expLeft, int& rank, int& needForLvlUp, float& alpha);
    // The rank; `pointsWithin` gets the points within it.
    static int GetRank(int exp, int& pointsWithin);
    static int GetRank(int exp);
    // The progress within the rank, 0 to below 1.
    static float GetAlpha(int exp);
};
