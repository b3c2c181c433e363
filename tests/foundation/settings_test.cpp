/*
 * Checks the on/off settings of StaticVariableHolder and the single record kept by SaveManager,
 * both stored through Settings in a temporary folder made for each test. The settings run through
 * one table, so each key meets the same cases. SaveManager writes a record as JSON under the key
 * "T", and Restore reads that text as whatever type it is asked for. Setting the storage path
 * again plays the part of a restart, so only what reached the file can come back.
 */
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "foundation/SaveManager.h"
#include "foundation/StaticVariableHolder.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempSettingsFolder.h"

using engine::Settings;
using GameSparks::NetworkFramework::Project::Scripts::Expand::SaveManager;
namespace fs = std::filesystem;

namespace {
struct LevelUpRecord {
    bool IsLvlUp = false;
};
// The field name listed here becomes the JSON key, as the exact text expected in the tests shows.
QUORVEX_JSON_RECORD(LevelUpRecord, IsLvlUp)

struct OtherRecord {
    // Shares no field with LevelUpRecord, so reading one record as the other finds nothing to fill
    // in.
    int Score = 0;
};
QUORVEX_JSON_RECORD(OtherRecord, Score)

class Store : public EngineTest {
protected:
    void SetUp() override {
        folder = std::make_unique<TempSettingsFolder>("quorvex-foundation");
        dir = folder->dir;
        file = folder->file;
    }
    void TearDown() override { folder.reset(); }
    // Held by pointer so that the folder is made in SetUp and released in TearDown, not with the
    // fixture itself.
    std::unique_ptr<TempSettingsFolder> folder;
    fs::path dir;
    std::string file;
};

struct SettingCase {
    const char* key;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// Both table tests walk this list, so a setting added here is covered by them without further
// code.
std::vector<SettingCase> AllSettings() {
    return {
        {"SoundSetting", &StaticVariableHolder::SoundSetting, &StaticVariableHolder::SetSoundSetting},
        {"MusicSetting", &StaticVariableHolder::MusicSettings, &StaticVariableHolder::SetMusicSettings},
        {"ShadowSettings", &StaticVariableHolder::ShadowSettings, &StaticVariableHolder::SetShadowSettings},
        {"EffectsSettings", &StaticVariableHolder::EffectsSettings, &StaticVariableHolder::SetEffectsSettings},
    };
}
}  // namespace

TEST_F(Store, SettingGettersReadOneAsOnAndWriteTheDefaultWhenAbsent) {
    struct Stored {
        const char* what;
        std::optional<int> value;  // nothing: key absent
        bool expected;
        int afterwards;
    };
    // Only 1 reads as on. A read writes 1 when the key is absent but leaves a stored value alone:
    // 2 reads as off and is still 2 afterwards.
    const Stored cases[] = {
        {"absent", std::nullopt, true, 1}, {"on", 1, true, 1},          {"off", 0, false, 0},
        {"any other value", 2, false, 2},  {"negative", -1, false, -1},
    };
    for (const SettingCase& setting : AllSettings()) {
        for (const Stored& c : cases) {
            SCOPED_TRACE(std::string(setting.key) + " " + c.what);
            // Without this, the value left by the previous case would stand in for the absent key.
            Settings::DeleteAll();
            if (c.value) Settings::SetInt(setting.key, *c.value);
            EXPECT_EQ(setting.get(), c.expected);
            ASSERT_TRUE(Settings::HasKey(setting.key));
            // The fallback 99 is no expected value, so a key that was not written cannot pass.
            EXPECT_EQ(Settings::GetInt(setting.key, 99), c.afterwards);
            EXPECT_EQ(setting.get(), c.expected) << "second read";
        }
    }
}

TEST_F(Store, SettingSettersWriteZeroOrOneUnderTheirOwnKeyOnly) {
    for (const SettingCase& setting : AllSettings()) {
        SCOPED_TRACE(setting.key);
        Settings::DeleteAll();
        setting.set(false);
        EXPECT_EQ(Settings::GetInt(setting.key, 99), 0);
        EXPECT_FALSE(setting.get());
        for (const SettingCase& other : AllSettings()) {
            // Made a string because comparing two char pointers would compare addresses, not text.
            if (std::string(other.key) != setting.key) {
                EXPECT_FALSE(Settings::HasKey(other.key)) << other.key;
            }
        }
        setting.set(true);
        EXPECT_EQ(Settings::GetInt(setting.key, 99), 1);
        EXPECT_TRUE(setting.get());
    }
    // The music property keeps the singular key.
    EXPECT_FALSE(Settings::HasKey("MusicSettings"));
}

TEST_F(Store, SettingsSurviveARestartOfTheStore) {
    // Off is the telling value here: an absent key reads as on, so false after the restart must
    // come from the file.
    StaticVariableHolder::SetShadowSettings(false);
    StaticVariableHolder::SetEffectsSettings(true);
    Settings::SetStoragePath(file);  // drops memory, reads the file again
    EXPECT_FALSE(StaticVariableHolder::ShadowSettings());
    EXPECT_TRUE(StaticVariableHolder::EffectsSettings());
}

TEST_F(Store, SavedRecordIsJsonUnderTAndComesBack) {
    SaveManager::Save(LevelUpRecord{true});
    EXPECT_EQ(Settings::GetString("T"), R"({"IsLvlUp":true})");
    SaveManager::Save(LevelUpRecord{false});
    auto restored = SaveManager::Restore<LevelUpRecord>();
    ASSERT_TRUE(restored.has_value());
    EXPECT_FALSE(restored->IsLvlUp);
}

TEST_F(Store, SavedRecordSurvivesARestartOfTheStore) {
    // True is not the field's default, so it cannot appear unless the saved text was read back.
    SaveManager::Save(LevelUpRecord{true});
    Settings::SetStoragePath(file);
    auto restored = SaveManager::Restore<LevelUpRecord>();
    ASSERT_TRUE(restored.has_value());
    EXPECT_TRUE(restored->IsLvlUp);
}

TEST_F(Store, RestoreGivesNothingForAnAbsentEmptyOrDamagedEntry) {
    EXPECT_FALSE(SaveManager::Restore<LevelUpRecord>().has_value());
    Settings::SetString("T", "");
    EXPECT_FALSE(SaveManager::Restore<LevelUpRecord>().has_value());

    int errors = 0;
    // Subscribed after the absent and empty checks, so the count covers the damaged texts alone.
    engine::Log::MessageReceived().Subscribe([&](const std::string&, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error) ++errors;
    });
    // Three kinds of damage: text cut short, an array in place of an object, and a string where a
    // bool belongs. Each gives nothing and logs one error, hence 3.
    for (const char* damaged : {"{\"IsLvlUp\":tr", "[1,2]", "{\"IsLvlUp\":\"yes\"}"}) {
        SCOPED_TRACE(damaged);
        Settings::SetString("T", damaged);
        EXPECT_FALSE(SaveManager::Restore<LevelUpRecord>().has_value());
    }
    EXPECT_EQ(errors, 3);
}

TEST_F(Store, SavingAnotherRecordTypeReplacesTheFirst) {
    SaveManager::Save(LevelUpRecord{true});
    SaveManager::Save(OtherRecord{7});
    EXPECT_EQ(Settings::GetString("T"), R"({"Score":7})");
    // The level-up record reads back with its default: the key holds the other record now.
    auto restored = SaveManager::Restore<LevelUpRecord>();
    // A missing field is not damage: the stored object is valid JSON, so Restore succeeds and
    // IsLvlUp keeps its initial false.
    ASSERT_TRUE(restored.has_value());
    EXPECT_FALSE(restored->IsLvlUp);
}
