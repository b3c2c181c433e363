#pragma once
// What the after-match screen leaves for the main menu: whether the match took the player to a
// new rank. Saved as {"IsLvlUp": ...} under the settings key "T".
#include "engine/core/Json.h"

struct NetworkSettings {
    bool IsLvlUp = false;
};
QUORVEX_JSON_RECORD(NetworkSettings, IsLvlUp)
