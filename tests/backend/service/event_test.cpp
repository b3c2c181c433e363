/*
 * Drives the game service's client events through in-process connections and checks the answers,
 * the pushed messages and the stored state read back by later events. Every test starts from a
 * fresh fixture with one service, a manual clock and two signed-in players, and adds further
 * connections where it needs an untouched account. Time moves only when a test advances the clock,
 * and a search that finds nobody ends at the service update that follows. Refusal tests look past
 * the error itself and usually read the state again, to show that a refused request left nothing
 * behind.
 */
#include <functional>

#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

// Two signed-in players; alice also holds the ticket of an offline match, as after a search
// that found nobody.
class ServiceEvents : public ::testing::Test {
protected:
    // Runs before each test. The tag is fetched through an event because the FriendAddByName cases
    // need it together with the name. A failed assertion here makes the framework skip the test
    // body, so no test runs on a half-built fixture.
    void SetUp() override {
        aliceId = alice.Register("alice", "pw-a")["userId"];
        bobId = bob.Register("bob", "pw-b")["userId"];
        bobTag = bob.Event("AccountInfoGetRequest")["scriptData"]["accountInfo"]["tag"];
        alice.Matchmaking("QuorvexClassic");
        // The search ends only when both steps happen in this order: the clock passes the waiting
        // time, then Update looks at it. The push checked next proves that it ended without an
        // opponent, which is what leaves alice a match to report.
        clock.Now += 10'000;
        service.Update();
        ASSERT_EQ(alice.PushesOfType("matchNotFound").size(), 1u);
    }

    json Info(RawConnection& who, const std::string& id) {
        return who.Event("AccountInfoGetRequest", {{"gameSparksId", id}})["scriptData"]["accountInfo"];
    }
    json Friends(RawConnection& who) {
        return who.Event("FriendsInfoGetRequest", {{"gameSparksId", ""}})["scriptData"]["friendsInfo"];
    }
    // Takes the base by value, so the caller's object stays as it was. Keys in extra replace those
    // of the same name: With(Result(1, 1, false), {{"isWinner", 2}}) keeps kills and place and
    // turns the flag from 0 into 2.
    static json With(json base, const json& extra) {
        base.update(extra);
        return base;
    }
    // Builds the attributes of a match report. The place travels as usersLeft, the winner flag as
    // the number 1 or 0, and one pickUps value fills all three pick-up counters, so an
    // out-of-range value breaks all three at once.
    static json Result(int kills, int place, bool winner, int pickUps = 0) {
        return {{"kills", kills},         {"usersLeft", place},        {"lootPickUps", pickUps},
                {"gunsPickUps", pickUps}, {"vehiclePickUps", pickUps}, {"isWinner", winner ? 1 : 0}};
    }

    // Declaration order matters: the service is built with the clock's address and the connections
    // are built on the service. Members are destroyed in reverse, so the connections go first and
    // the clock last.
    ManualClock clock;
    GameService service{TestSettings(&clock)};
    RawConnection alice{service};
    RawConnection bob{service};
    std::string aliceId;
    std::string bobId;
    int bobTag = 0;
};

// Checks field types, not values. The function returns void because ASSERT_TRUE leaves it by a
// plain return; that ends this helper only, and the calling test goes on with the failure
// recorded.
void ExpectAccountInfo(const json& info) {
    ASSERT_TRUE(info.is_object()) << info.dump();
    for (const char* key : {"gameSparksId", "googleId", "googleAvatarUrl", "displayName"}) {
        EXPECT_TRUE(info[key].is_string()) << key;
    }
    // is_number_integer rejects fractions, booleans and numbers sent as text, so a tag of "1234"
    // or 1234.0 would fail here.
    for (const char* key : {"tag", "currency1", "currency2", "currentSkinIndex"}) {
        EXPECT_TRUE(info[key].is_number_integer()) << key;
    }
    // A real JSON boolean is expected here, unlike the 0 or 1 numbers that flags such as isWinner
    // use in requests.
    EXPECT_TRUE(info["isOnline"].is_boolean());
}

