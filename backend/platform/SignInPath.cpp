/*
 * Translates sign-in paths to their option texts and back, and hashes text with FNV-1a.
 */
#include "backend/platform/SignInPath.h"

namespace backend {

SignInPath NativeSignInPath() { return SignInPath::Desktop; }

std::optional<SignInPath> ParseSignInPath(std::string_view text) {
    // SignInPathName is the only table of names; a new path needs an entry in this list too, or
    // its name would not parse.
    for (SignInPath path : {SignInPath::GameServices, SignInPath::GameCenter, SignInPath::Desktop}) {
        if (text == SignInPathName(path)) {
            return path;
        }
    }
    return std::nullopt;
}

const char* SignInPathName(SignInPath path) {
    switch (path) {
        case SignInPath::GameServices: return "games-services";
        case SignInPath::GameCenter: return "game-center";
        case SignInPath::Desktop: return "desktop";
    }
    return "desktop";
}

std::uint32_t StableHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (char c : text) {
        // Without the cast, a signed char of 0xE9 would be extended to 0xFFFFFFE9 and the hash
        // would differ between machines.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace backend
