#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

// How much work one password hash costs. Interactive is libsodium's recommended level for
// logins; Minimum exists so tests with many accounts stay quick.
enum class PasswordHashCost { Interactive, Minimum };

// Initialises libsodium once; throws std::runtime_error when it cannot.
void EnsureSodium();

// `byteCount` random bytes from libsodium as lower-case hex.
std::string RandomHex(std::size_t byteCount);
// Uniform in [0, upperBound).
std::uint32_t RandomBelow(std::uint32_t upperBound);

// Salted hash in libsodium's crypto_pwhash_str form; nothing when hashing fails (out of memory).
std::optional<std::string> HashPassword(std::string_view password, PasswordHashCost cost);
bool VerifyPassword(const std::string& storedHash, std::string_view password);

}  // namespace backend
