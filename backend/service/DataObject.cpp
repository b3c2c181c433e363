/*
 * Gives typed, read-only access to a JSON object and makes masked copies of JSON for logging. The
 * constructors guarantee that `_json` is an object, which the getters rely on. They do not
 * convert: a missing key and a value of the wrong kind both give nothing. Nested objects and lists
 * are returned as copies.
 */
#include "backend/service/DataObject.h"

#include <array>
#include <limits>
#include <string_view>

namespace backend {
namespace {

// Compared exactly, including case. A new credential field must be added here, or its value
// appears in masked text.
constexpr std::array<std::string_view, 3> kCredentialKeys = {"password", "sessionToken", "accessToken"};

bool IsCredentialKey(std::string_view key) {
    for (auto credential : kCredentialKeys) {
        if (key == credential) {
            return true;
        }
    }
    return false;
}

// The pointer refers into `object` and is valid only while that stays unchanged.
const nlohmann::json* Find(const nlohmann::json& object, const std::string& key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

DataObject::DataObject() : _json(nlohmann::json::object()) {}

// Text, arrays, numbers and null become an empty object instead of an error.
DataObject::DataObject(nlohmann::json value) : _json(value.is_object() ? std::move(value) : nlohmann::json::object()) {}

bool DataObject::Empty() const { return _json.empty(); }

bool DataObject::Contains(const std::string& key) const { return Find(_json, key) != nullptr; }

std::optional<std::string> DataObject::GetString(const std::string& key) const {
    const auto* value = Find(_json, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::int64_t> DataObject::GetLong(const std::string& key) const {
    const auto* value = Find(_json, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // nlohmann counts unsigned values as integers too, so this test must come first.
    // 9223372036854775808, one above the largest signed value, gives nothing instead of turning
    // negative. Fractional types such as 3.0 also give nothing.
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    }
    return std::nullopt;
}

// Out-of-range numbers are refused, not cut down: 2147483648 gives nothing.
std::optional<std::int32_t> DataObject::GetInt(const std::string& key) const {
    auto number = GetLong(key);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*number);
}

std::optional<bool> DataObject::GetBool(const std::string& key) const {
    const auto* value = Find(_json, key);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<DataObject> DataObject::GetObject(const std::string& key) const {
    const auto* value = Find(_json, key);
    if (value == nullptr || !value->is_object()) {
        return std::nullopt;
    }
    return DataObject(*value);
}

// All or nothing: ["a", 1] gives nothing, while an empty array gives an empty list, so callers can
// tell it from a missing key.
std::optional<std::vector<std::string>> DataObject::GetStringList(const std::string& key) const {
    const auto* value = Find(_json, key);
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const auto& element : *value) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        list.push_back(element.get<std::string>());
    }
    return list;
}

// As strict as GetStringList: a single element that is not an object rejects the whole list.
std::optional<std::vector<DataObject>> DataObject::GetObjectList(const std::string& key) const {
    const auto* value = Find(_json, key);
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<DataObject> list;
    list.reserve(value->size());
    for (const auto& element : *value) {
        if (!element.is_object()) {
            return std::nullopt;
        }
        list.emplace_back(element);
    }
    return list;
}

std::string DataObject::JsonText() const { return MaskedJsonText(_json); }

// Works on a copy at every depth: {"a": [{"password": "x"}]} becomes {"a": [{"password":
// "****"}]}. A credential key has its whole value replaced, even if that is an object or a list.
// Text inside plain strings is not searched.
nlohmann::json MaskCredentials(const nlohmann::json& value) {
    if (value.is_object()) {
        nlohmann::json masked = nlohmann::json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            masked[it.key()] = IsCredentialKey(it.key()) ? nlohmann::json("****") : MaskCredentials(it.value());
        }
        return masked;
    }
    if (value.is_array()) {
        nlohmann::json masked = nlohmann::json::array();
        for (const auto& element : value) {
            masked.push_back(MaskCredentials(element));
        }
        return masked;
    }
    return value;
}

std::string MaskedJsonText(const nlohmann::json& value) {
    // Invalid UTF-8 is replaced, since dump would otherwise throw and logging a bad message would
    // fail.
    return MaskCredentials(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace backend
