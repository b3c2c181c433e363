// The showcase: experience growing to level-ups with their pictures and sound, the shown
// numbers and bar, money, tab colours and the named sounds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"
#include "ui/menu/MainMenuShowcase.h"

namespace {

using MainMenu::MainMenuShowcase;

engine::ui::RichText* Label(const char* name) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->AddComponent<engine::ui::RectTransform>();
    return o->AddComponent<engine::ui::RichText>();
}

engine::ui::Image* Picture(const char* name) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->AddComponent<engine::ui::RectTransform>();
    return o->AddComponent<engine::ui::Image>();
}

// Builds a showcase by hand with labels, pictures and sounds of its own. The tests drive it by
// frames of 0.1 seconds or by direct calls, and read the results from the same widgets.
class ShowcaseTest : public EngineTest {
protected:
    void SetUp() override {
        // Audio is installed before the audio source is made further down, as the tests count the
        // sounds playing on it.
        engine::InstallAudio(engine, true);
        show = engine::GameObject::Create("Showcase")->AddComponent<MainMenuShowcase>();
        // The fixture keeps the same pointer as the component, so a test can read a label without
        // going through the showcase.
        show->XPCur = xp = Label("XPCur");
        show->LevelCur = level = Label("LevelCur");
        show->LevelMax = max = Label("LevelMax");
        show->MoneyCur = money = Label("MoneyCur");
        show->NewLevel = engine::AnimationCurve::Linear(0, 0, 1, 1);
        engine::GameObject* fill = engine::GameObject::Create("XPFill");
        show->XPFill = &engine::ui::RequireRectTransform(*fill);
        // Three sprites in each list make the pictures start over after the third, which the level
        // test relies on.
        for (auto* list : {&show->Stars, &show->Flags, &show->Medals})
            for (int i = 0; i < 3; ++i) list->push_back(std::make_shared<engine::Sprite>());
        show->Star = star = Picture("Star");
        show->Flag = flag = Picture("Flag");
        show->Medal = medal = Picture("Medal");
        source = engine::GameObject::Create("Sounds")->AddComponent<engine::AudioSource>();
        show->SoundsSource = source;
        // The tones last five seconds, far longer than the tests run after starting one, so the
        // number of playing one-shots equals the number started.
        for (auto* clip : {&show->ClickSound, &show->PlaySound, &show->ChangeSubMenuSound, &show->LevelUpSound,
                           &show->RoomFoundedSound, &show->AddMoneySound, &show->NotWorkingSound})
            *clip = engine::AudioClip::Tone("tone", 440.0f, 5.0f);
    }
    // Finds which sprite of a list the image shows. The result is -1 when it shows none of them,
    // as before its first change.
    int Index(const engine::ui::Image* image, const std::vector<std::shared_ptr<engine::Sprite>>& list) const {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (image->sprite() == list[i]) return static_cast<int>(i);
        return -1;
    }

    MainMenuShowcase* show = nullptr;
    engine::ui::RichText *xp = nullptr, *level = nullptr, *max = nullptr, *money = nullptr;
    engine::ui::Image *star = nullptr, *flag = nullptr, *medal = nullptr;
    engine::AudioSource* source = nullptr;
};

TEST_F(ShowcaseTest, FirstLevelUpAfterEightSeconds) {
    // 40 frames of 0.1 seconds make 4 seconds, half the way to the first level-up, so no sound may
    // have played yet.
    Frames(40, 0.1f);
    EXPECT_EQ(xp->text(), "210");  // floor(40) + 80 + 90
    EXPECT_NEAR(show->XPFill->anchoredPosition().x, -123.0f, 1e-3f);
    EXPECT_NEAR(show->XPFill->sizeDelta().x, 250.0f, 1e-3f);
    EXPECT_EQ(source->playingOneShots(), 0);
    // Together with the first 40 this makes 81 frames or 8.1 seconds. The extra frame covers
    // rounding in the summed time, which might stay just below 8.
    Frames(41, 0.1f);
    EXPECT_EQ(show->Level(), 2);
    EXPECT_EQ(level->text(), "2");
    EXPECT_EQ(max->text(), "330");
    EXPECT_EQ(source->playingOneShots(), 1);             // "LevelUp"
    EXPECT_GT(level->transform().localScale().x, 1.0f);  // the pulse
}

