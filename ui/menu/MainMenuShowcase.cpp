/*
 * Drives a menu mock-up from its own counters. Update adds experience with time, and when a level
 * is full it calls SetupLevels, which advances the pictures, plays a sound and starts the pulse of
 * the level label. Money and the tab buttons change only when their public methods are called.
 * Widgets are tested before use, so a showcase with some of them unset still runs.
 */
#include "ui/menu/MainMenuShowcase.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"

namespace MainMenu {

namespace {
// The next index of a list of n, back to 0 after the last.
int Next(int index, std::size_t n) { return n == 0 ? 0 : (index + 1) % static_cast<int>(n); }

// Gives null for an index outside the list, so an empty list leaves the picture as it is. The
// pointer refers into the list and holds only while the list is unchanged.
const std::shared_ptr<engine::Sprite>* At(const std::vector<std::shared_ptr<engine::Sprite>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}
}  // namespace

void MainMenuShowcase::Update() {
    // Ten points a second, so a level lasts about 8 seconds. Points beyond 80 are dropped at the
    // level change.
    _curXP += engine::Time::deltaTime() * 10.0f;
    if (_curXP >= 80.0f) {
        _curLvl += 1;
        _curXP = 0.0f;
        SetupLevels();
    }
    // The total runs on across levels: level 1 shows 170 to 249 with a maximum of 250, and level 2
    // starts at 250.
    if (XPCur) XPCur->SetText(std::to_string(static_cast<int>(std::floor(_curXP)) + _curLvl * 80 + 90));
    if (LevelCur) LevelCur->SetText(std::to_string(_curLvl));
    if (LevelMax) LevelMax->SetText(std::to_string(_curLvl * 80 + 170));
    if (XPFill) {
        const engine::Vector2 pos = XPFill->anchoredPosition();
        // The bar shifts and widens together: at 0 points x is -246 and the width 0, at 40 points
        // -123 and 250, at 80 points 0 and 500.
        XPFill->SetAnchoredPosition(engine::Vector2(_curXP / 80.0f * 246.0f - 246.0f, pos.y));
        const engine::Vector2 size = XPFill->sizeDelta();
        XPFill->SetSizeDelta(engine::Vector2(_curXP / 80.0f * 250.0f * 2.0f, size.y));
    }
}

void MainMenuShowcase::SetupLevels() {
    _starsIndex = Next(_starsIndex, Stars.size());
    // Flags change at levels 4, 8, 12 and so on, when the gap to the last change exceeds 3. Medals
    // keep their own mark but follow the same rule.
    if (_curLvl - _prevLvl > 3) {
        _prevLvl = _curLvl;
        _flagIndex = Next(_flagIndex, Flags.size());
    }
    if (_curLvl - _prevLvl2 > 3) {
        _prevLvl2 = _curLvl;
        _medalIndex = Next(_medalIndex, Medals.size());
    }
    if (Star)
        if (const auto* s = At(Stars, _starsIndex)) {
            Star->SetSprite(*s);
            Star->SetNativeSize();
        }
    if (Flag)
        if (const auto* s = At(Flags, _flagIndex)) Flag->SetSprite(*s);
    if (Medal)
        if (const auto* s = At(Medals, _medalIndex)) Medal->SetSprite(*s);
    PlaySounds("LevelUp");
    if (LevelCur) StartCoroutine(LevelPulse());
}

// Lasts about half a second. The last pass evaluates the curve at 1 or a little more, so the
// curve's end value decides the size and colour that stay; an end value of 0 gives normal size and
// white.
engine::Task MainMenuShowcase::LevelPulse() {
    const engine::Color yellow(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f);
    float t = 0.0f;
    while (t < 1.0f) {
        t += 2.0f * engine::Time::deltaTime();
        const float a = NewLevel.Evaluate(t);
        // Tested on each pass, because the label may go away while the coroutine waits for a
        // frame.
        if (!LevelCur) co_return;
        LevelCur->transform().SetLocalScale(engine::Vector3::one * (1.0f + 0.5f * a));
        LevelCur->SetColor(engine::Color::Lerp(engine::Color::white, yellow, a));
        co_await engine::NextFrame();
    }
}

void MainMenuShowcase::PlaySounds(std::string_view isName) {
    const std::shared_ptr<engine::AudioClip>* clip = nullptr;
    if (isName == "Click")
        clip = &ClickSound;
    else if (isName == "Play")
        clip = &PlaySound;
    else if (isName == "ChangeSubMenu")
        clip = &ChangeSubMenuSound;
    else if (isName == "LevelUp")
        clip = &LevelUpSound;
    else if (isName == "RoomFounded")
        clip = &RoomFoundedSound;
    else if (isName == "AddMoney")
        clip = &AddMoneySound;
    else if (isName == "NotWorking")
        clip = &NotWorkingSound;
    // An unknown name leaves clip null and a known one may have no sound assigned; both stay
    // silent.
    if (clip && *clip && SoundsSource) SoundsSource->PlayOneShot(*clip);
}

void MainMenuShowcase::AddMoney() {
    _curMoney += engine::Random::Range(50, 250);
    if (MoneyCur) MoneyCur->SetText(std::to_string(_curMoney));
}

void MainMenuShowcase::SetMenuButtonIndex(int index) {
    curMenuIndex = index;
    RecolourButtons();
}

void MainMenuShowcase::RecolourButtons() {
    for (std::size_t i = 0; i < MenuButtons.size(); ++i) {
        MenuButton& b = MenuButtons[i];
        // An index that matches no button paints them all in their inactive colours.
        const bool active = static_cast<int>(i) == curMenuIndex;
        if (b.Background) b.Background->SetColor(active ? b.BackgroundActive : b.BackgroundNonActive);
        if (b.Icon) b.Icon->SetColor(active ? b.IconActive : b.IconNonActive);
    }
}

}  // namespace MainMenu
