#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

// Typed reads of one JSON object from outside (script data, errors, message data).
// A missing key or a value of another type reads as nothing; nothing here throws.
class DataObject {
public:
    DataObject();
    // Anything that is not an object reads as an empty object.
    explicit DataObject(nlohmann::json value);

    bool Empty() const;
    bool Contains(const std::string& key) const;

    std::optional<std::string> GetString(const std::string& key) const;
    // Integers only, and only when they fit 32 bits.
    std::optional<std::int32_t> GetInt(const std::string& key) const;
    std::optional<std::int64_t> GetLong(const std::string& key) const;
    std::optional<bool> GetBool(const std::string& key) const;
    std::optional<DataObject> GetObject(const std::string& key) const;
    // A list whose elements are not all of the asked type reads as nothing.
    std::optional<std::vector<std::string>> GetStringList(const std::string& key) const;
    std::optional<std::vector<DataObject>> GetObjectList(const std::string& key) const;

    const nlohmann::json& Json() const { return _json; }
    // JSON text with credentials masked (see MaskCredentials).
    std::string JsonText() const;

private:
    nlohmann::json _json;
};

// Copy of `value` in which every value stored under a credential key ("password",
// "sessionToken", "accessToken"), at any depth, is replaced by "****".
nlohmann::json MaskCredentials(const nlohmann::json& value);
// Masked JSON text; never throws (invalid UTF-8 is replaced).
std::string MaskedJsonText(const nlohmann::json& value);

}  // namespace backend
