/*
 * Makes access tokens and their digests with libsodium, which each function initialises first.
 */
#include "backend/relay/RelayAccessToken.h"

#include <sodium.h>

#include <stdexcept>

namespace backend {

namespace {

void EnsureSodium() {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    static const int ready = sodium_init();
    if (ready < 0) {
        throw std::runtime_error("libsodium failed to initialise");
    }
}

}  // namespace

std::string GenerateAccessToken() {
    EnsureSodium();
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // 16 bytes give 32 hex digits, plus the terminating zero.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return std::string(hex);
}

AccessTokenDigest DigestAccessToken(std::string_view token) {
    EnsureSodium();
    AccessTokenDigest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return digest;
}

}  // namespace backend
