#pragma once
// Which sign-in the login takes on this platform: the Android game services, Game Center, or the
// desktop's own (the system user, or a name and password typed into the login form).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

enum class SignInPath { GameServices, GameCenter, Desktop };

// What this build runs as: a desktop build signs in as a desktop.
SignInPath NativeSignInPath();

// "games-services", "game-center", "desktop"; nothing for any other text.
std::optional<SignInPath> ParseSignInPath(std::string_view text);
const char* SignInPathName(SignInPath path);

// A 32-bit hash of `text` (FNV-1a) that is the same on every run and every machine.
std::uint32_t StableHash(std::string_view text);

}  // namespace backend