// Shared by the statistics query and the answer to a match report, so both must carry the same
// nine integer counters.
void ExpectStatistics(const json& stats) {
    ASSERT_TRUE(stats.is_object()) << stats.dump();
    for (const char* key : {"experience", "kills", "doubleKills", "tripleKills", "wins", "battles", "lootPickUps",
                            "gunsPickUps", "vehiclePickUps"}) {
        EXPECT_TRUE(stats[key].is_number_integer()) << key;
    }
}

// One valid request per event key, each expected to come back as an error-free answer with an
// object in scriptData. An empty check means that this common shape is all the row demands.
TEST_F(ServiceEvents, EveryEventKeyIsAnsweredWithWhatTheClientReads) {
    struct Row {
        std::string eventKey;
        // A function rather than a ready value, so the attributes are built when the row is sent.
        std::function<json()> attributes;
        std::function<void(const json& scriptData)> check;
    };
    // The rows run in order in one session and later ones see what earlier ones changed.
    // MatchPostDataRequest uses up the ticket from SetUp, so a second such row would be refused.
    // FriendAdd repeats the request FriendAddByName has just made and must still succeed, as must
    // RemoveFromBlackList for a player who was never blocked.
    const Row rows[] = {
        {"ServerTimeRequest",
         [] {
             return json{{"client_time", "1700000000123,25"}};
         },
         [&](const json& data) {
             // Exact equality works because the manual clock stands still between the request and
             // this check.
             EXPECT_EQ(data["server_time"], clock.Now);
             EXPECT_EQ(data["client_time"], "1700000000123,25");
         }},
        {"ApplicationVersionRequest", [] { return json::object(); },
         [](const json& data) {
             EXPECT_EQ(data["version"], json::array({"0.9", "1.2"}));
         }},
        {"UniqueConnectionRequest", [] { return json::object(); }, [](const json&) {}},
        {"AccountInfoGetRequest",
         [] {
             return json{{"gameSparksId", ""}};
         },
         [&](const json& data) {
             ExpectAccountInfo(data["accountInfo"]);
             EXPECT_EQ(data["accountInfo"]["gameSparksId"], aliceId);
             EXPECT_EQ(data["accountInfo"]["isOnline"], true);
             EXPECT_GE(data["accountInfo"]["tag"], 1000);
             EXPECT_LE(data["accountInfo"]["tag"], 9999);
         }},
        {"AccountsInfoGetRequest",
         [&] {
             return json{{"gameSparksIds", {bobId, "no-such-player", aliceId}}};
         },
         [&](const json& data) {
             // Three ids go in and two records come out: the unknown id is dropped without an
             // error and the rest keep the order asked for, bob before alice. The assertion guards
             // the indexing below.
             ASSERT_EQ(data["accountsInfo"].size(), 2u);
             ExpectAccountInfo(data["accountsInfo"][0]["data"]);
             EXPECT_EQ(data["accountsInfo"][0]["data"]["gameSparksId"], bobId);
             EXPECT_EQ(data["accountsInfo"][1]["data"]["gameSparksId"], aliceId);
         }},
        {"StatisticsInfoGetRequest",
         [&] {
             return json{{"gameSparksId", bobId}};
         },
         [](const json& data) { ExpectStatistics(data["statisticsInfo"]); }},
        {"FriendsInfoGetRequest",
         [] {
             return json{{"gameSparksId", ""}};
         },
         [](const json& data) {
             for (const char* key : {"friends", "outRequest", "inRequest", "blackList"}) {
                 EXPECT_TRUE(data["friendsInfo"][key].is_array()) << key;
             }
         }},
        {"SkinSetRequest",
         [] {
             return json{{"skinId", 3}};
         },
         [](const json& data) { EXPECT_EQ(data["skinId"], 3); }},
        {"MatchPostDataRequest", [] { return Result(2, 3, false, 1); },
         [](const json& data) {
             ExpectStatistics(data["statistics"]);
             // Third place with 2 kills: 20 for the place plus 1 for each kill makes 22. It equals
             // the account's total because this is alice's first counted match.
             EXPECT_EQ(data["statistics"]["experience"], 22);
             EXPECT_EQ(data["statistics"]["battles"], 1);
         }},
        {"DisplayNameSetRequest",
         [] {
             return json{{"displayName", "Alice"}};
         },
         [](const json&) {}},
        {"FriendAddByName",
         [&] {
             return json{{"name", "bob"}, {"tag", bobTag}};
         },
         [](const json&) {}},
        {"FriendAdd",
         [&] {
             return json{{"friendGameSparksId", bobId}, {"isInRequest", 0}};
         },
         [](const json&) {}},
        {"FriendRemove",
         [&] {
             return json{{"friendGameSparksId", bobId}, {"isInRequest", 0}, {"blockUser", 0}};
         },
         [](const json&) {}},
        {"RemoveFromBlackList",
         [&] {
             return json{{"friendGameSparksId", bobId}};
         },
         [](const json&) {}},
        {"TeamMatch",
         [] {
             return json{{"partyMembers", json::array()},
                         {"matchShortCode", "QuorvexClassic"},
                         {"matchGroupCode", ""},
                         {"skill", 0}};
         },
         [](const json&) {}},
        {"SendDataToPlayer",
         [&] {
             return json{{"targetId", bobId}, {"extCode", "TeamCreateRequest"}, {"data", R"({"hello":1})"}};
         },
         [](const json&) {}},
    };
    for (const auto& row : rows) {
        // Adds the event key to failures raised inside the check functions, whose own line numbers
        // do not tell which row was running.
        SCOPED_TRACE(row.eventKey);
        auto answer = alice.Event(row.eventKey, row.attributes());
        EXPECT_EQ(answer["type"], "answer");
        EXPECT_FALSE(HasErrors(answer)) << answer.dump();
        // A fatal failure here ends the whole test, so the remaining rows are not tried; the
        // EXPECT lines above let the loop go on.
        ASSERT_TRUE(answer["scriptData"].is_object());
        row.check(answer["scriptData"]);
    }
}

