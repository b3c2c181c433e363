#pragma once

#include <cstdint>
#include <string_view>

namespace engine::Hash {

// 32-bit FNV-1a over the bytes of the text: the same on every platform and run, unlike std::hash.
constexpr uint32_t Fnv1a32(std::string_view text) {
    uint32_t h = 2166136261u;
    for (const char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace engine::Hash
