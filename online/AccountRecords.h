#pragma once
// The account records the backend's answers carry (fixed lower-camel JSON keys) and the account
// cache that the menus and the match read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/service/DataObject.h"
#include "engine/core/Event.h"
#include "network/AccountRecordTypes.h"

// Missing keys keep their defaults; a value of the wrong type throws nlohmann::json's error.
void to_json(nlohmann::json& j, const AccountInfo& v);
void from_json(const nlohmann::json& j, AccountInfo& v);
void to_json(nlohmann::json& j, const FriendsInfo& v);
void from_json(const nlohmann::json& j, FriendsInfo& v);
void to_json(nlohmann::json& j, const StatisticsInfo& v);
void from_json(const nlohmann::json& j, StatisticsInfo& v);

// A record read from one object of an answer's script data; nothing when the object is absent
// or does not read as the record.
template <class T>
std::optional<T> ReadRecord(const backend::DataObject& data, const std::string& key) {
    std::optional<backend::DataObject> object = data.GetObject(key);
    if (!object) return std::nullopt;
    try {
        return object->Json().template get<T>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The signed-in player's records. One instance serves every backend hub for the whole run;
// every setter raises OnDataUpdated, also when it clears a record.
class FullAccountData {
public:
    // The run's instance (one per engine).
    static std::shared_ptr<FullAccountData> Asset();

    const std::optional<::AccountInfo>& AccountInfo() const { return _accountInfo; }
    void SetAccountInfo(std::optional<::AccountInfo> value);
    const std::optional<::FriendsInfo>& FriendsInfo() const { return _friendsInfo; }
    void SetFriendsInfo(std::optional<::FriendsInfo> value);
    const std::optional<::StatisticsInfo>& StatisticsInfo() const { return _statisticsInfo; }
    void SetStatisticsInfo(std::optional<::StatisticsInfo> value);
    void ForceUpdate() { OnDataUpdated.Invoke(*this); }
    // The skin the backend confirmed, into the account record without an event (ForceUpdate
    // tells the listeners); nothing without an account record.
    void StoreSkinIndex(int skinIndex) {
        if (_accountInfo) _accountInfo->CurrentSkinIndex = skinIndex;
    }

    engine::Event<FullAccountData&> OnDataUpdated;

private:
    std::optional<::AccountInfo> _accountInfo;
    std::optional<::FriendsInfo> _friendsInfo;
    std::optional<::StatisticsInfo> _statisticsInfo;
};