// A request that names another player in gameSparksId must be refused, not carried out for either
// player. The third player sends such requests in bob's name, and bob's state is then read through
// bob's own connection.
TEST_F(ServiceEvents, WritesActOnTheSessionsPlayerOnly) {
    // Read before the forged requests, so the later comparison does not depend on which skin a new
    // account starts with.
    const int bobSkin = Info(bob, "")["currentSkinIndex"];
    struct Forgery {
        std::string eventKey;
        json attributes;
    };
    // Most rows are well formed apart from the id, so the id has to be the reason for refusal. The
    // row with the number 12 shows that an id of the wrong type is refused as well, not ignored.
    const Forgery forgeries[] = {
        {"SkinSetRequest", {{"gameSparksId", bobId}, {"skinId", 7}}},
        {"DisplayNameSetRequest", {{"gameSparksId", bobId}, {"displayName", "Mallory"}}},
        {"MatchPostDataRequest", With(Result(5, 1, true), {{"gameSparksId", bobId}})},
        {"FriendRemove",
         {{"gameSparksId", bobId}, {"friendGameSparksId", aliceId}, {"isInRequest", 0}, {"blockUser", 1}}},
        {"SendDataToPlayer", {{"gameSparksId", bobId}, {"targetId", aliceId}, {"extCode", "X"}, {"data", "{}"}}},
        {"SkinSetRequest", {{"gameSparksId", 12}, {"skinId", 7}}},
        {"OfflineMatchRequest", {{"gameSparksId", bobId}, {"matchShortCode", "QuorvexClassic"}}},
    };
    RawConnection mallory(service);
    mallory.Register("mallory", "pw-m");
    // Gives this player a finished search, so the forged match report cannot be turned down merely
    // for want of a match.
    mallory.Matchmaking("QuorvexClassic");
    clock.Now += 10'000;
    service.Update();
    for (const auto& forgery : forgeries) {
        auto answer = mallory.Event(forgery.eventKey, forgery.attributes);
        // Looks for the error under gameSparksId in particular; an error about some other
        // attribute would not show that the id was checked.
        EXPECT_TRUE(answer["errors"].contains("gameSparksId")) << forgery.eventKey << " " << answer.dump();
    }
    auto bobInfo = Info(bob, "");
    EXPECT_EQ(bobInfo["currentSkinIndex"], bobSkin);
    EXPECT_EQ(bobInfo["displayName"], "bob");
    // These reads pair with the forged rows: battles with the match report, the black list with
    // FriendRemove, and alice's missing messages with SendDataToPlayer.
    EXPECT_EQ(bob.Event("StatisticsInfoGetRequest")["scriptData"]["statisticsInfo"]["battles"], 0);
    EXPECT_TRUE(Friends(bob)["blackList"].empty());
    EXPECT_TRUE(alice.PushesOfType("scriptMessage").empty());
    // Shows that the forged OfflineMatchRequest gave bob no ticket. The report itself is in range,
    // so the missing match is the only thing left to refuse.
    EXPECT_EQ(bob.Event("MatchPostDataRequest", Result(0, 3, false))["errors"]["match"], "no match to report");
    // Naming oneself is allowed.
    EXPECT_FALSE(HasErrors(bob.Event("SkinSetRequest", {{"gameSparksId", bobId}, {"skinId", 2}})));
}

