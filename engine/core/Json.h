#pragma once
// JSON through nlohmann_json. Records with fixed keys declare their mapping with
// QUORVEX_JSON_RECORD(Type, field, ...): missing keys keep the field's default.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

using Json = nlohmann::json;

// Malformed text is logged and gives nothing.
std::optional<Json> ParseJson(std::string_view text, std::string_view what = "json");

template <class T>
std::optional<T> FromJson(std::string_view text, std::string_view what = "json") {
    auto j = ParseJson(text, what);
    if (!j) return std::nullopt;
    try {
        return j->get<T>();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + ": unexpected shape: " + e.what());
        return std::nullopt;
    }
}

template <class T>
std::string ToJson(const T& value) {
    return Json(value).dump();
}

}  // namespace engine

#define QUORVEX_JSON_RECORD(Type, ...) NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Type, __VA_ARGS__)
