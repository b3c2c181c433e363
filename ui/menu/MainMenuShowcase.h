#pragma once
// A self-running demonstration of the main menu's look with made-up numbers: experience
// grows by itself, the level rises every 80 points with a pulse, pictures change with the
// level, money grows on request, the tab buttons recolour, and named sounds play.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace MainMenu {

class MainMenuShowcase : public engine::Component {
public:
    struct MenuButton {
        std::string Name;
        engine::Ref<engine::ui::Image> Background;
        engine::Ref<engine::ui::Image> Icon;
        engine::Color BackgroundActive = engine::Color::white;
        engine::Color BackgroundNonActive = engine::Color::white;
        engine::Color IconActive = engine::Color::white;
        engine::Color IconNonActive = engine::Color::white;
    };

    int curMenuIndex = 0;
    std::vector<MenuButton> MenuButtons;
    engine::AnimationCurve NewLevel;
    engine::Ref<engine::ui::RichText> XPCur;
    engine::Ref<engine::ui::RichText> LevelCur;
    engine::Ref<engine::ui::RichText> LevelMax;
    engine::Ref<engine::ui::RichText> MoneyCur;
    engine::Ref<engine::ui::RectTransform> XPFill;
    std::vector<std::shared_ptr<engine::Sprite>> Stars;
    std::vector<std::shared_ptr<engine::Sprite>> Flags;
    std::vector<std::shared_ptr<engine::Sprite>> Medals;
    engine::Ref<engine::ui::Image> Star;
    engine::Ref<engine::ui::Image> Flag;
    engine::Ref<engine::ui::Image> Medal;
    engine::Ref<engine::AudioSource> SoundsSource;
    std::shared_ptr<engine::AudioClip> LevelUpSound;
    std::shared_ptr<engine::AudioClip> ClickSound;
    std::shared_ptr<engine::AudioClip> PlaySound;
    std::shared_ptr<engine::AudioClip> RoomFoundedSound;
    std::shared_ptr<engine::AudioClip> ChangeSubMenuSound;
    std::shared_ptr<engine::AudioClip> AddMoneySound;
    std::shared_ptr<engine::AudioClip> NotWorkingSound;

    // Plays the clip of that name once; names match exactly.
    void PlaySounds(std::string_view isName);
    void SetupLevels();
    void AddMoney();
    void SetMenuButtonIndex(int index);

    int Money() const { return _curMoney; }
    int Level() const { return _curLvl; }
    float Experience() const { return _curXP; }

protected:
    void Update() override;

private:
    engine::Task LevelPulse();
    void RecolourButtons();

    int _curMoney = 100;
    int _curLvl = 1;
    float _curXP = 0.0f;
    int _prevLvl = 0;
    int _prevLvl2 = 0;
    int _medalIndex = 0;
    int _flagIndex = 0;
    int _starsIndex = 0;
};

}  // namespace MainMenu
