/*
 * Converts the account records to and from JSON under fixed keys and keeps the cache of the
 * current records. Readers touch only the keys that are present, so reading onto a filled record
 * merges into it. A setter replaces a whole record and then raises the update event.
 */
#include "online/AccountRecords.h"

#include "engine/core/Engine.h"

namespace {

template <class T>
void Read(const nlohmann::json& j, const char* key, T& field) {
    // A null counts as a missing key: {"tag": null} leaves the field as it was, where get_to would
    // throw on a null for a string or a number.
    if (auto it = j.find(key); it != j.end() && !it->is_null()) it->get_to(field);
}

}  // namespace

void to_json(nlohmann::json& j, const AccountInfo& v) {
    j = {{"gameSparksId", v.GameSparksId},
         {"googleId", v.GoogleId},
         {"googleAvatarUrl", v.GoogleAvatarUrl},
         {"displayName", v.DisplayName},
         {"tag", v.Tag},
         {"isOnline", v.IsOnline},
         {"currency1", v.Currency1},
         {"currency2", v.Currency2},
         {"currentSkinIndex", v.CurrentSkinIndex}};
}

void from_json(const nlohmann::json& j, AccountInfo& v) {
    Read(j, "gameSparksId", v.GameSparksId);
    Read(j, "googleId", v.GoogleId);
    Read(j, "googleAvatarUrl", v.GoogleAvatarUrl);
    Read(j, "displayName", v.DisplayName);
    Read(j, "tag", v.Tag);
    Read(j, "isOnline", v.IsOnline);
    Read(j, "currency1", v.Currency1);
    Read(j, "currency2", v.Currency2);
    Read(j, "currentSkinIndex", v.CurrentSkinIndex);
}

void to_json(nlohmann::json& j, const FriendsInfo& v) {
    j = {{"friends", v.Friends}, {"outRequest", v.OutRequest}, {"inRequest", v.InRequest}, {"blackList", v.BlackList}};
}

void from_json(const nlohmann::json& j, FriendsInfo& v) {
    Read(j, "friends", v.Friends);
    Read(j, "outRequest", v.OutRequest);
    Read(j, "inRequest", v.InRequest);
    Read(j, "blackList", v.BlackList);
}

void to_json(nlohmann::json& j, const StatisticsInfo& v) {
    // The key is "tripleKills" although the field is spelled TrippleKills; the reader below must
    // use the same key or the count is lost on a round trip.
    j = {{"experience", v.Experience},
         {"kills", v.Kills},
         {"doubleKills", v.DoubleKills},
         {"tripleKills", v.TrippleKills},
         {"wins", v.Wins},
         {"battles", v.Battles},
         {"lootPickUps", v.LootPickUps},
         {"gunsPickUps", v.GunsPickUps},
         {"vehiclePickUps", v.VehiclePickUps}};
}

void from_json(const nlohmann::json& j, StatisticsInfo& v) {
    Read(j, "experience", v.Experience);
    Read(j, "kills", v.Kills);
    Read(j, "doubleKills", v.DoubleKills);
    Read(j, "tripleKills", v.TrippleKills);
    Read(j, "wins", v.Wins);
    Read(j, "battles", v.Battles);
    Read(j, "lootPickUps", v.LootPickUps);
    Read(j, "gunsPickUps", v.GunsPickUps);
    Read(j, "vehiclePickUps", v.VehiclePickUps);
}

std::shared_ptr<FullAccountData> FullAccountData::Asset() {
    // The slot is taken by reference, so the first call fills the engine's own slot and later
    // calls find the same cache.
    auto& slot = engine::Engine::Current().SingletonSlot<std::shared_ptr<FullAccountData>>();
    if (!slot) slot = std::make_shared<FullAccountData>();
    return slot;
}

void FullAccountData::SetAccountInfo(std::optional<::AccountInfo> value) {
    // Stored before the event, so a listener that reads the cache already sees the new record, or
    // its absence.
    _accountInfo = std::move(value);
    OnDataUpdated.Invoke(*this);
}

void FullAccountData::SetFriendsInfo(std::optional<::FriendsInfo> value) {
    _friendsInfo = std::move(value);
    OnDataUpdated.Invoke(*this);
}

void FullAccountData::SetStatisticsInfo(std::optional<::StatisticsInfo> value) {
    _statisticsInfo = std::move(value);
    OnDataUpdated.Invoke(*this);
}
