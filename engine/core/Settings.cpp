/*
 * Keeps settings in one in-memory JSON object, read from disk on first use and written back as a
 * whole. Getters go through Find and setters through Put; both load the file first, so callers
 * need no set-up step. A change only marks the store dirty, and Save or FlushIfDirty carries it to
 * disk. The store is one static shared by every call, with no lock around it.
 */
#include "engine/core/Settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct Store {
    bool loaded = false;
    bool dirty = false;
    std::string path;
    Json data = Json::object();  // {"int": {}, "float": {}, "string": {}}
};

Store& S() {
    static Store s;
    return s;
}

const char* kKinds[] = {"int", "float", "string"};

// Guarantees that the three buckets exist as objects, which is why other functions index
// data[kind] without checking. A file holding {"int": 5} gets an empty int bucket in place of the
// 5.
void Normalise(Json& data) {
    if (!data.is_object()) data = Json::object();
    for (const char* k : kKinds)
        if (!data.contains(k) || !data[k].is_object()) data[k] = Json::object();
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    // Set before reading, so a file that fails to load is not tried again on each access.
    s.loaded = true;
    if (s.path.empty()) s.path = (fs::path(Application::persistentDataPath()) / "settings.json").string();
    s.data = Json::object();
    std::error_code ec;
    if (fs::exists(s.path, ec)) {
        std::ifstream in(s.path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        bool ok = static_cast<bool>(in) || in.eof();
        // Parsing runs with exceptions off and reports bad text as a discarded value; a failed
        // read is turned into the same value so that one check covers both.
        Json parsed = ok ? Json::parse(buffer.str(), nullptr, false) : Json(Json::value_t::discarded);
        if (parsed.is_discarded() || !parsed.is_object()) {
            // Keep the damaged file for inspection instead of overwriting it on the next save.
            std::string aside = s.path + ".damaged";
            fs::rename(s.path, aside, ec);
            Log::Error("settings file '" + s.path + "' is damaged; kept aside as '" + aside + "' and starting empty");
        } else {
            s.data = std::move(parsed);
        }
    }
    Normalise(s.data);
}

// The result points into the live store, so use it before the next change to the settings.
Json* Find(std::string_view key, const char* kind) {
    Load();
    Json& bucket = S().data[kind];
    auto it = bucket.find(std::string(key));
    return it == bucket.end() ? nullptr : &*it;
}

void EraseEverywhere(std::string_view key) {
    for (const char* k : kKinds) S().data[k].erase(std::string(key));
}

void Put(std::string_view key, const char* kind, Json value) {
    Load();
    // Clearing all buckets first keeps a key to one type: after SetInt("a", 1) and SetFloat("a",
    // 2), GetInt("a") returns its default.
    EraseEverywhere(key);
    S().data[kind][std::string(key)] = std::move(value);
    S().dirty = true;
}
}  // namespace

bool Settings::HasKey(std::string_view key) {
    Load();
    for (const char* k : kKinds)
        if (S().data[k].contains(std::string(key))) return true;
    return false;
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    Json* v = Find(key, "int");
    // The bucket's name does not prove the type, since a loaded file may hold text under "int";
    // such a value yields the default.
    return (v && v->is_number_integer()) ? v->get<int>() : defaultValue;
}
void Settings::SetInt(std::string_view key, int value) { Put(key, "int", value); }

float Settings::GetFloat(std::string_view key, float defaultValue) {
    Json* v = Find(key, "float");
    return (v && v->is_number()) ? v->get<float>() : defaultValue;
}
void Settings::SetFloat(std::string_view key, float value) { Put(key, "float", value); }

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    Json* v = Find(key, "string");
    return (v && v->is_string()) ? v->get<std::string>() : std::string(defaultValue);
}
void Settings::SetString(std::string_view key, std::string_view value) { Put(key, "string", std::string(value)); }

void Settings::DeleteKey(std::string_view key) {
    Load();
    EraseEverywhere(key);
    S().dirty = true;
}

void Settings::DeleteAll() {
    Load();
    S().data = Json::object();
    Normalise(S().data);
    S().dirty = true;
}

bool Settings::Save() {
    Load();
    Store& s = S();
    std::error_code ec;
    fs::path target(s.path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // One temporary file per process: two games sharing a data folder must not move each
    // other's half-written file into place.
    const std::string tmp = s.path + "." + std::to_string(::getpid()) + ".tmp";
    const std::string text = s.data.dump(2);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        Log::Error("settings could not be written to '" + tmp + "'");
        return false;
    }
    std::size_t written = 0;
    // A single write may accept fewer bytes than asked, so continue from where it stopped.
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Error("settings could not be written to '" + tmp + "'");
        return false;
    }
    // The temporary file sits beside the target, which lets the rename replace the old file in one
    // step.
    fs::rename(tmp, target, ec);
    if (ec) {
        ::unlink(tmp.c_str());
        Log::Error("settings could not be moved into place at '" + s.path + "': " + ec.message());
        return false;
    }
    // Reached only on success; after a failure the store stays dirty and the next FlushIfDirty
    // tries again.
    s.dirty = false;
    return true;
}

void Settings::SetStoragePath(const std::string& filePath) {
    Store& s = S();
    // Pending changes belong to the old path, so they are written before the reset. Clearing the
    // store also clears `loaded`, which makes the next access read the new file.
    if (s.loaded && s.dirty) Save();
    s = Store{};
    s.path = filePath;
}

std::string Settings::storagePath() {
    Load();
    return S().path;
}

void Settings::FlushIfDirty() {
    // Does not call Load, so a run that never uses settings causes no file access here.
    if (S().loaded && S().dirty) Save();
}

}  // namespace engine
