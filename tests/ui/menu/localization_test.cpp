// The interface texts: the language table, look-ups with the missing-key text, loading
// damaged assets, labels filled once at activation, the per-language objects, and the three
// shipped assets holding every key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "content/MenuContent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "tests/support/FrameActions.h"
#include "ui/menu/Localization.h"

namespace {

using engine::SystemLanguage;
using MainMenu::LocalizationManager;

// Sets the system language for one test.
class LanguageEnv {
public:
    // Has to be created before the manager, which reads the language in its creation step. Leaving
    // the scope restores the old value, so one case cannot change the language of the next.
    explicit LanguageEnv(const char* locale) {
        // The value is copied into a string at once, because the pointer from getenv may become
        // invalid when setenv changes the variable.
        if (const char* old = std::getenv("LC_ALL")) _old = old;
        // The last argument allows overwriting; without it a locale already set on the machine
        // would win over the one under test.
        setenv("LC_ALL", locale, 1);
    }
    ~LanguageEnv() {
        // An empty _old stands for no earlier value, so the variable is removed rather than set to
        // an empty text.
        if (_old.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", _old.c_str(), 1);
    }

private:
    std::string _old;
};

class LocalizationTest : public EngineTest {
protected:
    // The texts must be registered before a manager is made, since it loads its asset while being
    // created. The two fonts are separate objects, so the tests can tell by pointer which one was
    // chosen.
    void SetUp() override {
        content::RegisterMenuTexts();
        cyrillic = std::make_shared<engine::ui::Font>("Cyrillic", "");
        latin = std::make_shared<engine::ui::Font>("Latin", "");
    }

    // The manager as a scene places it: fonts set before its creation step runs.
    LocalizationManager* MakeManager() {
        engine.BeginBuild();
        engine::GameObject* object = engine::GameObject::Create("LocalizationManager");
        auto* manager = object->AddComponent<LocalizationManager>();
        manager->CyrillicFont = cyrillic;
        manager->LatinFont = latin;
        // The creation step runs here, so the manager returned is already loaded and can be asked
        // for texts without running a frame.
        engine.EndBuild(*object);
        return manager;
    }

    std::shared_ptr<engine::ui::Font> cyrillic, latin;
};

// Russian and Ukrainian have their own assets but share the Cyrillic font choice and the wider
// spacing of 0.8. A language without an entry, here Other, falls back to the English row.
TEST(LanguageTable, PicksAssetFontAndSpacing) {
    struct Case {
        SystemLanguage language;
        std::string asset;
        bool cyrillic;
        float spacing;
    };
    for (const Case& c :
         {Case{SystemLanguage::Russian, "RU_TEXT", true, 0.8f}, Case{SystemLanguage::Ukrainian, "UKR_TEXT", true, 0.8f},
          Case{SystemLanguage::English, "EN_TEXT", false, 0.5f}, Case{SystemLanguage::Other, "EN_TEXT", false, 0.5f}}) {
        const MainMenu::LanguageChoice choice = MainMenu::LanguageChoiceFor(c.language);
        EXPECT_EQ(choice.Asset, c.asset);
        EXPECT_EQ(choice.Cyrillic, c.cyrillic) << c.asset;
        EXPECT_FLOAT_EQ(choice.LineSpacing, c.spacing) << c.asset;
    }
}

// Follows the whole path from the locale to the text, font and spacing. German has no asset of its
// own and ends up with the English texts.
TEST_F(LocalizationTest, ManagerLoadsTheSystemLanguageAtCreation) {
    struct Case {
        const char* locale;
        std::string victory;
        bool cyrillic;
        float spacing;
    };
    for (const Case& c : {Case{"ru_RU.UTF-8", "Победа", true, 0.8f}, Case{"uk_UA.UTF-8", "Перемога", true, 0.8f},
                          Case{"de_DE.UTF-8", "Victory", false, 0.5f}, Case{"en_GB.UTF-8", "Victory", false, 0.5f}}) {
        LanguageEnv env(c.locale);
        LocalizationManager* manager = MakeManager();
        EXPECT_TRUE(manager->IsReady());
        EXPECT_EQ(manager->GetLocalizedValue("victory"), c.victory) << c.locale;
        EXPECT_EQ(manager->CurrentFont(), c.cyrillic ? cyrillic : latin) << c.locale;
        EXPECT_FLOAT_EQ(manager->LineSpacing(), c.spacing) << c.locale;
        // The manager has to be gone before the next case, because a second one alongside it would
        // remove itself and leave the old language in place. The frame lets the removal finish.
        engine::Object::Destroy(&manager->gameObject());
        Frames(1);
    }
}

// The manager first loads the shipped English texts and then the small test asset. Loading
// replaces the whole table, so menu_play, which only the shipped texts hold, is no longer found.
TEST_F(LocalizationTest, LooksUpKeysAndNamesMissingOnes) {
    LanguageEnv env("en_US.UTF-8");
    engine::Resources::RegisterText("TEST_TEXT", R"({"items": [{"key": "victory", "value": "Win"},
        {"key": "lose", "value": "Lose"}, {"key": "lose", "value": "Lost"}]})");
    LocalizationManager* manager = MakeManager();
    manager->LoadLocalizedText("TEST_TEXT");
    EXPECT_EQ(manager->GetLocalizedValue("victory"), "Win");
    EXPECT_EQ(manager->GetLocalizedValue("lose"), "Lost");  // a repeated key keeps its last value
    EXPECT_EQ(manager->GetLocalizedValue("draw"), "Localized text not found");
    EXPECT_EQ(manager->GetLocalizedValue("menu_play"), "Localized text not found");  // the old texts are gone
}

