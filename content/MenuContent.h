#pragma once
// The main menu's content: its scene ("MainMenu") and the interface texts of the three
// languages.
#include <string>
#include <vector>

namespace content {

// Registers the text assets "RU_TEXT", "UKR_TEXT" and "EN_TEXT". Idempotent.
void RegisterMenuTexts();
// Every key the texts hold (the same in each language).
std::vector<std::string> MenuTextKeys();

}  // namespace content
