#include "ui/endgame/ExpConverter.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::array<int, ExpConverter::RankCount> MakeTable() {
    std::array<int, ExpConverter::RankCount> table{};
    for (int i = 1; i <= ExpConverter::RankCount; ++i) table[i - 1] = 40 + (i - 1) * 2360 / 48;
    return table;
}

constexpr std::array<int, ExpConverter::RankCount> kExpPerLevel = MakeTable();
constexpr int kMaxExp = std::accumulate(kExpPerLevel.begin(), kExpPerLevel.end(), 0) - 1;

// Above the cap counts as the cap; below zero (never sent, but a damaged record could hold it)
// counts as none, so the rank and its progress stay within what can be shown.
int Bounded(int exp) { return std::clamp(exp, 0, kMaxExp); }

}  // namespace

const std::array<int, ExpConverter::RankCount>& ExpConverter::ExpPerLevel() { return kExpPerLevel; }

int ExpConverter::MaxExp() { return kMaxExp; }

int ExpConverter::GetRank(int exp, int& pointsWithin) {
    exp = Bounded(exp);
    for (int index = 0; index < RankCount; ++index) {
        if (exp - kExpPerLevel[index] < 0) {
            pointsWithin = exp;
            return index + 1;
        }
        exp -= kExpPerLevel[index];
    }
    // Unreachable under the cap.
    pointsWithin = exp;
    return RankCount + 1;
}

int ExpConverter::GetRank(int exp) {
    int pointsWithin = 0;
    return GetRank(exp, pointsWithin);
}

float ExpConverter::GetAlpha(int exp) {
    int pointsWithin = 0;
    const int rank = GetRank(exp, pointsWithin);
    return static_cast<float>(pointsWithin) / static_cast<float>(kExpPerLevel[rank - 1]);
}

void ExpConverter::Convert(int exp, int& expLeft, int& rank, int& needForLvlUp, float& alpha) {
    rank = GetRank(exp, expLeft);
    needForLvlUp = kExpPerLevel[rank - 1];
    alpha = static_cast<float>(expLeft) / static_cast<float>(needForLvlUp);
}