// The platform id is shown to its owner and blanked for others. The list query has to decide this
// per record, since one answer can mix the caller's record with another player's.
TEST_F(ServiceEvents, AnotherPlayersRecordCarriesNoPlatformId) {
    EXPECT_EQ(Info(alice, "")["googleId"], "alice");
    EXPECT_EQ(Info(alice, bobId)["googleId"], "");
    auto many = alice.Event("AccountsInfoGetRequest", {{"gameSparksIds", {bobId, ""}}})["scriptData"]["accountsInfo"];
    ASSERT_EQ(many.size(), 2u);
    EXPECT_EQ(many[0]["data"]["googleId"], "");
    EXPECT_EQ(many[1]["data"]["googleId"], "alice");
    // Searching the whole answer as text finds a leaked password, or a field named after it, at
    // any depth and under any key.
    auto text = alice.Event("AccountsInfoGetRequest", {{"gameSparksIds", {bobId}}}).dump();
    EXPECT_EQ(text.find("password"), std::string::npos);
    EXPECT_EQ(text.find("pw-b"), std::string::npos);
    EXPECT_EQ(alice.Event("FriendsInfoGetRequest", {{"gameSparksId", bobId}})["errors"]["gameSparksId"],
              "friend tables are private");
}

// Apart from the winner's row, the cases fit a base for the place plus 1 per kill: 20 at places 2
// and 4, 15 at 5 and 9, 10 at 10 and 19, 5 at 20 and 21. For example, place 10 with 4 kills gives
// 14. The places sit at the edges of these bands, so a shifted limit shows up.
TEST_F(ServiceEvents, ExperienceFollowsThePlace) {
    struct Case {
        int place;
        int kills;
        bool winner;
        int experience;
    };
    const Case cases[] = {{1, 7, true, 50},   {2, 3, false, 23}, {4, 0, false, 20},
                          {5, 2, false, 17},  {9, 1, false, 16}, {10, 4, false, 14},
                          {19, 0, false, 10}, {20, 2, false, 7}, {21, 0, false, 5}};
    int total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("place " + std::to_string(c.place));
        // A new account for each case keeps the totals apart: the experience in the answer is then
        // that of this one match. Accounts are named after the place, so two cases must not share
        // one.
        RawConnection player(service);
        player.Register("p" + std::to_string(c.place), "pw");
        player.Matchmaking("QuorvexClassic");
        clock.Now += 10'000;
        service.Update();
        auto answer = player.Event("MatchPostDataRequest", Result(c.kills, c.place, c.winner));
        ASSERT_FALSE(HasErrors(answer)) << answer.dump();
        EXPECT_EQ(answer["scriptData"]["statistics"]["experience"], c.experience);
        EXPECT_EQ(answer["scriptData"]["statistics"]["wins"], c.winner ? 1 : 0);
        total += c.experience;
    }
    EXPECT_GT(total, 0);
}

