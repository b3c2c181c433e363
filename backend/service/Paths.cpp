/*
 * Picks the first usable base for the user's data, makes the game's folder under it and returns
 * the path.
 */
#include "backend/service/Paths.h"

#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace backend {

std::filesystem::path UserDataFolder() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        base = std::filesystem::path(entry->pw_dir) / ".local" / "share";
    } else {
        base = std::filesystem::current_path();
    }
    auto folder = base / "quorvex";
    std::error_code error;
    // create_directories is true only when it made the folder, so an existing one keeps its
    // permissions. Errors end in the error code, so the path comes back even when creation failed.
    if (std::filesystem::create_directories(folder, error)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     error);
    }
    return folder;
}

}  // namespace backend