TEST_F(LocalizationTest, DamagedOrMissingAssetsLeaveNoTextsAndDoNotThrow) {
    LanguageEnv env("en_US.UTF-8");
    LocalizationManager* manager = MakeManager();
    engine::Resources::RegisterText("BROKEN_TEXT", "{\"items\": [");
    engine::Resources::RegisterText("NO_ITEMS_TEXT", R"({"other": 1})");
    // Three kinds of unusable entry: a key that is a number, an entry without a value, and an item
    // that is not an object at all. Looking up "k" below checks that the second leaves no
    // half-made text behind.
    engine::Resources::RegisterText("ODD_ITEMS_TEXT", R"({"items": [{"key": 3, "value": "x"}, {"key": "k"}, 7]})");
    for (const char* asset : {"BROKEN_TEXT", "NO_ITEMS_TEXT", "ODD_ITEMS_TEXT", "NOT_REGISTERED"}) {
        EXPECT_NO_THROW(manager->LoadLocalizedText(asset)) << asset;
        // A failed load still counts as finished, so the manager stays ready and answers with the
        // missing-key text.
        EXPECT_TRUE(manager->IsReady()) << asset;
        // The shipped English texts held this key, so not finding it proves that a failed load
        // clears the old table instead of keeping it.
        EXPECT_EQ(manager->GetLocalizedValue("victory"), "Localized text not found") << asset;
        EXPECT_EQ(manager->GetLocalizedValue("k"), "Localized text not found") << asset;
    }
}

TEST_F(LocalizationTest, LabelIsFilledOnceAtFirstActivation) {
    LanguageEnv env("ru_RU.UTF-8");
    LocalizationManager* manager = MakeManager();
    engine::GameObject* labelObject = engine::GameObject::Create("Label");
    labelObject->AddComponent<engine::ui::RectTransform>();
    auto* label = labelObject->AddComponent<engine::ui::Text>();
    // The key is assigned after the component has been added, so the label can be filled only
    // later, when the frame below starts it.
    labelObject->AddComponent<MainMenu::LocalizedText>()->key = "menu_play";
    Frames(1);
    EXPECT_EQ(label->text(), "Играть");
    EXPECT_EQ(label->font(), cyrillic);
    EXPECT_FLOAT_EQ(label->lineSpacing(), 0.8f);

    // The manager now holds English texts, so a label filled again on its second activation would
    // change. Finding the Russian word after it shows that the filling happens once.
    manager->LoadLocalizedText("EN_TEXT");
    labelObject->SetActive(false);
    labelObject->SetActive(true);
    Frames(1);
    EXPECT_EQ(label->text(), "Играть");
}

