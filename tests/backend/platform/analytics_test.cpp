/*
 * Checks the analytics client by what it leaves behind: the JSON lines in its file, its counters
 * per event and the statuses it hands to a callback. Each test works in its own temporary folder.
 * Where time matters a manual clock is passed in, so sessions change only as the test moves the
 * clock, and Poll is called by hand to let due work happen.
 */
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/platform/AnalyticsClient.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

// Parsing runs with exceptions off, so a broken line becomes a discarded value that still counts
// as a line but is not an object. A file that cannot be opened gives an empty list.
std::vector<json> Lines(const std::filesystem::path& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line, nullptr, false));
    }
    return lines;
}

TEST(PlatformAnalytics, EventsAreAppendedAsJsonLinesAndCounted) {
    TempFolder folder;
    ManualClock clock;
    // The test does not create the "user" folder itself.
    const auto path = folder.Path() / "user" / "analytics.jsonl";
    AnalyticsClient analytics(path, clock.Fn());
    analytics.LogEvent(AnalyticsClient::kLogin);
    analytics.LogEvent(AnalyticsClient::kLevelStart);
    analytics.LogEvent(AnalyticsClient::kShare, {{"show", 0}});
    analytics.LogEvent(AnalyticsClient::kShare, {{"accept", 0}});
    analytics.LogEvent(AnalyticsClient::kLevelEnd);

    EXPECT_EQ(analytics.EventCount("login"), 1u);
    EXPECT_EQ(analytics.EventCount("share"), 2u);
    EXPECT_EQ(analytics.EventCount("level_end"), 1u);
    EXPECT_EQ(analytics.EventCount("nothing"), 0u);
    auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["event"], "login");
    EXPECT_EQ(lines[0]["time"], clock.Now);
    EXPECT_EQ(lines[2]["params"], (json{{"show", 0}}));
    EXPECT_EQ(lines[3]["params"], (json{{"accept", 0}}));

    // With collection off neither the counter nor the file may grow.
    analytics.SetCollectionEnabled(false);
    analytics.LogEvent(AnalyticsClient::kLogin);
    EXPECT_EQ(analytics.EventCount("login"), 1u);
    EXPECT_EQ(Lines(path).size(), 5u);

    // A second client on the same file appends.
    AnalyticsClient later(path, clock.Fn());
    later.LogEvent(AnalyticsClient::kLogin);
    EXPECT_EQ(Lines(path).size(), 6u);
}

TEST(PlatformAnalytics, SessionsFollowTheMinimumDurationAndTheTimeout) {
    TempFolder folder;
    ManualClock clock;
    const auto path = folder.Path() / "analytics.jsonl";
    AnalyticsClient analytics(path, clock.Fn());
    analytics.SetMinimumSessionDuration(std::chrono::seconds(10));
    analytics.SetSessionTimeout(std::chrono::minutes(1));
    analytics.LogEvent(AnalyticsClient::kLogin);
    // The clock counts milliseconds: 9 s is still short of the 10 s minimum.
    clock.Now += 9'000;
    analytics.Poll();
    EXPECT_EQ(analytics.EventCount("session_start"), 0u);
    // Now exactly 10 s, which is enough. The second Poll shows that a session's start is logged
    // once.
    clock.Now += 1'000;
    analytics.Poll();
    analytics.Poll();
    EXPECT_EQ(analytics.EventCount("session_start"), 1u);
    // 61 s of silence exceeds the one-minute timeout, so the next event belongs to session 2. That
    // session has not yet lasted 10 s, so it adds no session_start and the file holds three lines.
    clock.Now += 61'000;
    analytics.LogEvent(AnalyticsClient::kLevelStart);
    auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["session"], 1);
    EXPECT_EQ(lines[1]["event"], "session_start");
    EXPECT_EQ(lines[2]["session"], 2);
}

TEST(PlatformAnalytics, DependencyCheckAnswersInPoll) {
    TempFolder folder;
    AnalyticsClient good(folder.Path() / "a.jsonl");
    std::vector<AnalyticsStatus> statuses;
    good.CheckAndFixDependencies([&](AnalyticsStatus status) { statuses.push_back(status); });
    // The answer is held back until Poll, not given inside the call.
    EXPECT_TRUE(statuses.empty());
    good.Poll();
    EXPECT_EQ(statuses, std::vector<AnalyticsStatus>{AnalyticsStatus::Available});

    // A file standing where the folder should be.
    std::ofstream(folder.Path() / "blocker") << "x";
    AnalyticsClient blocked(folder.Path() / "blocker" / "a.jsonl");
    // The same vector still ends with Available from the first client, so the check below passes
    // only if this one really answers.
    blocked.CheckAndFixDependencies([&](AnalyticsStatus status) { statuses.push_back(status); });
    blocked.Poll();
    EXPECT_EQ(statuses.back(), AnalyticsStatus::Unavailable);
    // Pins the numeric value as well as the name.
    EXPECT_EQ(static_cast<int>(statuses.back()), 1);
}

TEST(PlatformAnalytics, EventsFromSeveralThreads) {
    TempFolder folder;
    AnalyticsClient analytics(folder.Path() / "a.jsonl");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                analytics.LogEvent(AnalyticsClient::kLevelEnd, {{"n", i}});
            }
        });
    }
    // All threads must finish before counting; 4 threads of 100 events give 400.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(analytics.EventCount("level_end"), 400u);
    auto lines = Lines(analytics.File());
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines) {
        // Two writes mixed together would not parse, and the discarded value fails here even if
        // the line count is right.
        ASSERT_TRUE(line.is_object()) << "a line was torn";
    }
}

}  // namespace
}  // namespace backend::testing
