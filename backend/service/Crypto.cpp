/*
 * Wraps libsodium for random values and password hashes. The functions that use the library call
 * EnsureSodium first, so callers need no set-up step but may get its exception.
 */
#include "backend/service/Crypto.h"

#include <array>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <sodium.h>

namespace backend {

void EnsureSodium() {
    static std::once_flag once;
    static bool ready = false;
    // sodium_init gives 1 when already initialised, hence `>= 0`. A failure is remembered: later
    // calls throw without trying again.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

std::string RandomHex(std::size_t byteCount) {
    EnsureSodium();
    std::vector<unsigned char> bytes(byteCount);
    randombytes_buf(bytes.data(), bytes.size());
    // sodium_bin2hex also writes a terminator: 16 bytes need 33 characters, and pop_back leaves
    // 32.
    std::string hex(byteCount * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    sodium_memzero(bytes.data(), bytes.size());
    return hex;
}

std::uint32_t RandomBelow(std::uint32_t upperBound) {
    EnsureSodium();
    return upperBound == 0 ? 0 : randombytes_uniform(upperBound);
}

std::optional<std::string> HashPassword(std::string_view password, PasswordHashCost cost) {
    EnsureSodium();
    const auto ops =
        cost == PasswordHashCost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    const auto mem =
        cost == PasswordHashCost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), ops, mem) != 0) {
        return std::nullopt;
    }
    return std::string(out.data());
}

bool VerifyPassword(const std::string& storedHash, std::string_view password) {
    EnsureSodium();
    // The limit includes the terminator, which the zeroed array supplies after the copy.
    if (storedHash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    std::array<char, crypto_pwhash_STRBYTES> stored{};
    storedHash.copy(stored.data(), storedHash.size());
    // Salt and cost are read from the stored hash, so hashes of either cost level verify.
    return crypto_pwhash_str_verify(stored.data(), password.data(), password.size()) == 0;
}

}  // namespace backend
