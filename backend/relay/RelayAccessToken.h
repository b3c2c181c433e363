#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace backend {

// A fresh random access token (32 hex characters) for one participant of one match.
std::string GenerateAccessToken();

// What the relay server keeps of a token: its BLAKE2b-256 digest, never the token itself.
using AccessTokenDigest = std::array<std::uint8_t, 32>;
AccessTokenDigest DigestAccessToken(std::string_view token);

}  // namespace backend
