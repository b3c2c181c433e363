// The settings toggles: each type flips its own key in the settings store and shows the
// matching picture; a fresh store reads on, and any stored value but 1 reads off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempSettingsFolder.h"
#include "ui/menu/Setting.h"

namespace {

using MainMenu::Setting;
using MainMenu::SettingsType;

// Runs the toggle component on its own, without the menu scene, against a settings store that the
// tests clear or fill before they build a toggle.
class SettingsToggleTest : public EngineTest {
protected:
    SettingsToggleTest() : folder("quorvex-menu-settings") {}

    // The type and both pictures are set before the first frame, which is when the toggle reads
    // the store and shows its state. The image pointer moves on to the newest toggle with each
    // call.
    Setting* MakeToggle(SettingsType type) {
        engine::GameObject* object = engine::GameObject::Create("Toggle");
        object->AddComponent<engine::ui::RectTransform>();
        image = object->AddComponent<engine::ui::Image>();
        auto* toggle = object->AddComponent<Setting>();
        toggle->Type = type;
        toggle->NormalSprite = on;
        toggle->DisabledSprite = off;
        Frames(1);
        return toggle;
    }

    TempSettingsFolder folder;
    // Two separate sprites, so comparing pointers tells on from off. An image that was never set
    // holds null and matches neither.
    std::shared_ptr<engine::Sprite> on = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> off = std::make_shared<engine::Sprite>();
    engine::ui::Image* image = nullptr;
};

struct Case {
    SettingsType type;
    std::string key;
};
// The keys are not formed alike, two ending in Setting and two in Settings, and stored choices are
// found by the exact spelling.
const Case kCases[] = {{SettingsType::Sound, "SoundSetting"},
                       {SettingsType::Music, "MusicSetting"},
                       {SettingsType::Shadows, "ShadowSettings"},
                       {SettingsType::Effects, "EffectsSettings"}};

TEST_F(SettingsToggleTest, FreshStoreShowsOnAndEachPressFlipsItsOwnKey) {
    for (const Case& c : kCases) {
        // Clears what the pass before has stored, so each type starts from an empty store.
        engine::Settings::DeleteAll();
        Setting* toggle = MakeToggle(c.type);
        EXPECT_EQ(image->sprite(), on) << c.key;
        // The fallback of -1 would show if the key were missing, so building the toggle must
        // already have stored 1.
        EXPECT_EQ(engine::Settings::GetInt(c.key, -1), 1) << c.key;

        toggle->ToggleSettings();
        EXPECT_EQ(engine::Settings::GetInt(c.key, -1), 0) << c.key;
        EXPECT_EQ(image->sprite(), off) << c.key;
        for (const Case& other : kCases) {
            if (other.key == c.key) continue;
            // The other keys may be missing, which reads as -1, or on, but a press here must not
            // turn them off.
            EXPECT_NE(engine::Settings::GetInt(other.key, -1), 0) << c.key << " " << other.key;
        }

        toggle->ToggleSettings();
        EXPECT_EQ(engine::Settings::GetInt(c.key, -1), 1) << c.key;
        EXPECT_EQ(image->sprite(), on) << c.key;
    }
}

TEST_F(SettingsToggleTest, StoredValuesOtherThanOneShowOff) {
    // A stored 2 counts as off, so the press has to give 1. Simply subtracting the value from 1
    // would give -1.
    engine::Settings::SetInt("ShadowSettings", 2);
    Setting* toggle = MakeToggle(SettingsType::Shadows);
    EXPECT_EQ(image->sprite(), off);
    toggle->ToggleSettings();
    EXPECT_EQ(engine::Settings::GetInt("ShadowSettings"), 1);
    EXPECT_EQ(image->sprite(), on);
}

TEST_F(SettingsToggleTest, UnknownTypeChangesNothing) {
    engine::Settings::DeleteAll();
    // The value 7 matches none of the four types, so neither the start nor a press may set a
    // picture or write a key.
    Setting* toggle = MakeToggle(static_cast<SettingsType>(7));
    toggle->ToggleSettings();
    EXPECT_EQ(image->sprite(), nullptr);
    for (const Case& c : kCases) EXPECT_FALSE(engine::Settings::HasKey(c.key)) << c.key;
}

}  // namespace
