#pragma once

#include <filesystem>

namespace backend {

// The folder for this user's game data: $XDG_DATA_HOME/quorvex, else ~/.local/share/quorvex
// (created, readable by the user only). Falls back to the working folder without a home.
std::filesystem::path UserDataFolder();

}  // namespace backend
