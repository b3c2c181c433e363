// The request wrappers: what each sends, how its answer is read, and the account records.
#include <stdexcept>

#include "online/GameSparksRequests.h"
#include "tests/online/OnlineFixture.h"

using namespace onlinetest;

namespace {

// Runs the wrappers on a hub whose service is a fake, so a test sees the outgoing JSON and decides
// the answer. A call leaves its request in fake->sent; the test matches it there, answers the
// newest one by hand, or sets fake->respond to answer requests as they come. What the answers
// brought is checked after one more frame. SetUp puts the fake in place before it makes the hub,
// and runs a frame before any request. The account cache outlives the hub, which the last test
// here relies on.
class RequestsTest : public OnlineTest {
protected:
    void SetUp() override {
        fake = UseFake();
        hub = MakeHub();
        Frames(1);
    }
    std::shared_ptr<FakeService> fake;
    // Not owned here: the hub lives on an engine object and ends when that object is destroyed.
    GameSparksManager* hub = nullptr;
};

TEST_F(RequestsTest, EveryWrapperSendsItsEventKeyAndTypedAttributes) {
    using F = GameSparksFriends;
    using P = GameSparksProfiles;
    using M = GameSparksMatchmaking;
    // One row per call form. The attributes are compared as a whole, so a missing, extra or
    // differently typed attribute fails the row.
    struct Case {
        std::function<void(GameSparksManager&)> call;
        const char* eventKey;
        // "a#b#0042" goes out as the name "a" and the number 42: the part between the two # signs
        // and the leading zeros are dropped. A bool goes out as 1 or 0, not as true or false.
        Json attributes;
    } cases[] = {
        {[](auto& h) { F::FriendAddByName(h, "abc#1234"); }, "FriendAddByName", {{"name", "abc"}, {"tag", 1234}}},
        {[](auto& h) { F::FriendAddByName(h, "a#b#0042"); }, "FriendAddByName", {{"name", "a"}, {"tag", 42}}},
        {[](auto& h) { F::FriendRemove(h, "f1", true, false, {}); },
         "FriendRemove",
         {{"friendGameSparksId", "f1"}, {"isInRequest", 1}, {"blockUser", 0}}},
        {[](auto& h) { F::FriendAdd(h, "f2", false, {}); },
         "FriendAdd",
         {{"friendGameSparksId", "f2"}, {"isInRequest", 0}}},
        {[](auto& h) { F::FriendsInfoGetRequest(h, "", {}); }, "FriendsInfoGetRequest", {{"gameSparksId", ""}}},
        {[](auto& h) { F::RemoveFromBlackList(h, "b1", {}); }, "RemoveFromBlackList", {{"friendGameSparksId", "b1"}}},
        {[](auto& h) {
             // With a party the member ids are sent; the overload without one, in the next row,
             // sends an empty array, so the key is present either way.
             M::TeamMatchFind(h, {"p1", "p2"}, "Short", "Group", 3, {});
         },
         "TeamMatch",
         {{"partyMembers", {"p1", "p2"}}, {"matchShortCode", "Short"}, {"matchGroupCode", "Group"}, {"skill", 3}}},
        {[](auto& h) { M::TeamMatchFind(h, "Short", "Group", 0, {}); },
         "TeamMatch",
         {{"partyMembers", Json::array()}, {"matchShortCode", "Short"}, {"matchGroupCode", "Group"}, {"skill", 0}}},
        {[](auto& h) { M::MatchPostDataRequest(h, 4, 2, 7, 3, 1, true, {}); },
         "MatchPostDataRequest",
         {{"kills", 4},
          {"usersLeft", 2},
          {"lootPickUps", 7},
          {"gunsPickUps", 3},
          {"vehiclePickUps", 1},
          {"isWinner", 1}}},
        {[](auto& h) { P::DisplayNameSetRequest(h, "Alice", {}); },
         "DisplayNameSetRequest",
         {{"displayName", "Alice"}}},
        {[](auto& h) { P::AccountInfoGetRequest(h, "a1", {}); }, "AccountInfoGetRequest", {{"gameSparksId", "a1"}}},
        {[](auto& h) {
             // Both ids travel in one request, under an event key that differs from the method's
             // name.
             P::LoadProfiles(h, {"a", "b"}, {});
         },
         "AccountsInfoGetRequest",
         {{"gameSparksIds", {"a", "b"}}}},
        {[](auto& h) { P::StatisticsInfoGetRequest(h, "", {}); }, "StatisticsInfoGetRequest", {{"gameSparksId", ""}}},
        {[](auto& h) { P::SkinSetRequest(h, 5, {}); }, "SkinSetRequest", {{"skinId", 5}}},
        {[](auto& h) {
             // The data goes out as compact JSON text inside the attributes, not as a nested
             // object.
             h.SendDataToPlayer("t1", "Code", Json{{"x", 1}});
         },
         "SendDataToPlayer",
         {{"targetId", "t1"}, {"extCode", "Code"}, {"data", "{\"x\":1}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventKey);
        // Emptied for each row, so that entry 0 below is this row's request.
        fake->sent.clear();
        c.call(*hub);
        // Exactly one request per call. It is an ASSERT because the lines below index entry 0.
        ASSERT_EQ(fake->sent.size(), 1u);
        EXPECT_EQ(fake->sent[0]["type"], "event");
        EXPECT_EQ(fake->sent[0]["eventKey"], c.eventKey);
        EXPECT_EQ(fake->sent[0]["attributes"], c.attributes);
    }
}

TEST_F(RequestsTest, FriendNamesWithoutANameOrAFourDigitTagSendNothing) {
    // "ab#-123" and "ab# 123" have four characters after the # and would pass a plain number
    // parser, so the check has to be on digits, not on length or on a successful parse.
    for (const char* input : {"abc#123", "abc#", "#1234", "abc#12x4", "abc", "ab#-123", "ab# 123"}) {
        SCOPED_TRACE(input);
        try {
            GameSparksFriends::FriendAddByName(*hub, input);
            // Reached when nothing was thrown. The failure is recorded and the loop goes on to the
            // next input.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Wow, wow, wow, add more check");
        }
    }
    EXPECT_TRUE(fake->sent.empty());
}

// Each request is answered right after it is made, through sent.back(), so the order of call and
// answer pairs matters. One frame at the end covers them all.
TEST_F(RequestsTest, AnswersAreReadIntoRecordsAndCallbacksRunAfterErrors) {
    AccountInfo a;
    a.GameSparksId = "a";
    a.DisplayName = "Ann";
    a.Tag = 1234;
    a.IsOnline = true;
    a.CurrentSkinIndex = 2;
    AccountInfo b;
    b.GameSparksId = "b";
    std::vector<AccountInfo> profiles;
    GameSparksProfiles::LoadProfiles(*hub, {"a", "b"}, [&](const std::vector<AccountInfo>& got) { profiles = got; });
    // Each account comes wrapped in an object under "data", which the reader has to unwrap. The
    // records must come out in the order of the answer.
    fake->Answer(fake->sent.back(), {{"accountsInfo", Json::array({{{"data", a}}, {{"data", b}}})}});

    std::optional<StatisticsInfo> stats;
    GameSparksProfiles::StatisticsInfoGetRequest(*hub, "", [&](const std::optional<StatisticsInfo>& s) { stats = s; });
    // Just two keys are present, so the reader must accept a partial record. The key "tripleKills"
    // fills the field TrippleKills.
    fake->Answer(fake->sent.back(), {{"statisticsInfo", {{"tripleKills", 3}, {"kills", 9}}}});

    // Starts with a value, so that finding it empty at the end proves the callback ran and got no
    // account.
    std::optional<AccountInfo> missing = AccountInfo{};
    GameSparksProfiles::AccountInfoGetRequest(*hub, "", [&](const std::optional<AccountInfo>& got) { missing = got; });
    fake->Answer(fake->sent.back(), Json::object(), {{"gameSparksId", "unknown player"}});

    std::optional<std::pair<int, bool>> skin;
    // Asks for skin 99; after the error the callback gets id 0 and the failed flag, not the id
    // that was asked for.
    GameSparksProfiles::SkinSetRequest(*hub, 99, [&](int id, bool failed) { skin = {id, failed}; });
    fake->Answer(fake->sent.back(), Json::object(), {{"skinId", "no such skin"}});

    std::vector<std::string> friendAdd;
    // With the flag false, the blocked error first runs the second callback with the error's text
    // and then onGet.
    GameSparksFriends::FriendAdd(
        *hub, "x", false, [&](const backend::Answer&) { friendAdd.push_back("onGet"); },
        [&](const std::string& text) { friendAdd.push_back("blocked:" + text); });
    fake->Answer(fake->sent.back(), Json::object(), {{"UserIsBlockedException", "blocked you"}});
    // The same error with the flag true runs onGet alone, hence three entries in the list and not
    // four.
    GameSparksFriends::FriendAdd(
        *hub, "x", true, [&](const backend::Answer&) { friendAdd.push_back("onGet"); },
        [&](const std::string& text) { friendAdd.push_back("blocked:" + text); });
    fake->Answer(fake->sent.back(), Json::object(), {{"UserIsBlockedException", "blocked you"}});

    // Holds one record beforehand, so an empty list afterwards shows that the callback did run.
    std::vector<AccountInfo> none{AccountInfo{}};
    const std::size_t before = fake->sent.size();
    // An empty id list is answered inside the call itself: the result is checked before the next
    // frame, and no request goes out.
    GameSparksProfiles::LoadProfiles(*hub, {}, [&](const std::vector<AccountInfo>& got) { none = got; });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(fake->sent.size(), before);

    Frames(1);
    EXPECT_EQ(profiles, (std::vector<AccountInfo>{a, b}));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->TrippleKills, 3);
    EXPECT_EQ(stats->Kills, 9);
    EXPECT_EQ(missing, std::nullopt);
    EXPECT_EQ(skin, (std::pair<int, bool>{0, true}));
    EXPECT_EQ(friendAdd, (std::vector<std::string>{"blocked:blocked you", "onGet", "onGet"}));
}

TEST_F(RequestsTest, OwnFriendTableAskedByIdAlsoReachesTheEventHub) {
    // Answers by itself: a register request gets the identity "me", anything else gets the same
    // friend table.
    fake->respond = [](const Json& request) -> std::optional<Json> {
        if (request.value("type", "") == "register")
            return Json{{"userId", "me"}, {"displayName", "Me"}, {"newPlayer", true}, {"scriptData", Json::object()}};
        return Json{{"scriptData", {{"friendsInfo", {{"friends", {"f1"}}, {"inRequest", {"r1"}}}}}}};
    };
    hub->LoginUser("me", "pw", {}, {});
    Frames(1);
    ASSERT_EQ(hub->GameSparksId(), "me");
    int events = 0;
    // Subscribed after the login, so that tables the login may bring are not counted.
    Events().OnGetFriendsTableUpdate.Subscribe([&](const FriendsInfo& table) {
        ++events;
        EXPECT_EQ(table.Friends, std::vector<std::string>{"f1"});
    });
    std::vector<std::optional<FriendsInfo>> got;
    for (const char* id : {"me", "", "someone"})
        GameSparksFriends::FriendsInfoGetRequest(*hub, id,
                                                 [&](const std::optional<FriendsInfo>& t) { got.push_back(t); });
    Frames(1);
    // Three tables came back but the event was raised once: the same table asked for by an empty
    // id or for somebody else must not add to it.
    EXPECT_EQ(events, 1);
    ASSERT_EQ(got.size(), 3u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->InRequest, std::vector<std::string>{"r1"});
}

TEST(AccountRecords, RecordsKeepTheirKeysBothWays) {
    // Filled by position, so the order of the fields in the record matters here: 42 is the tag, 10
    // and 20 the currencies, 3 the skin.
    AccountInfo account{"gs", "g", "http://a/img.png", "Ann", 42, true, 10, 20, 3};
    const Json j = account;
    EXPECT_EQ(j, (Json{{"gameSparksId", "gs"},
                       {"googleId", "g"},
                       {"googleAvatarUrl", "http://a/img.png"},
                       {"displayName", "Ann"},
                       {"tag", 42},
                       {"isOnline", true},
                       {"currency1", 10},
                       {"currency2", 20},
                       {"currentSkinIndex", 3}}));
    EXPECT_EQ(j.get<AccountInfo>(), account);
    // Nine different values, so two mixed-up fields show. The round trip alone would miss a swap
    // made in both directions, so two keys are checked by name: the fourth value is 4, the eighth
    // 8.
    StatisticsInfo stats{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Json s = stats;
    EXPECT_EQ(s["tripleKills"], 4);
    EXPECT_EQ(s["gunsPickUps"], 8);
    EXPECT_EQ(s.get<StatisticsInfo>(), stats);
    FriendsInfo friends{{"a"}, {"b"}, {"c"}, {"d"}};
    const Json f = friends;
    EXPECT_EQ(f, (Json{{"friends", {"a"}}, {"outRequest", {"b"}}, {"inRequest", {"c"}}, {"blackList", {"d"}}}));
}

TEST_F(RequestsTest, AccountCacheRaisesItsEventForEveryChangeAlsoWhenCleared) {
    std::vector<bool> seen;
    auto data = hub->FullAccountData;
    data->OnDataUpdated.Subscribe([&](FullAccountData& d) {
        EXPECT_EQ(&d, data.get());
        // Reads the cache from inside the event, so the new value must be stored before the event
        // is raised.
        seen.push_back(d.AccountInfo().has_value());
    });
    data->SetAccountInfo(AccountInfo{});
    data->SetAccountInfo(std::nullopt);
    data->ForceUpdate();
    // Set, cleared, then forced: the third event comes although nothing changed.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
    // Shared by every hub of the run.
    engine::Object::Destroy(&hub->gameObject());
    Frames(1);
    // Compares pointers: the new hub must hold the very same cache, not an equal copy.
    EXPECT_EQ(MakeHub()->FullAccountData, data);
}

}  // namespace