// Most numeric rows sit just past a limit, such as place 22 or 21 kills, while the accepted report
// further down uses the largest allowed values.
TEST_F(ServiceEvents, MatchResultsOutOfRangeAreRefused) {
    // The offline match holds the player and 20 bots: places 1..21, at most 20 kills.
    const std::pair<const char*, json> refused[] = {
        {"place 0", Result(0, 0, false)},
        {"place beyond the match", Result(0, 22, false)},
        {"more kills than others", Result(21, 2, false)},
        {"negative kills", Result(-1, 2, false)},
        {"winner not first", Result(3, 5, true)},
        {"too many pick-ups", Result(1, 3, false, 1001)},
        {"negative pick-ups", Result(1, 3, false, -1)},
        {"flag not 0 or 1", With(Result(1, 1, false), {{"isWinner", 2}})},
        {"kills as text", With(Result(1, 3, false), {{"kills", "3"}})},
        {"missing place",
         json{{"kills", 1}, {"lootPickUps", 0}, {"gunsPickUps", 0}, {"vehiclePickUps", 0}, {"isWinner", 0}}},
    };
    for (const auto& [what, attributes] : refused) {
        auto answer = alice.Event("MatchPostDataRequest", attributes);
        EXPECT_TRUE(HasErrors(answer)) << what;
        // A refused report still carries the statistics, and battles staying at 0 shows that
        // nothing was counted before the refusal.
        EXPECT_EQ(answer["scriptData"]["statistics"]["battles"], 0) << what;
    }
    // The ticket survives refused reports; one result per match.
    auto accepted = alice.Event("MatchPostDataRequest", Result(20, 21, false));
    ASSERT_FALSE(HasErrors(accepted)) << accepted.dump();
    // Twenty kills in last place is accepted, so each field is held to its own range and not
    // weighed against the other, except that a winner must be first.
    EXPECT_EQ(accepted["scriptData"]["statistics"]["kills"], 20);
    auto twice = alice.Event("MatchPostDataRequest", Result(1, 2, false));
    EXPECT_TRUE(HasErrors(twice));
    // The second report is refused, yet its answer shows the one battle already counted.
    EXPECT_EQ(twice["scriptData"]["statistics"]["battles"], 1);
    // No search, no match to report.
    EXPECT_EQ(bob.Event("MatchPostDataRequest", Result(0, 3, false))["errors"]["match"], "no match to report");
}

// OfflineMatchRequest grants a ticket without a search. The test follows it through refusal, a
// double start and a start during a running search, and uses a match report each time to find out
// whether a ticket exists.
TEST_F(ServiceEvents, AMatchWithBotsStartedWithoutASearchIsCounted) {
    const json classic = {{"matchShortCode", "QuorvexClassic"}};
    // A report that is within range, so a refusal can only mean that there is no match to report.
    // A successful call uses the ticket up, which makes the order of the calls below matter.
    auto post = [&](RawConnection& who) { return who.Event("MatchPostDataRequest", Result(2, 4, false)); };

    // Signed out: refused, and nothing waits for the account signed in afterwards.
    RawConnection guest(service);
    EXPECT_EQ(guest.Event("OfflineMatchRequest", classic)["errors"]["session"], "not signed in");
    guest.Register("guest", "pw-g");
    EXPECT_EQ(post(guest)["errors"]["match"], "no match to report");

    const std::pair<const char*, json> refused[] = {
        {"missing", json::object()},
        {"unknown match", {{"matchShortCode", "NoSuchMatch"}}},
        {"not text", {{"matchShortCode", 3}}},
    };
    for (const auto& [what, attributes] : refused) {
        EXPECT_TRUE(bob.Event("OfflineMatchRequest", attributes)["errors"].contains("matchShortCode")) << what;
    }
    // None of the three refused starts may leave a ticket behind.
    EXPECT_EQ(post(bob)["errors"]["match"], "no match to report");

    // Started twice before the match: still one result to report.
    ASSERT_FALSE(HasErrors(bob.Event("OfflineMatchRequest", classic)));
    ASSERT_FALSE(HasErrors(bob.Event("OfflineMatchRequest", classic)));
    auto counted = post(bob);
    ASSERT_FALSE(HasErrors(counted)) << counted.dump();
    EXPECT_EQ(counted["scriptData"]["statistics"]["battles"], 1);
    EXPECT_EQ(counted["scriptData"]["statistics"]["kills"], 2);
    // Two starts but one counted report: the second start did not add another ticket.
    EXPECT_EQ(post(bob)["errors"]["match"], "no match to report");

    // A running search stops: it finds nothing later, and the match started is the one counted.
    bob.Matchmaking("QuorvexClassic");
    ASSERT_FALSE(HasErrors(bob.Event("OfflineMatchRequest", classic)));
    // The same advance that ends a search in SetUp. Had the search survived, this update would
    // push matchNotFound to bob.
    clock.Now += 10'000;
    service.Update();
    EXPECT_TRUE(bob.PushesOfType("matchNotFound").empty());
    // The total is 2 because bob already reported one match above.
    EXPECT_EQ(post(bob)["scriptData"]["statistics"]["battles"], 2);
}

