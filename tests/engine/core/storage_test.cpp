/*
 * Tests the settings store, its file on disk, the JSON record helpers and the masking of secrets
 * in logs. The settings tests work in a temporary folder made for each test, and point the store
 * at the file again to force a fresh read from disk. They cover the write at a frame's end, two
 * processes saving at once and recovery from a damaged file.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "CoreFixture.h"
#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "tests/support/TempSettingsFolder.h"

using namespace engine;
namespace fs = std::filesystem;

class Storage : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        folder = std::make_unique<TempSettingsFolder>("quorvex-settings");
        dir = folder->dir;
        file = folder->file;
    }
    void TearDown() override {
        // Released while the base fixture and its engine still exist; the member's own destructor
        // would come later, after the base teardown step.
        folder.reset();
        CoreFixture::TearDown();
    }
    // Gives an empty string when the file cannot be opened, so callers check separately that the
    // file exists.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::unique_ptr<TempSettingsFolder> folder;
    fs::path dir;
    std::string file;
};

TEST_F(Storage, ValuesRoundTripThroughTheFileByType) {
    Settings::SetInt("SoundSetting", 0);
    Settings::SetFloat("Volume", 0.25f);
    Settings::SetString("T", R"({"IsLvlUp":true})");
    ASSERT_TRUE(Settings::Save());
    Settings::SetStoragePath(file);  // drop memory, read back from disk
    EXPECT_TRUE(Settings::HasKey("SoundSetting"));
    // The stored 0 differs from the default 1, so the result can only come from the file.
    EXPECT_EQ(Settings::GetInt("SoundSetting", 1), 0);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Volume"), 0.25f);
    EXPECT_EQ(Settings::GetString("T"), R"({"IsLvlUp":true})");
    // A key holds one type; reading it as another gives the default.
    EXPECT_EQ(Settings::GetInt("T", 7), 7);
    EXPECT_EQ(Settings::GetInt("MusicSetting", 1), 1);
    Settings::SetString("SoundSetting", "x");
    // Storing a string under a key that held an integer replaces it, so the integer read falls
    // back to its default of 5.
    EXPECT_EQ(Settings::GetInt("SoundSetting", 5), 5);
    Settings::DeleteKey("T");
    EXPECT_FALSE(Settings::HasKey("T"));
}

TEST_F(Storage, WritesAreAtomicAndFlushedAtTheEndOfAFrame) {
    Settings::SetInt("_fpsCheckIsDone", 2);
    // Setting a value changes memory only; the file is written when the frame ends.
    EXPECT_FALSE(fs::exists(file));
    Frames(1);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    auto parsed = ParseJson(Read(file));
    ASSERT_TRUE(parsed.has_value());
    // Values are grouped by type in the file, so an integer is found under "int".
    EXPECT_EQ((*parsed)["int"]["_fpsCheckIsDone"], 2);
}

TEST_F(Storage, TwoProcessesSavingTheSameFileBothSucceed) {
    Settings::SetInt("SoundSetting", 1);
    ASSERT_TRUE(Settings::Save());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    int failures = 0;
    // Parent and child both run this loop on the same file, so their saves overlap.
    for (int i = 0; i < 300; ++i) {
        Settings::SetInt("Round", i);
        if (!Settings::Save()) ++failures;
    }
    // The child leaves with _exit, which skips destructors and exit handlers. Otherwise it would
    // go on into the fixture's teardown and the remaining tests as a second copy. Its exit code
    // carries the result to the parent.
    if (child == 0) ::_exit(failures == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(failures, 0) << "this process";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process";
    Settings::SetStoragePath(file);
    // Both processes end on 299, so the value is the same whichever wrote last. The check comes
    // after waitpid, when neither is writing any more.
    EXPECT_EQ(Settings::GetInt("Round", -1), 299);
}

TEST_F(Storage, DamagedFileIsKeptAsideAndTreatedAsEmpty) {
    {
        std::ofstream out(file);
        out << "{\"int\": {\"SoundSetting\": 0";  // cut short
    }
    std::vector<std::string> errors;
    Log::MessageReceived().Subscribe([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Error) errors.push_back(m);
    });
    Settings::SetStoragePath(file);
    EXPECT_FALSE(Settings::HasKey("SoundSetting"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(fs::exists(file + ".damaged"));
    // The damaged text is kept unchanged under the new name, and the store goes on to accept and
    // save values below.
    EXPECT_EQ(Read(file + ".damaged"), "{\"int\": {\"SoundSetting\": 0");
    Settings::SetInt("SoundSetting", 1);
    EXPECT_TRUE(Settings::Save());
    Settings::SetStoragePath(file);
    EXPECT_EQ(Settings::GetInt("SoundSetting"), 1);
    // The handler refers to a local vector, so it has to be removed before the test ends.
    Log::MessageReceived().Clear();
}

namespace {
struct Record {
    std::string displayName;
    int level = 1;
    bool isLvlUp = false;
};
// The member names listed here serve as the JSON keys.
QUORVEX_JSON_RECORD(Record, displayName, level, isLvlUp)
}  // namespace

TEST_F(Storage, JsonRecordsKeepDefaultsForMissingKeysAndRejectBadText) {
    auto r = FromJson<Record>(R"({"displayName":"Ann","isLvlUp":true})");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->displayName, "Ann");
    EXPECT_EQ(r->level, 1);
    EXPECT_TRUE(r->isLvlUp);
    EXPECT_FALSE(FromJson<Record>("{not json").has_value());
    // A value of the wrong type rejects the whole record instead of leaving the default in place.
    EXPECT_FALSE(FromJson<Record>(R"({"level":"high"})").has_value());
    auto back = FromJson<Record>(ToJson(Record{"Bo", 3, false}));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->level, 3);
}

// Up to six characters become four stars, which hides the length as well. The 13-character case
// keeps two characters at each end: "to", four stars, "67".
TEST(LogMask, SecretsNeverAppearWhole) {
    struct Case {
        std::string secret, masked;
    };
    for (const auto& c :
         std::vector<Case>{{"", ""}, {"abc", "****"}, {"abcdef", "****"}, {"token-1234567", "to****67"}}) {
        EXPECT_EQ(MaskSecret(c.secret), c.masked);
        if (c.secret.size() > 3) {
            EXPECT_EQ(MaskSecret(c.secret).find(c.secret), std::string::npos);
        }
    }
}
