#pragma once
// The main menu's finish, laid over what the menu's pages build: the search panel pops in with a
// flash behind it and its numbers fading in, and every scroll list tells a drag from a tap.
#include "content/Scenes.h"

namespace content {

// After the menu's pages and the social canvas are built.
void DressMainMenu(MenuScene& scene);

}  // namespace content