// Follows one pair of players through the whole friendship cycle. Each step relies on the tables
// left by the one before, so steps cannot be reordered or dropped alone. Changes are checked from
// both sides, since one player's action has to update both tables.
TEST_F(ServiceEvents, FriendRequestsAcceptanceRemovalAndBlocking) {
    // Returns the newest script message, or a null value if none came. Indexing that null yields
    // further nulls, so a missing push shows as a failed comparison instead of a read from an
    // empty list.
    auto lastTable = [](RawConnection& who) {
        auto pushes = who.PushesOfType("scriptMessage");
        return pushes.empty() ? json() : pushes.back();
    };
    ASSERT_FALSE(HasErrors(alice.Event("FriendAddByName", {{"name", "bob"}, {"tag", bobTag}})));
    EXPECT_EQ(Friends(alice)["outRequest"], json::array({bobId}));
    EXPECT_EQ(Friends(bob)["inRequest"], json::array({aliceId}));
    // Both hear of the change, stamped as the service's own.
    auto pushed = lastTable(bob);
    EXPECT_EQ(pushed["extCode"], "FriendTableUpdate");
    EXPECT_EQ(pushed["senderId"], "");
    EXPECT_EQ(pushed["data"]["inRequest"], json::array({aliceId}));
    EXPECT_EQ(lastTable(alice)["data"]["outRequest"], json::array({bobId}));

    EXPECT_TRUE(HasErrors(bob.Event("FriendAdd", {{"friendGameSparksId", "nobody"}, {"isInRequest", 1}})));
    // With isInRequest 1 the call accepts a request already received; with 0 it sends a new one.
    // Accepting makes both players friends and clears bob's incoming entry.
    ASSERT_FALSE(HasErrors(bob.Event("FriendAdd", {{"friendGameSparksId", aliceId}, {"isInRequest", 1}})));
    EXPECT_EQ(Friends(alice)["friends"], json::array({bobId}));
    EXPECT_EQ(Friends(bob)["friends"], json::array({aliceId}));
    EXPECT_TRUE(Friends(bob)["inRequest"].empty());
    EXPECT_EQ(
        alice.Event("FriendAdd", {{"friendGameSparksId", bobId}, {"isInRequest", 0}})["errors"]["friendGameSparksId"],
        "already friends");

    ASSERT_FALSE(
        HasErrors(alice.Event("FriendRemove", {{"friendGameSparksId", bobId}, {"isInRequest", 0}, {"blockUser", 0}})));
    // Alice removed bob, and bob's own table must lose the entry too.
    EXPECT_TRUE(Friends(bob)["friends"].empty());

    // Bob declines a new request and blocks alice.
    alice.Event("FriendAdd", {{"friendGameSparksId", bobId}, {"isInRequest", 0}});
    // One call does two things: isInRequest 1 declines the incoming request, which also clears
    // alice's outgoing one, and blockUser 1 puts alice on bob's black list.
    ASSERT_FALSE(
        HasErrors(bob.Event("FriendRemove", {{"friendGameSparksId", aliceId}, {"isInRequest", 1}, {"blockUser", 1}})));
    EXPECT_EQ(Friends(bob)["blackList"], json::array({aliceId}));
    EXPECT_TRUE(Friends(alice)["outRequest"].empty());
    auto blocked = alice.Event("FriendAdd", {{"friendGameSparksId", bobId}, {"isInRequest", 0}});
    // The error key itself is checked, not just that an error exists. The block also has to cover
    // adding by name and sending data, as the next two checks show.
    ASSERT_TRUE(blocked["errors"]["UserIsBlockedException"].is_string()) << blocked.dump();
    EXPECT_TRUE(HasErrors(alice.Event("FriendAddByName", {{"name", "bob"}, {"tag", bobTag}})));
    EXPECT_TRUE(HasErrors(alice.Event("SendDataToPlayer", {{"targetId", bobId}, {"extCode", "X"}, {"data", "{}"}})));

    ASSERT_FALSE(HasErrors(bob.Event("RemoveFromBlackList", {{"friendGameSparksId", aliceId}})));
    EXPECT_TRUE(Friends(bob)["blackList"].empty());
    // Lifting the block restores the right to ask, but not the old friendship: alice has to send a
    // new request.
    EXPECT_FALSE(HasErrors(alice.Event("FriendAdd", {{"friendGameSparksId", bobId}, {"isInRequest", 0}})));

    // Picks a tag that is surely not bob's yet stays within 1000 to 9999: 4321 becomes 4322, and
    // 9999 wraps to 1000. The name is right, so the tag alone makes the lookup fail.
    EXPECT_EQ(alice.Event("FriendAddByName",
                          {{"name", "bob"}, {"tag", bobTag == 9999 ? 1000 : bobTag + 1}})["errors"]["name"],
              "no player with this name and tag");
    EXPECT_TRUE(HasErrors(alice.Event("FriendAdd", {{"friendGameSparksId", aliceId}, {"isInRequest", 0}})));
}

