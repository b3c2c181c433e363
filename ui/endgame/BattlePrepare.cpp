/*
 * Shows the two count-downs before a battle. The labels start hidden; each timer reveals its own,
 * then writes a number and waits in turn, and the ready timer also hides the waiting label. A
 * label that is not set is passed over, so the timing is the same without it.
 */
#include "ui/endgame/BattlePrepare.h"

#include <locale>
#include <sstream>
#include <string>

#include "engine/core/Transform.h"

namespace MainMenu {

namespace {

void SetShown(const engine::Ref<TextLabel>& label, bool shown) {
    if (TextLabel* text = label.Get()) text->gameObject().SetActive(shown);
}

void Write(const engine::Ref<TextLabel>& label, const std::string& value) {
    if (TextLabel* text = label.Get()) text->SetText(value);
}

// The default number format, the same whatever the user's locale: "20", "2.5".
std::string Number(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

}  // namespace

void BattlePrepare::Awake() {
    SetShown(BigTimer, false);
    SetShown(WaitingForPlayers, false);
    SetShown(ReadyForBattle, false);
}

engine::Task BattlePrepare::WaitPlayersTimer(float time) {
    SetShown(WaitingForPlayers, true);
    // A start of 2.5 writes 2.5, 1.5 and 0.5, never 0; a negative start writes nothing and ends at
    // once.
    while (time >= 0.0f) {
        Write(WaitingForPlayers, "Waitning for players... " + Number(time));
        time -= 1.0f;
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

engine::Task BattlePrepare::ReadyForBattleTimer(float time) {
    SetShown(WaitingForPlayers, false);
    SetShown(ReadyForBattle, true);
    SetShown(BigTimer, true);
    while (time >= 0.0f) {
        Write(BigTimer, Number(time));
        time -= 1.0f;
        co_await engine::WaitForSecondsRealtime(1.0f);
    }
}

void BattlePrepare::AddIcons() {
    // Cleared first, so a second call does not double the list, and a missing "PlayerIcons" leaves
    // it empty.
    _playerIcons.clear();
    engine::Transform* icons = transform().Find("PlayerIcons");
    if (!icons) return;
    for (int i = 0; i < icons->childCount(); ++i)
        _playerIcons.emplace_back(icons->GetChild(i)->gameObject().GetComponent<engine::ui::Image>());
}

}  // namespace MainMenu