TEST_F(LocalizationTest, SecondManagerRemovesItself) {
    LanguageEnv env("en_US.UTF-8");
    LocalizationManager* first = MakeManager();
    // Inside a frame, as a scene load makes it: the removal waits for the frame's end.
    engine::Ref<LocalizationManager> second;
    // The action runs inside the next frame and so creates the second manager there; the Ref
    // outside the lambda keeps hold of it for the checks.
    engine::GameObject::Create("Actions")->AddComponent<testsupport::FrameActions>()->pending.push_back(
        [&] { second = MakeManager(); });
    Frames(1);
    // Unsafe gives the pointer even for a destroyed object, so this proves that the second manager
    // was really made. Without it, the check that the Ref is false would also pass if the action
    // had never run.
    ASSERT_TRUE(second.Unsafe());
    EXPECT_TRUE(first->IsAlive());
    EXPECT_FALSE(second);
    EXPECT_EQ(LocalizationManager::Instance(), first);
}

// Exactly one of the three objects stays active in each case, and French, which has no object of
// its own, shows the English one. The objects are assigned before the first frame, in which the
// component makes its choice.
TEST_F(LocalizationTest, TempLocalizationShowsOneObjectPerLanguage) {
    struct Case {
        const char* locale;
        bool en, ru, ukr;
    };
    for (const Case& c : {Case{"ru_RU.UTF-8", false, true, false}, Case{"uk_UA.UTF-8", false, false, true},
                          Case{"fr_FR.UTF-8", true, false, false}}) {
        LanguageEnv env(c.locale);
        auto* temp = engine::GameObject::Create("Temp")->AddComponent<MainMenu::SimpleTempLocalization>();
        engine::GameObject* en = engine::GameObject::Create("En");
        engine::GameObject* ru = engine::GameObject::Create("Ru");
        engine::GameObject* ukr = engine::GameObject::Create("Ukr");
        temp->En = en;
        temp->Ru = ru;
        temp->Ukr = ukr;
        Frames(1);
        EXPECT_EQ(en->activeSelf(), c.en) << c.locale;
        EXPECT_EQ(ru->activeSelf(), c.ru) << c.locale;
        EXPECT_EQ(ukr->activeSelf(), c.ukr) << c.locale;
    }
}

// The shipped assets: valid, each key once, every key in every language.
TEST(MenuTexts, EveryLanguageHoldsEveryKeyOnce) {
    content::RegisterMenuTexts();
    const std::vector<std::string> keys = content::MenuTextKeys();
    const std::set<std::string> wanted(keys.begin(), keys.end());
    // A set drops repeats, so equal sizes mean that the list of keys names none twice.
    EXPECT_EQ(wanted.size(), keys.size());
    for (const char* need : {"victory", "lose", "draw"}) EXPECT_TRUE(wanted.count(need)) << need;
    for (const char* asset : {"RU_TEXT", "UKR_TEXT", "EN_TEXT"}) {
        const auto text = engine::Resources::LoadText(asset);
        // This has to stop the test, because the next line reads through the result.
        ASSERT_TRUE(text) << asset;
        const auto data = engine::Json::parse(*text);
        std::set<std::string> seen;
        for (const auto& item : data.at("items")) {
            // insert reports false for a key already seen. The loader keeps the last of two equal
            // keys without complaint, so a repeat in a shipped asset would go unnoticed without
            // this check.
            EXPECT_TRUE(seen.insert(item.at("key").get<std::string>()).second) << asset;
            EXPECT_FALSE(item.at("value").get<std::string>().empty()) << asset;
        }
        // Comparing whole sets catches both a key missing from one language and an extra one that
        // the key list does not name.
        EXPECT_EQ(seen, wanted) << asset;
    }
}

}  // namespace