// Data sent to another player goes in as JSON text and arrives parsed, with the sender's id and
// name added outside the payload. Receivers can therefore tell the session that sent it from
// whatever the payload claims.
TEST_F(ServiceEvents, PlayerDataArrivesWithTheRealSender) {
    // The payload claims another sender; the stamp says who sent it.
    const std::string invite = R"({"Sender":{"gameSparksId":"someone-else"},"Target":{"gameSparksId":")" + bobId +
                               R"("},"PacketDeadTime":"2024-01-01T00:00:10"})";
    ASSERT_FALSE(HasErrors(
        alice.Event("SendDataToPlayer", {{"targetId", bobId}, {"extCode", "TeamCreateRequest"}, {"data", invite}})));
    // The same with the ext code as the event key.
    ASSERT_FALSE(HasErrors(alice.Event("TeamCreateResponse", {{"targetId", bobId}, {"data", R"({"ok":true})"}})));

    auto messages = bob.PushesOfType("scriptMessage");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["extCode"], "TeamCreateRequest");
    EXPECT_EQ(messages[0]["senderId"], aliceId);
    EXPECT_EQ(messages[0]["senderDisplayName"], "alice");
    // The claimed sender inside the payload is passed on unchanged; only the outer senderId is set
    // by the service.
    EXPECT_EQ(messages[0]["data"]["Sender"]["gameSparksId"], "someone-else");
    EXPECT_EQ(messages[1]["extCode"], "TeamCreateResponse");
    EXPECT_EQ(messages[1]["senderId"], aliceId);
    EXPECT_EQ(messages[1]["data"]["ok"], true);
    // The sender gets no copy of the messages.
    EXPECT_TRUE(alice.PushesOfType("scriptMessage").empty());

    struct Refusal {
        const char* what;
        json attributes;
        const char* errorKey;
    };
    // Each row has one fault and names the attribute that must be blamed. FriendTableUpdate is the
    // code of the service's own pushes, so players may not send it. The nested case is 40 balanced
    // brackets and the large one a quoted string of 17,408 letters; both are valid JSON, so only
    // depth and size can be the reason.
    const Refusal refusals[] = {
        {"data not JSON", {{"targetId", bobId}, {"extCode", "X"}, {"data", "{oops"}}, "data"},
        {"reserved code", {{"targetId", bobId}, {"extCode", "FriendTableUpdate"}, {"data", "{}"}}, "extCode"},
        {"unknown target", {{"targetId", "ghost"}, {"extCode", "X"}, {"data", "{}"}}, "targetId"},
        {"data too nested",
         {{"targetId", bobId}, {"extCode", "X"}, {"data", std::string(40, '[') + std::string(40, ']')}},
         "data"},
        {"data too large",
         {{"targetId", bobId}, {"extCode", "X"}, {"data", "\"" + std::string(17 * 1024, 'a') + "\""}},
         "data"},
    };
    for (const auto& refusal : refusals) {
        auto answer = alice.Event("SendDataToPlayer", refusal.attributes);
        EXPECT_TRUE(answer["errors"].contains(refusal.errorKey)) << refusal.what << " " << answer.dump();
    }
    // Closed last, because the refusals above need bob online. An offline player is reported under
    // targetId like an unknown one, so the text is compared here.
    bob.Close();
    EXPECT_EQ(
        alice.Event("SendDataToPlayer", {{"targetId", bobId}, {"extCode", "X"}, {"data", "{}"}})["errors"]["targetId"],
        "player is offline");
}

