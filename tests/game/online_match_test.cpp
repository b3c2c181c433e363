// An online match of four games and the server on loopback, each game its own process, as a
// player runs them: `quorvex-server` and four `quorvex --headless --search`, each logging in,
// pressing the menu's find match and playing the match found in real time. What every game
// prints of its match is compared. Bounded: each game gives up after --max-seconds, and the test
// kills whatever still runs after its own limit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "match/LootBase.h"
#include "tests/online/ServerProcess.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What one game printed: "key: value" lines, a key possibly many times.
struct Printed {
    std::optional<int> Code;
    std::multimap<std::string, std::string> Lines;
    std::string Text;

    std::string Get(const std::string& key) const {
        const auto it = Lines.find(key);
        return it == Lines.end() ? std::string("<none>") : it->second;
    }
    std::set<std::string> All(const std::string& key) const {
        std::set<std::string> values;
        for (auto [it, end] = Lines.equal_range(key); it != end; ++it) values.insert(it->second);
        return values;
    }
};

// Its output holds its log lines too ("[info] ..."), which no key of the result starts.
Printed Read(const std::string& output, std::optional<int> code) {
    Printed printed;
    printed.Code = code;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        printed.Text += line + "\n";
        const auto colon = line.find(": ");
        if (colon != std::string::npos) printed.Lines.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    return printed;
}

class OnlineMatchOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvex-online-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }

    // The server with the match rule's options (`--match-min`, `--match-wait`).
    void StartServer(const std::vector<std::string>& rule) {
        _server = std::make_unique<ServerProcess>(_dir, rule);
        ASSERT_GT(_server->port, 0) << "the server did not get ready";
    }

    void TearDown() override {
        _games.clear();  // kills what still runs
        _server.reset();
        if (!HasFailure())
            fs::remove_all(_dir);
        else
            std::cerr << "the games' output is kept in " << _dir << "\n";
    }

    // Game n (1..4), logging in as "pn" with its own data folder.
    void StartGame(int n, std::vector<std::string> extra = {}) {
        const std::string name = "p" + std::to_string(n);
        std::vector<std::string> args{QUORVEX_GAME_PATH,
                                      "--headless",
                                      "--search",
                                      "--login",
                                      name,
                                      "--data",
                                      (_dir / name).string(),
                                      "--backend",
                                      "127.0.0.1:" + std::to_string(_server->port),
                                      "--pages-port",
                                      std::to_string(_server->httpPort),
                                      "--max-seconds",
                                      "300"};
        args.insert(args.end(), extra.begin(), extra.end());
        _games[n] = std::make_unique<testsupport::ChildProcess>(args, (_dir / (name + ".log")).string());
    }

    // True once game n's log says it has pressed find match (it searches before any started later).
    bool Searched(int n, Clock::time_point until) {
        while (Clock::now() < until) {
            if (_games[n]->Output().find("online match: pressing find match") != std::string::npos) return true;
            if (_games[n]->Poll()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits for every game to end (those past the limit are killed with the test) and reads what
    // each printed.
    std::map<int, Printed> Finish() {
        const auto until = Clock::now() + std::chrono::seconds(360);
        std::map<int, Printed> printed;
        for (auto& [n, game] : _games) {
            const std::optional<int> code = game->Wait(std::max(until - Clock::now(), Clock::duration::zero()));
            printed[n] = Read(game->Output(), code);
        }
        return printed;
    }

    // Each game ended by itself and its match went cleanly.
    static void ExpectClean(const Printed& game, int n) {
        SCOPED_TRACE("p" + std::to_string(n) + ":\n" + game.Text);
        ASSERT_TRUE(game.Code) << "still running at the test's limit";
        EXPECT_EQ(*game.Code, 0);
        EXPECT_EQ(game.Get("packets refused"), "0") << "refused: " << testing::PrintToString(game.All("refused"));
        EXPECT_TRUE(game.All("exception").empty());
        EXPECT_TRUE(game.All("list fault").empty());
        EXPECT_EQ(game.Get("units filed"), "20") << "4 players and 16 bots";
    }

    // "loot item" lines by instance id.
    static std::map<long long, std::string> LootById(const Printed& game) {
        std::map<long long, std::string> loot;
        for (const std::string& line : game.All("loot item")) {
            const std::size_t space = line.find(' ');
            loot[std::stoll(line.substr(0, space))] = line.substr(space + 1);
        }
        return loot;
    }
    // A "loot item" line's kind and place.
    static constexpr int kVehicleKind = static_cast<int>(LootBase::PickUpType2::Unit);
    struct LootSeen {
        int Kind = -1;
        double X = 0.0, Z = 0.0;
    };
    static LootSeen ParseLoot(const std::string& item) {
        LootSeen seen;
        std::istringstream in(item);
        in >> seen.Kind >> seen.X >> seen.Z;
        return seen;
    }
    // The items the relay numbered (the level's loot points and what the server drops).
    static std::set<long long> RelayLoot(const std::map<long long, std::string>& loot) {
        std::set<long long> ids;
        for (const auto& [id, item] : loot)
            if (id >= 1'000'000'000) ids.insert(id);
        return ids;
    }

    // The games named see the match alike: one match, its units, zone, loot and winner.
    static void ExpectAlike(const std::map<int, Printed>& games, const std::vector<int>& which) {
        const Printed& first = games.at(which.front());
        EXPECT_NE(first.Get("match id"), "none");
        EXPECT_NE(first.Get("winner"), "none");
        EXPECT_NE(first.Get("zone"), "none");
        EXPECT_NE(first.Get("loot"), "0 items");
        for (int n : which) {
            const Printed& game = games.at(n);
            SCOPED_TRACE("p" + std::to_string(n) + " against p" + std::to_string(which.front()));
            EXPECT_EQ(game.Get("outcome"), "ended");
            for (const char* key : {"match id", "players", "winner", "winner id", "zone"})
                EXPECT_EQ(game.Get(key), first.Get(key)) << key;
            EXPECT_EQ(game.All("unit"), first.All("unit"));
            // The relay's loot is the same in every game, and any item two games both saw lies
            // alike in both. A unit's drop in the match's last moments may reach one game before
            // it sees the end and another after it. A vehicle settles under its owner's physics
            // and reaches the others through its stream: it lies alike to within a metre.
            const auto mine = LootById(game), theirs = LootById(first);
            for (const auto& [id, item] : mine) {
                if (!theirs.count(id)) continue;
                const LootSeen a = ParseLoot(item), b = ParseLoot(theirs.at(id));
                if (a.Kind == kVehicleKind && b.Kind == kVehicleKind) {
                    EXPECT_LE(std::hypot(a.X - b.X, a.Z - b.Z), 1.0) << "vehicle " << id << ": " << item << " against "
                                                                     << theirs.at(id);
                } else {
                    EXPECT_EQ(item, theirs.at(id)) << "loot " << id;
                }
            }
            EXPECT_EQ(RelayLoot(mine), RelayLoot(theirs));
        }
    }

    fs::path _dir;
    std::unique_ptr<ServerProcess> _server;
    std::map<int, std::unique_ptr<testsupport::ChildProcess>> _games;
};

TEST_F(OnlineMatchOnLoopback, EveryGameSeesOneMatchAlikeToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(StartServer({"--match-min", "4"}));
    for (int n = 1; n <= 4; ++n) StartGame(n);
    const std::map<int, Printed> games = Finish();
    for (const auto& [n, game] : games) ExpectClean(game, n);
    if (HasFatalFailure()) return;
    ExpectAlike(games, {1, 2, 3, 4});
    // Peer ids 1 to 4, and the first of them owns the match throughout.
    std::set<std::string> peers;
    for (const auto& [n, game] : games) {
        peers.insert(game.Get("peer"));
        EXPECT_EQ(game.Get("owner at start"), game.Get("peer") == "1" ? "yes" : "no") << "p" << n;
        EXPECT_EQ(game.Get("owner at end"), game.Get("owner at start")) << "p" << n;
    }
    EXPECT_EQ(peers, (std::set<std::string>{"1", "2", "3", "4"}));
}

TEST_F(OnlineMatchOnLoopback, TheOwnerLeavesAndTheOthersPlayOnWithTheBotsHandedOver) {
    ASSERT_NO_FATAL_FAILURE(StartServer({"--match-min", "4"}));
    // The first to search is peer 1, the match owner; it leaves 20 s into the match.
    StartGame(1, {"--leave-after", "20"});
    ASSERT_TRUE(Searched(1, Clock::now() + std::chrono::seconds(60))) << "p1 did not reach the match search";
    for (int n = 2; n <= 4; ++n) StartGame(n);
    const std::map<int, Printed> games = Finish();
    for (const auto& [n, game] : games) ExpectClean(game, n);
    if (HasFatalFailure()) return;

    const Printed& leaver = games.at(1);
    EXPECT_EQ(leaver.Get("outcome"), "left the match");
    EXPECT_EQ(leaver.Get("peer"), "1");
    EXPECT_EQ(leaver.Get("owner at start"), "yes");
    // The bots stop nowhere: the three play the match to one winner, the same for all, and it
    // is not the leaver's unit, which every other game killed when it left.
    ExpectAlike(games, {2, 3, 4});
    EXPECT_EQ(leaver.Get("match id"), games.at(2).Get("match id"));
    EXPECT_NE(games.at(2).Get("winner"), "p1");
    // The match passes to the next peer.
    for (int n = 2; n <= 4; ++n) {
        const Printed& game = games.at(n);
        EXPECT_EQ(game.Get("owner at start"), "no") << "p" << n;
        EXPECT_EQ(game.Get("owner at end"), game.Get("peer") == "2" ? "yes" : "no") << "p" << n;
    }
}

// A search nobody joins: the menu would play offline; the run says so and plays nothing.
TEST_F(OnlineMatchOnLoopback, ASearchWithoutCompanyIsNotPlayedOffline) {
    ASSERT_NO_FATAL_FAILURE(StartServer({"--match-min", "2", "--match-wait", "1"}));
    StartGame(1);
    const Printed game = Finish().at(1);
    SCOPED_TRACE(game.Text);
    ASSERT_TRUE(game.Code);
    EXPECT_EQ(*game.Code, 3);
    EXPECT_EQ(game.Get("outcome"), "no match found: fell back offline (not played)");
    EXPECT_EQ(game.Get("units filed"), "0");
}

}  // namespace
