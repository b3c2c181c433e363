#pragma once
// Keeps one record, as JSON with its field names as keys, under the settings key "T". Every
// record type shares the key, so saving one replaces whatever was saved before.
//
// A record type declares its mapping with QUORVEX_JSON_RECORD(Type, field, ...).
#include <optional>
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Settings.h"

namespace GameSparks::NetworkFramework::Project::Scripts::Expand {

class SaveManager {
public:
    static constexpr const char* Key = "T";

    template <class T>
    static void Save(const T& serializedObject) {
        engine::Settings::SetString(Key, engine::ToJson(serializedObject));
    }

    // Nothing when the entry is absent or empty. A damaged entry (hand-edited or cut short)
    // is logged and reads as nothing too, so the menu that restores it at start-up still opens.
    template <class T>
    static std::optional<T> Restore() {
        const std::string text = engine::Settings::GetString(Key, "");
        if (text.empty()) return std::nullopt;
        return engine::FromJson<T>(text, "saved record \"T\"");
    }
};

}  // namespace GameSparks::NetworkFramework::Project::Scripts::Expand
