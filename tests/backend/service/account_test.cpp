/*
 * Checks how the service registers accounts, signs them in, stores them and ends their sessions,
 * by sending it protocol requests and reading the answers. Most tests share a fixture with a
 * hand-moved clock and an in-memory database, so they start with no accounts. The storage tests
 * write to a temporary folder instead, and those that look at the data afterwards first let the
 * service go out of scope. Refusals are checked from both sides: the answer has errors, and a
 * later request shows that nothing was created or signed in.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "backend/service/AccountStore.h"
#include "backend/service/Crypto.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

// The clock is declared before the service because members are destroyed in reverse order, and the
// service's settings hold a function that reads the clock.
class ServiceAccounts : public ::testing::Test {
protected:
    ManualClock clock;
    GameService service{TestSettings(&clock)};
};

TEST_F(ServiceAccounts, RegistrationOfANewAndOfAnExistingUserName) {
    RawConnection first(service);
    auto created = first.Register("g123", "secret-1", "g123");
    EXPECT_FALSE(HasErrors(created)) << created.dump();
    EXPECT_EQ(created["type"], "answer");
    EXPECT_EQ(created["displayName"], "g123");
    EXPECT_EQ(created["newPlayer"], true);
    ASSERT_TRUE(created["userId"].is_string());
    EXPECT_FALSE(created["userId"].get<std::string>().empty());
    ASSERT_TRUE(created["sessionToken"].is_string());
    EXPECT_EQ(created["sessionToken"].get<std::string>().size(), 64u);

    // Comes from a new connection with a different password, so the refusal rests on the user name
    // alone and not on the first connection being signed in.
    RawConnection second(service);
    auto again = second.Register("g123", "another password", "g123");
    ASSERT_TRUE(HasErrors(again));
    EXPECT_EQ(again["errors"]["userName"], "taken");
    // The client falls back to authentication only when the flag is false or absent.
    EXPECT_EQ(again.value("newPlayer", false), false);
    EXPECT_FALSE(again.contains("sessionToken"));
    EXPECT_FALSE(again.contains("userId"));
}

// The refused cases differ from the good pair in one respect each: a wrong or empty password, a
// trailing space, a capital letter in the name, or a name nobody registered. Passwords are thus
// not trimmed and user names are case-sensitive.
TEST_F(ServiceAccounts, AuthenticationWithRightWrongAndUnknownCredentials) {
    RawConnection owner(service);
    const std::string id = owner.Register("alice", "right password")["userId"];

    struct Case {
        std::string userName;
        std::string password;
        bool accepted;
    };
    const Case cases[] = {
        {"alice", "right password", true},   {"alice", "wrong password", false}, {"alice", "", false},
        {"alice", "right password ", false}, {"Alice", "right password", false}, {"nobody", "right password", false},
    };
    for (const auto& c : cases) {
        // A fresh connection for each case, because one left signed in by the accepted case would
        // spoil the signed-out check of the next.
        RawConnection connection(service);
        auto answer = connection.Authenticate(c.userName, c.password);
        SCOPED_TRACE(c.userName + " / " + c.password);
        if (c.accepted) {
            EXPECT_FALSE(HasErrors(answer)) << answer.dump();
            EXPECT_EQ(answer["userId"], id);
            EXPECT_EQ(answer["displayName"], "alice");
            EXPECT_EQ(answer["sessionToken"].get<std::string>().size(), 64u);
            // The token alone does not prove a session; a request that needs one must succeed on
            // the same connection.
            EXPECT_FALSE(HasErrors(connection.Event("AccountInfoGetRequest", {{"gameSparksId", ""}})));
        } else {
            ASSERT_TRUE(HasErrors(answer));
            EXPECT_TRUE(answer["errors"].contains("credentials"));
            EXPECT_FALSE(answer.contains("sessionToken"));
            // Still signed out.
            EXPECT_EQ(connection.Event("AccountInfoGetRequest")["errors"]["session"], "not signed in");
        }
    }
}

// Looks for the plain password in the raw database file and then reads the hashes through
// AccountStore. Two accounts share one password, so equal hashes would reveal a missing salt.
TEST(ServiceStorage, OnlyASaltedHashOfThePasswordIsStored) {
    TempFolder folder;
    const auto path = (folder.Path() / "accounts.sqlite").string();
    const std::string password = "correct horse battery staple";
    std::string id;
    {
        // Kept in an inner scope so that both connections and then the service are gone before the
        // file is read and opened a second time.
        GameService service(TestSettings(nullptr, path));
        RawConnection a(service);
        id = a.Register("first", password)["userId"];
        RawConnection b(service);
        b.Register("second", password);
    }
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // Searches the whole file and not just one column, so a copy of the password left anywhere in
    // it would be found.
    EXPECT_EQ(bytes.find(password), std::string::npos);

    AccountStore store(path);
    auto first = store.FindByUserName("first");
    auto second = store.FindByUserName("second");
    ASSERT_TRUE(first && second);
    const auto firstHash = store.PasswordHash(first->Id).value_or("");
    const auto secondHash = store.PasswordHash(second->Id).value_or("");
    // A search backwards from position 0 can only match at the very start, so this tests for the
    // prefix that names the Argon2id scheme.
    EXPECT_EQ(firstHash.rfind("$argon2id$", 0), 0u) << firstHash;
    EXPECT_NE(firstHash, secondHash) << "the same password must hash differently (salt)";
    EXPECT_TRUE(VerifyPassword(firstHash, password));
    // One letter short of the real password, which shows that the whole of it counts.
    EXPECT_FALSE(VerifyPassword(firstHash, "correct horse battery stapl"));
}

// Starts a service on a new file, on an existing one with wider rights, and on both kinds again
// through a symbolic link. In each case the real file must end with owner read and write only,
// which is mode 0600.
TEST(ServiceStorage, TheDatabaseFileIsReadableByItsOwnerOnly) {
    TempFolder folder;
    const auto created = folder.Path() / "new.sqlite";
    const auto older = folder.Path() / "older.sqlite";
    { std::ofstream(older.string()) << ""; }
    // Set explicitly because the mode of a newly created file depends on the umask of whoever runs
    // the test. Without it the file might already be private and the case would prove nothing.
    std::filesystem::permissions(older, std::filesystem::perms(0644));
    // Follows symbolic links, so it gives the rights of the file a link leads to and never those
    // of the link. The mask keeps the permission bits and the set-id and sticky bits.
    const auto mode = [](const std::filesystem::path& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    // A path given as a symbolic link: what it points at is the file kept private, whether
    // SQLite creates it (a dangling, relative link) or it was there with wider rights.
    const auto dangling = folder.Path() / "dangling.sqlite";
    std::filesystem::create_directory(folder.Path() / "real");
    // A relative target is resolved from the folder that holds the link and not from the working
    // directory, so it means real/target.sqlite inside the temporary folder. Only the real folder
    // exists beforehand; the file does not.
    std::filesystem::create_symlink("real/target.sqlite", dangling);
    const auto toOlder = folder.Path() / "to-older.sqlite";
    const auto olderTarget = folder.Path() / "real" / "older-target.sqlite";
    { std::ofstream(olderTarget.string()) << ""; }
    std::filesystem::permissions(olderTarget, std::filesystem::perms(0644));
    std::filesystem::create_symlink(olderTarget, toOlder);
    // Pairs the path given to the service with the file whose rights are checked. They differ only
    // for the two links.
    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {created, created},
        {older, older},
        {dangling, folder.Path() / "real" / "target.sqlite"},
        {toOlder, olderTarget},
    };
    for (const auto& [path, file] : cases) {
        GameService service(TestSettings(nullptr, path.string()));
        // Registering makes the service write to the database, so the rights are checked on a file
        // in use. The temporary connection closes at the end of this statement.
        RawConnection(service).Register("owner", "pw-owner");
        EXPECT_EQ(mode(file), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write) << path;
    }
    // Guards against the link being replaced by a regular file, which the mode check would not
    // notice if that file were private too.
    EXPECT_TRUE(std::filesystem::is_symlink(dangling)) << "the link itself is left as it was";
}

TEST_F(ServiceAccounts, InvalidRegistrationsCreateNoAccount) {
    // Each request has one thing wrong, so a refusal points to one rule: an empty, missing or
    // non-string field, a forbidden character, a blank name, invalid UTF-8, or a text that is too
    // long. Apart from the empty, broken and numeric ones, the user names are u1 to u7, which the
    // second loop goes through.
    const json cases[] = {
        {{"type", "register"}, {"displayName", "x"}, {"userName", ""}, {"password", "p"}},
        {{"type", "register"}, {"displayName", "x"}, {"userName", "u1"}, {"password", ""}},
        {{"type", "register"}, {"displayName", "a#1234"}, {"userName", "u2"}, {"password", "p"}},
        {{"type", "register"}, {"displayName", "tab\tname"}, {"userName", "u3"}, {"password", "p"}},
        {{"type", "register"}, {"displayName", "   "}, {"userName", "u4"}, {"password", "p"}},
        {{"type", "register"}, {"displayName", std::string(33, 'n')}, {"userName", "u5"}, {"password", "p"}},
        {{"type", "register"},
         {"displayName", "x"},
         {"userName",
          "bad\xff"
          "utf8"},
         {"password", "p"}},
        {{"type", "register"}, {"displayName", "x"}, {"userName", 42}, {"password", "p"}},
        {{"type", "register"}, {"userName", "u6"}, {"password", "p"}},
        {{"type", "register"}, {"displayName", "x"}, {"userName", "u7"}, {"password", std::string(1025, 'p')}},
    };
    for (const auto& request : cases) {
        RawConnection connection(service);
        auto answer = connection.Request(request);
        // One of the requests holds a byte that is not UTF-8, and a plain dump would throw on it.
        // The replace handler writes a substitute character instead.
        EXPECT_TRUE(HasErrors(answer)) << request.dump(-1, ' ', false, json::error_handler_t::replace);
        EXPECT_FALSE(answer.contains("sessionToken"));
        // A new player refused: the client stops at the registration instead of authenticating.
        EXPECT_EQ(answer.value("newPlayer", false), true);
    }
    for (const char* userName : {"u1", "u2", "u3", "u4", "u5", "u6", "u7"}) {
        RawConnection connection(service);
        EXPECT_TRUE(HasErrors(connection.Authenticate(userName, "p"))) << userName;
        // The name is still free.
        EXPECT_FALSE(HasErrors(connection.Register(userName, "p", "fine"))) << userName;
    }
}

// Names that would show as nothing, reverse what follows them or spill over the lines around
// them are refused, at registration and when renamed; marks a name's letters carry are kept.
TEST_F(ServiceAccounts, InvisibleAndOverstackedDisplayNamesAreRefused) {
    std::string marks;
    for (int i = 0; i < 31; ++i) {
        marks += "\u0301";
    }
    const std::string refused[] = {
        "\u200b",                     // zero width space alone
        "\u200b\u200b\u200b",       // several
        "evil\u202egnp.exe",          // right-to-left override
        "\u2066name\u2069",          // isolate
        "na\u00adme",                 // soft hyphen
        "\ufeffname",                 // byte order mark
        "tag\U000E0041",              // tag character
        marks,                       // only combining marks
        "\u0301name",                 // a mark with nothing to carry it
        "Zalgo\u0301\u0302\u0303",  // three marks on one letter
    };
    const std::string accepted[] = {
        "Zoe",
        "Zo\u00eb",            // precomposed
        "Zoe\u0308",           // the same with its mark
        "Vie\u0302\u0301t",   // two marks on one letter
        "\u0928\u092e\u0938\u094d\u0924\u0947",  // a script's own vowel signs
        "\u05e9\u05dc\u05d5\u05dd",  // right-to-left letters
    };
    // Stays signed in throughout, so each name is tried both at registration and as a rename of an
    // existing account.
    RawConnection player(service);
    ASSERT_FALSE(HasErrors(player.Register("renamer", "pw-r", "Renamer")));
    // Shared by both loops to keep the user names distinct: the ten refused names use refused0 to
    // refused9, and the accepted ones go on from accepted10.
    int account = 0;
    for (const auto& name : refused) {
        RawConnection fresh(service);
        const auto answer = fresh.Register("refused" + std::to_string(account++), "pw", name);
        // Reads through defaults, so an answer without errors gives an empty text and a failed
        // expectation, where a plain lookup would throw.
        EXPECT_EQ(answer.value("errors", json::object()).value("displayName", ""), "invalid") << json(name).dump();
        EXPECT_FALSE(answer.contains("userId")) << json(name).dump();
        const auto renamed = player.Event("DisplayNameSetRequest", {{"displayName", name}});
        EXPECT_TRUE(HasErrors(renamed)) << json(name).dump();
    }
    for (const auto& name : accepted) {
        RawConnection fresh(service);
        const auto answer = fresh.Register("accepted" + std::to_string(account++), "pw", name);
        EXPECT_FALSE(HasErrors(answer)) << json(name).dump() << " " << answer.dump();
        // The name must come back byte for byte. The e with a separate mark is not turned into the
        // precomposed letter, although both look the same.
        EXPECT_EQ(answer.value("displayName", ""), name);
        // The fresh account has just taken this display name, so the rename also shows that two
        // accounts may bear the same one.
        EXPECT_FALSE(HasErrors(player.Event("DisplayNameSetRequest", {{"displayName", name}}))) << json(name).dump();
    }
}

// Registers names that would change a query if they were pasted into its text, then checks that
// they come back unchanged and that another account still works.
TEST_F(ServiceAccounts, SqlShapedNamesAreStoredAsPlainData) {
    const std::string nasty[] = {
        "Robert'); DROP TABLE accounts;--",
        "' OR '1'='1",
        "\"; DELETE FROM statistics; --",
        "x' UNION SELECT password_hash--",
    };
    RawConnection bystander(service);
    bystander.Register("bystander", "pw");

    for (const auto& name : nasty) {
        RawConnection connection(service);
        // The name serves as user name, display name and part of the password, so one registration
        // takes it through several stored values.
        auto answer = connection.Register(name, "pw-" + name, name);
        ASSERT_FALSE(HasErrors(answer)) << name << " " << answer.dump();
        EXPECT_EQ(answer["displayName"], name);
        auto info = connection.Event("AccountInfoGetRequest", {{"gameSparksId", ""}});
        EXPECT_EQ(info["scriptData"]["accountInfo"]["displayName"], name);
        EXPECT_EQ(info["scriptData"]["accountInfo"]["googleId"], name);
    }
    RawConnection attacker(service);
    // This user name really exists by now, registered in the loop above, so only the password is
    // wrong. The third attempt gives its right password and must succeed.
    EXPECT_TRUE(HasErrors(attacker.Authenticate("' OR '1'='1", "anything")));
    EXPECT_TRUE(HasErrors(attacker.Authenticate("bystander", "' OR '1'='1")));
    EXPECT_FALSE(HasErrors(attacker.Authenticate("' OR '1'='1", "pw-' OR '1'='1")));

    RawConnection check(service);
    auto login = check.Authenticate("bystander", "pw");
    ASSERT_FALSE(HasErrors(login)) << "other accounts are untouched";
    // One of the names asks for the statistics to be deleted, so the bystander's are read back.
    auto stats = check.Event("StatisticsInfoGetRequest", {{"gameSparksId", ""}});
    EXPECT_TRUE(stats["scriptData"]["statisticsInfo"].contains("experience"));
    // A player with this display name exists, but not with tag 0. The quotes in the name must not
    // widen the search to other players.
    auto byName = check.Event("FriendAddByName", {{"name", "' OR '1'='1"}, {"tag", 0}});
    EXPECT_EQ(byName["errors"]["name"], "no player with this name and tag");
}

// Builds up an account, a friendship and a match result in one service, then opens a second one on
// the same file and reads them back.
TEST(ServiceStorage, AccountsAndProgressOutliveARestart) {
    TempFolder folder;
    // The nested folder is not created here, so the service has to make it before it can open the
    // database.
    const auto path = (folder.Path() / "nested" / "backend.sqlite").string();
    ManualClock clock;
    std::string aliceId;
    std::string bobId;
    {
        // The connections are declared after the service and so close before it does. The whole
        // block ends before the second service opens the file.
        GameService service(TestSettings(&clock, path));
        RawConnection alice(service);
        RawConnection bob(service);
        aliceId = alice.Register("alice", "pw-a")["userId"];
        bobId = bob.Register("bob", "pw-b")["userId"];
        ASSERT_FALSE(HasErrors(alice.Event("SkinSetRequest", {{"skinId", 5}})));
        ASSERT_FALSE(HasErrors(alice.Event("DisplayNameSetRequest", {{"displayName", "Alice"}})));
        // Alice asks first and Bob answers with isInRequest set to 1. Both steps are needed for
        // the friendship that is looked for after the restart.
        ASSERT_FALSE(HasErrors(alice.Event("FriendAdd", {{"friendGameSparksId", bobId}, {"isInRequest", 0}})));
        ASSERT_FALSE(HasErrors(bob.Event("FriendAdd", {{"friendGameSparksId", aliceId}, {"isInRequest", 1}})));
        alice.Matchmaking("QuorvexClassic");
        // Matchmaking goes by the service's clock, and Update is what acts on the time that has
        // passed. Moving the clock by eleven seconds therefore needs no real waiting before the
        // result is posted.
        clock.Now += 11'000;
        service.Update();
        auto posted = alice.Event("MatchPostDataRequest", {{"kills", 3},
                                                           {"usersLeft", 2},
                                                           {"lootPickUps", 4},
                                                           {"gunsPickUps", 2},
                                                           {"vehiclePickUps", 1},
                                                           {"isWinner", 0}});
        ASSERT_FALSE(HasErrors(posted)) << posted.dump();
    }
    GameService service(TestSettings(&clock, path));
    RawConnection alice(service);
    auto login = alice.Authenticate("alice", "pw-a");
    ASSERT_FALSE(HasErrors(login));
    EXPECT_EQ(login["userId"], aliceId);
    EXPECT_EQ(login["displayName"], "Alice");
    auto info = alice.Event("AccountInfoGetRequest", {{"gameSparksId", ""}})["scriptData"]["accountInfo"];
    EXPECT_EQ(info["currentSkinIndex"], 5);
    EXPECT_EQ(info["displayName"], "Alice");
    auto stats = alice.Event("StatisticsInfoGetRequest", {{"gameSparksId", ""}})["scriptData"]["statisticsInfo"];
    // The experience is worked out by the service from the posted result; the request itself
    // carries no such value.
    EXPECT_EQ(stats["experience"], 23);
    EXPECT_EQ(stats["kills"], 3);
    EXPECT_EQ(stats["battles"], 1);
    EXPECT_EQ(stats["lootPickUps"], 4);
    auto friends = alice.Event("FriendsInfoGetRequest", {{"gameSparksId", ""}})["scriptData"]["friendsInfo"];
    // Compares the whole list, so a missing friend, a duplicate or an extra entry would fail.
    EXPECT_EQ(friends["friends"], json::array({bobId}));
    RawConnection again(service);
    EXPECT_EQ(again.Register("bob", "other")["errors"]["userName"], "taken");
}

TEST_F(ServiceAccounts, MalformedRequestsAreAnsweredWithErrors) {
    RawConnection connection(service);
    // Opened directly because RawConnection adds a requestId to what it sends, which would throw
    // on an array, a text or a number. Pushes are dropped, and this connection never signs in.
    const auto id = service.OpenConnection([](const json&) {});
    const json shapes[] = {
        json::array({1, 2}),
        json("register"),
        json(17),
        json(nullptr),
        json{{"type", "teleport"}},
        json{{"type", 5}},
        json{{"type", "register"}, {"requestId", "seven"}},
        json{{"type", "event"}},
        json{{"type", "event"}, {"eventKey", ""}},
        json{{"type", "event"}, {"eventKey", 12}},
        json{{"type", "event"}, {"eventKey", "ServerTimeRequest"}, {"attributes", json::array()}},
        json{{"type", "matchmaking"}, {"matchShortCode", "QuorvexClassic"}},
        json{{"type", "authenticate"}, {"userName", json::object()}, {"password", "x"}},
    };
    for (const auto& request : shapes) {
        auto answer = service.HandleRequest(id, request);
        EXPECT_EQ(answer["type"], "answer");
        EXPECT_TRUE(HasErrors(answer)) << request.dump();
    }
    // Balanced brackets nested 200 deep: well-formed JSON, but not a request.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Goes through HandleRequestText, which takes the text before it is parsed. The list has
    // empty, cut-off and non-JSON input, the deep nesting, an object behind 71,680 spaces, and an
    // escape for half a surrogate pair, which stands for no character.
    const std::string texts[] = {
        "", "{", "not json at all", "{\"type\":\"register\",", deep, std::string(70 * 1024, ' ') + "{}", "\"\\ud800\""};
    for (const auto& text : texts) {
        auto answer = service.HandleRequestText(id, text);
        EXPECT_EQ(answer["type"], "answer");
        EXPECT_TRUE(HasErrors(answer)) << text.substr(0, 40);
    }
    service.CloseConnection(id);
    // An answer keeps the request's id so the client can match it.
    ASSERT_FALSE(HasErrors(connection.Register("ok", "pw")));
    // Sent as text because Request would put its own number in place of 41. The event key is
    // unknown, so this also shows that an error answer keeps the id.
    auto echoed =
        service.HandleRequestText(connection.Connection(), R"({"type":"event","requestId":41,"eventKey":"Nope"})");
    EXPECT_EQ(echoed.value("requestId", 0), 41);
    EXPECT_TRUE(HasErrors(echoed));
    // And the service still serves.
    EXPECT_FALSE(HasErrors(connection.Event("ServerTimeRequest", {{"client_time", "1"}})));
}

// Follows three sessions of one account. Asking for uniqueness ends the sessions already there,
// and it also marks the asking session to be ended by the next sign-in.
TEST_F(ServiceAccounts, UniqueConnectionEndsTheAccountsOtherSessions) {
    RawConnection phone(service);
    phone.Register("carol", "pw");
    ASSERT_FALSE(HasErrors(phone.Event("UniqueConnectionRequest")));

    // A second login of the same account ends the session that asked to be the only one.
    RawConnection tablet(service);
    ASSERT_FALSE(HasErrors(tablet.Authenticate("carol", "pw")));
    auto terminated = phone.PushesOfType("sessionTerminated");
    ASSERT_EQ(terminated.size(), 1u);
    // The session has ended but the connection is still open: the request is answered, with an
    // error that says it is not signed in.
    EXPECT_EQ(phone.Event("AccountInfoGetRequest")["errors"]["session"], "not signed in");
    EXPECT_FALSE(HasErrors(tablet.Event("AccountInfoGetRequest")));

    // The newer session asking for uniqueness ends an older ordinary one.
    RawConnection laptop(service);
    ASSERT_FALSE(HasErrors(laptop.Authenticate("carol", "pw")));
    // The tablet never asked to be the only session, so the laptop's sign-in leaves it alone until
    // the laptop asks.
    EXPECT_TRUE(tablet.PushesOfType("sessionTerminated").empty());
    ASSERT_FALSE(HasErrors(laptop.Event("UniqueConnectionRequest")));
    EXPECT_EQ(tablet.PushesOfType("sessionTerminated").size(), 1u);
    EXPECT_TRUE(laptop.PushesOfType("sessionTerminated").empty());
    EXPECT_EQ(tablet.Event("AccountInfoGetRequest")["errors"]["session"], "not signed in");
}

TEST_F(ServiceAccounts, ASignInPastTheAccountsSessionBoundEndsItsOldestSession) {
    // Read from the service, so the test still holds if the default bound changes.
    const int bound = service.Settings().MaxSessionsPerAccount;
    // Held by pointer because the service's callbacks point into each connection, and a growing
    // vector would otherwise move them.
    std::vector<std::unique_ptr<RawConnection>> sessions;
    sessions.push_back(std::make_unique<RawConnection>(service));
    ASSERT_FALSE(HasErrors(sessions.back()->Register("dave", "pw")));
    RawConnection other(service);
    ASSERT_FALSE(HasErrors(other.Register("erin", "pw")));
    // Starts at 1 because the registration above already signed in the first session. With a bound
    // of 3 it would add two more and reach the bound exactly, without ending one.
    for (int i = 1; i < bound; ++i) {
        sessions.push_back(std::make_unique<RawConnection>(service));
        ASSERT_FALSE(HasErrors(sessions.back()->Authenticate("dave", "pw")));
    }
    for (const auto& session : sessions) {
        EXPECT_TRUE(session->PushesOfType("sessionTerminated").empty());
    }

    // Two more: the two that signed in first go, in that order, and no one else's session.
    for (int extra = 0; extra < 2; ++extra) {
        sessions.push_back(std::make_unique<RawConnection>(service));
        ASSERT_FALSE(HasErrors(sessions.back()->Authenticate("dave", "pw")));
    }
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        // Sessions are stored in sign-in order and two were added past the bound, so exactly
        // indexes 0 and 1 must have ended. Each gets a single push and is then refused, while the
        // others get none and still work.
        const bool ended = i < 2;
        EXPECT_EQ(sessions[i]->PushesOfType("sessionTerminated").size(), ended ? 1u : 0u) << i;
        EXPECT_EQ(HasErrors(sessions[i]->Event("AccountInfoGetRequest")), ended) << i;
    }
    // Erin signed in before most of Dave's sessions, so a bound counted over all accounts together
    // could have ended hers.
    EXPECT_FALSE(HasErrors(other.Event("AccountInfoGetRequest")));
    EXPECT_TRUE(other.PushesOfType("sessionTerminated").empty());
}

}  // namespace
}  // namespace backend::testing