TEST_F(ShowcaseTest, StarsChangeEveryLevelFlagsAndMedalsEveryFourth) {
    struct Row {
        int level, star, flag, medal;
    };
    std::vector<Row> seen;
    for (int lvl = 2; lvl <= 9; ++lvl) {
        Frames(80, 0.1f);
        while (show->Level() < lvl) Frames(1, 0.1f);
        seen.push_back({show->Level(), Index(star, show->Stars), Index(flag, show->Flags), Index(medal, show->Medals)});
    }
    // The star index is the level less one, modulo three: level 4 gives 3 % 3 = 0. Flags and
    // medals move on at levels 4 and 8, to index 1 and then 2, and -1 means not yet changed.
    const std::vector<Row> want{{2, 1, -1, -1}, {3, 2, -1, -1}, {4, 0, 1, 1}, {5, 1, 1, 1},
                                {6, 2, 1, 1},   {7, 0, 1, 1},   {8, 1, 2, 2}, {9, 2, 2, 2}};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].level, want[i].level);
        EXPECT_EQ(seen[i].star, want[i].star) << want[i].level;
        // Before their first change the pictures show the first of the list.
        EXPECT_EQ(seen[i].flag == -1 ? 0 : seen[i].flag, want[i].flag == -1 ? 0 : want[i].flag) << want[i].level;
        EXPECT_EQ(seen[i].medal == -1 ? 0 : seen[i].medal, want[i].medal == -1 ? 0 : want[i].medal) << want[i].level;
    }
}

TEST_F(ShowcaseTest, NamedSoundsMatchExactly) {
    for (const char* name : {"Click", "Play", "ChangeSubMenu", "LevelUp", "RoomFounded", "AddMoney", "NotWorking"}) {
        // Read anew for each name, because the sounds started before are still playing and the
        // count keeps rising.
        const int before = source->playingOneShots();
        show->PlaySounds(name);
        EXPECT_EQ(source->playingOneShots(), before + 1) << name;
    }
    const int before = source->playingOneShots();
    // Wrong case, an unknown name and an empty one must all be ignored without a sound.
    for (const char* name : {"click", "LEVELUP", "Other", ""}) show->PlaySounds(name);
    EXPECT_EQ(source->playingOneShots(), before);
}

TEST_F(ShowcaseTest, MoneyGrowsByFiftyToTwoHundredFortyNine) {
    // A fixed seed makes the 200 amounts the same in each run, so a failure can be repeated.
    engine::Random::InitState(7);
    int last = show->Money();
    for (int i = 0; i < 200; ++i) {
        show->AddMoney();
        // Both ends are allowed: a single call may add as little as 50 and as much as 249.
        EXPECT_GE(show->Money() - last, 50);
        EXPECT_LE(show->Money() - last, 249);
        last = show->Money();
    }
    // The label has to follow the total, so after the last call it shows the same number.
    EXPECT_EQ(money->text(), std::to_string(last));
}

TEST_F(ShowcaseTest, TabButtonsTakeActiveOrInactiveColours) {
    const engine::Color on(1, 0, 0, 1), off(0, 0, 1, 1), iconOn(0, 1, 0, 1), iconOff(0.5f, 0.5f, 0.5f, 1);
    for (int i = 0; i < 3; ++i) {
        MainMenuShowcase::MenuButton b;
        b.Background = Picture("Bg");
        b.Icon = Picture("Icon");
        b.BackgroundActive = on;
        b.BackgroundNonActive = off;
        b.IconActive = iconOn;
        b.IconNonActive = iconOff;
        // The entry is copied into the list, but the copy points to the same pictures, so their
        // colours can be read back through the list.
        show->MenuButtons.push_back(b);
    }
    // The middle one is chosen so that there is a button on either side that has to take the
    // inactive colours.
    show->SetMenuButtonIndex(1);
    for (int i = 0; i < 3; ++i) {
        const auto& b = show->MenuButtons[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.Background->color(), i == 1 ? on : off) << i;
        EXPECT_EQ(b.Icon->color(), i == 1 ? iconOn : iconOff) << i;
    }
}

}  // namespace
