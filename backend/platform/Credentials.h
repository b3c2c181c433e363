#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "backend/platform/GameServicesSignIn.h"

namespace backend {

// What the game signs in to the backend with: the platform's public id as the user name and a
// random secret of this installation as the password (never the id, never a visible name).
struct PlatformCredentials {
    std::string UserName;
    std::string Password;
};

// UserDataFolder()/"install-secret".
std::filesystem::path DefaultInstallSecretPath();

// The installation's secret (64 hex digits) from `file`, made on first use in a file only the
// user may read. A damaged file is replaced (the old account then no longer accepts this
// installation). Nothing when the file can be neither read nor written.
std::optional<std::string> LoadOrCreateInstallSecret(const std::filesystem::path& file);

std::optional<PlatformCredentials> MakePlatformCredentials(const LocalUser& user,
                                                           const std::filesystem::path& secretFile);

}  // namespace backend
