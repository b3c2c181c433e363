/*
 * Drives the local sign-in, and the secret kept for each installation, against real files in
 * temporary folders. Sign-in goes in steps: activate, authenticate, then poll, which is where the
 * callback gets its answer. A user's id becomes the user name of the credentials and the stored
 * secret becomes the password. The two file helpers look at the disk directly, so contents and
 * permissions are checked without going through the code under test.
 */
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "backend/platform/Credentials.h"
#include "backend/platform/GameServicesSignIn.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

unsigned Mode(const std::filesystem::path& path) {
    // Zeroed first, so a path that cannot be examined gives mode 0 and fails a comparison with
    // 0600. lstat describes a link itself, not its target.
    struct stat info {};
    lstat(path.c_str(), &info);
    // Drops the file type bits: a regular file with mode 0100600 gives 0600.
    return info.st_mode & 0777;
}

TEST(PlatformSignIn, AuthenticatesOnlyWhenActivatedAndAnswersInPoll) {
    GameServicesSignIn signIn(SignInSettings{"player-7", "Alice"});
    EXPECT_EQ(signIn.CheckAvailability(), 0);
    std::vector<bool> results;
    signIn.Authenticate([&](bool ok) { results.push_back(ok); });
    // Even a refusal for lack of activation must not call back from inside Authenticate.
    EXPECT_TRUE(results.empty());
    signIn.Poll();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(signIn.IsAuthenticated());
    EXPECT_TRUE(signIn.User().Id.empty());

    signIn.Activate();
    signIn.SetDebugLog(true);
    signIn.Authenticate([&](bool ok) { results.push_back(ok); });
    signIn.Poll();
    // Each Authenticate adds one answer, so the earlier false stays in front of the new true.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_TRUE(signIn.IsAuthenticated());
    EXPECT_EQ(signIn.User().Id, "player-7");
    EXPECT_EQ(signIn.User().Name, "Alice");
}

TEST(PlatformSignIn, MissingServicesAndARefusalAreTwoThings) {
    struct Case {
        bool servicesMissing;
        bool refuse;
        int availability;
        // Availability follows servicesMissing alone, and the outcome follows refuse alone: {true,
        // false} reports 1 and still signs in.
        bool signedIn;
    } cases[] = {{false, false, 0, true}, {true, false, 1, true}, {false, true, 0, false}, {true, true, 1, false}};
    for (const Case& c : cases) {
        SignInSettings settings{"player-7", "Alice"};
        settings.ServicesMissing = c.servicesMissing;
        settings.RefuseSignIn = c.refuse;
        GameServicesSignIn signIn(settings);
        EXPECT_EQ(signIn.CheckAvailability(), c.availability);
        signIn.Activate();
        // Starts empty, so a callback that never ran is told apart from an answer of false.
        std::optional<bool> result;
        signIn.Authenticate([&](bool ok) { result = ok; });
        signIn.Poll();
        EXPECT_EQ(result, c.signedIn) << c.servicesMissing << c.refuse;
        EXPECT_EQ(signIn.IsAuthenticated(), c.signedIn);
    }
}

TEST(PlatformSignIn, DesktopUserComesFromTheSystem) {
    const auto system = SystemUserName();
    if (system.empty()) {
        GTEST_SKIP() << "no system user name here";
    }
    GameServicesSignIn signIn;
    signIn.Activate();
    bool ok = false;
    signIn.Authenticate([&](bool result) { ok = result; });
    signIn.Poll();
    ASSERT_TRUE(ok);
    EXPECT_EQ(signIn.User().Name, system);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: the id begins with the user name and "@".
    EXPECT_EQ(signIn.User().Id.rfind(system + "@", 0), 0u) << signIn.User().Id;
    // A setting names the player instead, e.g. two games on one machine.
    GameServicesSignIn second(SignInSettings{"", "Second"});
    EXPECT_EQ(second.CheckAvailability(), 0);
}

TEST(PlatformInstallSecret, MadeOnceReadableByTheUserOnlyAndStable) {
    TempFolder folder;
    // The "data" folder does not exist yet, so the first load has to create it as well.
    const auto path = folder.Path() / "data" / "install-secret";
    auto first = LoadOrCreateInstallSecret(path);
    ASSERT_TRUE(first.has_value());
    // 64 lowercase hex digits stand for 32 bytes.
    EXPECT_EQ(first->size(), 64u);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(LoadOrCreateInstallSecret(path), first);

    auto credentials = MakePlatformCredentials(LocalUser{"public-id-42", "Alice"}, path);
    ASSERT_TRUE(credentials.has_value());
    EXPECT_EQ(credentials->UserName, "public-id-42");
    EXPECT_EQ(credentials->Password, *first);
    EXPECT_NE(credentials->Password, "public-id-42");
    EXPECT_NE(credentials->Password, "Alice");
    // A valid secret is not enough: an empty id yields no credentials.
    EXPECT_FALSE(MakePlatformCredentials(LocalUser{"", "Alice"}, path).has_value());

    TempFolder other;
    EXPECT_NE(LoadOrCreateInstallSecret(other.Path() / "install-secret"), first) << "each installation its own";
}

TEST(PlatformInstallSecret, DamagedLoosePermissionsAndLinkedFiles) {
    TempFolder folder;
    const auto path = folder.Path() / "install-secret";
    const auto original = LoadOrCreateInstallSecret(path).value();

    // Loosens the mode to 0644. The next load must keep the same secret and tighten the file
    // again, not make a new secret.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    EXPECT_EQ(LoadOrCreateInstallSecret(path), original);
    EXPECT_EQ(Mode(path), 0600u);

    // Too short, the right length but not hex, hex but too long, and empty: each must be replaced
    // by a new secret.
    for (const std::string& damaged :
         {std::string("short"), std::string(64, 'z'), std::string(300, 'a'), std::string()}) {
        // The temporary stream closes at the end of the statement, so the damaged text is on disk
        // before the load.
        std::ofstream(path, std::ios::trunc) << damaged;
        auto replaced = LoadOrCreateInstallSecret(path);
        ASSERT_TRUE(replaced.has_value());
        EXPECT_EQ(replaced->size(), 64u);
        EXPECT_NE(*replaced, original);
        EXPECT_EQ(Mode(path), 0600u);
    }

    // A link planted at the path is not followed: its target stays as it was.
    const auto victim = folder.Path() / "victim";
    std::ofstream(victim) << "do not touch";
    // The link cannot be created while the secret file still occupies the path.
    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    auto fresh = LoadOrCreateInstallSecret(path);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(ReadFile(victim), "do not touch");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    // The file ends with a newline that the returned secret lacks: 65 bytes on disk for 64
    // characters.
    EXPECT_EQ(ReadFile(path), *fresh + "\n");
}

}  // namespace
}  // namespace backend::testing
