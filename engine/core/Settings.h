#pragma once
// The key-value settings store, persisted to a JSON file in the user's data folder.
// Writes are atomic (temporary file, then rename). A damaged file is reported, kept aside
// and treated as empty.
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes now; returns false (and logs) when the file cannot be written.
    static bool Save();

    // Where the store lives; by default `settings.json` in Application::persistentDataPath().
    // Changing it drops what is in memory and reads the new file.
    static void SetStoragePath(const std::string& filePath);
    static std::string storagePath();
    // Called by the engine at the end of each frame and at quit.
    static void FlushIfDirty();
};

using PlayerPrefs = Settings;

}  // namespace engine
