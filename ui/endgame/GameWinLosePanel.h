#pragma once
// A result panel: a localized victory, defeat or draw header and an experience line, a button
// back to the main menu, and four groups of objects revealed in turn each time it is shown.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "units/visual/TextLabel.h"

namespace MainMenu {
class CustomMenuButton;
}

class GameWinLosePanel : public engine::Component {
public:
    engine::Ref<TextLabel> HeaderText;
    engine::Ref<TextLabel> XpPlusCountText;
    engine::Ref<MainMenu::CustomMenuButton> toMainMenu;
    std::vector<engine::Ref<engine::GameObject>> FirstShowObjects;
    std::vector<engine::Ref<engine::GameObject>> SecondShowObjects;
    std::vector<engine::Ref<engine::GameObject>> ThirdShowObjects;
    std::vector<engine::Ref<engine::GameObject>> FourShowObjects;

    // The header and the experience line from the session's result; the menu button's
    // listener, added once however often the panel is shown.
    void UpdateInfo();

protected:
    void OnEnable() override;

private:
    engine::Task Reveal();
    bool _menuListenerAdded = false;
};