// Covers wrong types, values out of range, missing attributes, unknown players and matches, and an
// unknown event key. Each must be answered with an error, and the loop uses EXPECT so that one
// failure does not hide the rest.
TEST_F(ServiceEvents, BadAttributesAreAnsweredWithErrors) {
    // The value 4294967296 is 2 to the power of 32: cut down to 32 bits it would become 0 and look
    // like an ordinary skin, so the range must be checked before narrowing. The list of 101 ids is
    // refused for its length, since unknown ids alone are simply dropped.
    const std::pair<std::string, json> cases[] = {
        {"SkinSetRequest", {{"skinId", "3"}}},
        {"SkinSetRequest", {{"skinId", 16}}},
        {"SkinSetRequest", {{"skinId", -1}}},
        {"SkinSetRequest", {{"skinId", 4294967296LL}}},
        {"SkinSetRequest", json::object()},
        {"DisplayNameSetRequest", {{"displayName", "with#hash"}}},
        {"DisplayNameSetRequest", {{"displayName", ""}}},
        {"AccountInfoGetRequest", {{"gameSparksId", 5}}},
        {"AccountInfoGetRequest", {{"gameSparksId", "ghost"}}},
        {"AccountsInfoGetRequest", {{"gameSparksIds", "not-a-list"}}},
        {"AccountsInfoGetRequest", {{"gameSparksIds", {1, 2}}}},
        {"AccountsInfoGetRequest", {{"gameSparksIds", std::vector<std::string>(101, "x")}}},
        {"FriendRemove", {{"friendGameSparksId", "x"}, {"isInRequest", 1}}},
        {"TeamMatch",
         {{"partyMembers", json::array()}, {"matchShortCode", "Elsewhere"}, {"matchGroupCode", ""}, {"skill", 0}}},
        {"TeamMatch",
         {{"partyMembers", {"stranger"}}, {"matchShortCode", "QuorvexClassic"}, {"matchGroupCode", ""}, {"skill", 0}}},
        {"ServerTimeRequest", {{"client_time", 17}}},
        {"NoSuchEvent", json::object()},
    };
    for (const auto& [eventKey, attributes] : cases) {
        auto answer = alice.Event(eventKey, attributes);
        EXPECT_TRUE(HasErrors(answer)) << eventKey << " " << attributes.dump();
    }
    // Read back after all the refusals: none of the bad skin or name requests may have changed the
    // account.
    EXPECT_EQ(Info(alice, "")["currentSkinIndex"], 0);
    EXPECT_EQ(Info(alice, "")["displayName"], "alice");
}

}  // namespace
}  // namespace backend::testing
