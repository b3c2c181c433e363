#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "backend/enet/RepeatedLines.h"

namespace backend {
namespace {

using namespace std::chrono_literals;
using detail::RepeatedLines;

TEST(RepeatedLogLines, AFloodIsHeldBackAndItsCountToldWithTheNextLine) {
    RepeatedLines lines(3, 10s);
    const auto start = RepeatedLines::Clock::time_point{} + 1h;
    int passed = 0;
    for (int i = 0; i < 1000; ++i) {
        passed += lines.Admit("bad frame", "bad frame " + std::to_string(i), start + 1ms * i).has_value() ? 1 : 0;
    }
    EXPECT_EQ(passed, 3);
    // Another kind is not held back by the first.
    EXPECT_EQ(lines.Admit("full", "full", start + 2s), std::optional<std::string>("full"));

    // Once the window is over, the next line says how many were not written.
    const auto next = lines.Admit("bad frame", "bad frame again", start + 11s);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, "bad frame again (997 more like it were not logged)");
    // Told once.
    EXPECT_EQ(lines.Admit("bad frame", "bad frame later", start + 12s), std::optional<std::string>("bad frame later"));
}

}  // namespace
}  // namespace backend
