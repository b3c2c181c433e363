#pragma once
// The main menu's content: its scene ("MainMenu") and the interface texts of the three
// languages.
#include <string>
#include <vector>

namespace content {

struct MenuScene;

// Registers the text assets "RU_TEXT", "UKR_TEXT" and "EN_TEXT". Idempotent.
void RegisterMenuTexts();
// Every key the texts hold (the same in each language).
std::vector<std::string> MenuTextKeys();

// The main menu's pages, tabs, swipers and the managers they need, under the scene's canvas.
void BuildMainMenu(MenuScene& scene);

}  // namespace content
