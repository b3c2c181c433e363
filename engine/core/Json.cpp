/*
 * Parses without exceptions: the false argument turns bad input into a discarded value, which
 * becomes nullopt.
 */
#include "engine/core/Json.h"

namespace engine {

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        Log::Error(std::string(what) + ": malformed json");
        return std::nullopt;
    }
    return j;
}

}  // namespace engine
