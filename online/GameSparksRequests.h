#pragma once
// The backend event requests of the game, one wrapper each. Every wrapper takes the hub first,
// builds its request with the hub's CreateRequest, logs the answer's errors and then calls its
// callback anyway; a record missing from an answer reaches the callback as nothing.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/service/BackendTypes.h"
#include "online/AccountRecords.h"

class GameSparksManager;

class GameSparksFriends {
public:
    using AnswerCallback = std::function<void(const backend::Answer&)>;

    // "name#tag": the name before the first "#", a four-character integer tag after the last.
    // Throws std::invalid_argument("Wow, wow, wow, add more check") and sends nothing otherwise.
    static void FriendAddByName(GameSparksManager& hub, const std::string& fullName);
    static void FriendRemove(GameSparksManager& hub, const std::string& friendGsId, bool isInRequest, bool blockUser,
                             AnswerCallback onGet);
    static void FriendAdd(GameSparksManager& hub, const std::string& friendGsId, bool isInRequest, AnswerCallback onGet,
                          std::function<void(const std::string&)> isBlockedAction = {});
    // An empty id asks for the own table; asking for the own id by name also raises the event hub's
    // OnGetFriendsTableUpdate.
    static void FriendsInfoGetRequest(GameSparksManager& hub, const std::string& gameSparksId,
                                      std::function<void(const std::optional<FriendsInfo>&)> onGet);
    static void RemoveFromBlackList(GameSparksManager& hub, const std::string& removeId, AnswerCallback onGet);
};

class GameSparksProfiles {
public:
    using AnswerCallback = std::function<void(const backend::Answer&)>;

    static void DisplayNameSetRequest(GameSparksManager& hub, const std::string& displayName, AnswerCallback onGet);
    static void AccountInfoGetRequest(GameSparksManager& hub, const std::string& gameSparksId,
                                      std::function<void(const std::optional<AccountInfo>&)> onGet);
    // In the order of `ids`; with no ids nothing is sent and the callback runs at once.
    static void LoadProfiles(GameSparksManager& hub, const std::vector<std::string>& ids,
                             std::function<void(const std::vector<AccountInfo>&)> onGet);
    static void StatisticsInfoGetRequest(GameSparksManager& hub, const std::string& gameSparksId,
                                         std::function<void(const std::optional<StatisticsInfo>&)> onGet);
    // The stored skin id (0 when the answer has none); `failed` when the answer carried errors.
    static void SkinSetRequest(GameSparksManager& hub, int skinId,
                               std::function<void(int skinId, bool failed)> onSkinApply);
};

class GameSparksMatchmaking {
public:
    using AnswerCallback = std::function<void(const backend::Answer&)>;

    static void TeamMatchFind(GameSparksManager& hub, const std::vector<std::string>& partyMembers,
                              const std::string& matchShortCode, const std::string& matchGroupCode, int skill,
                              AnswerCallback onGet);
    static void TeamMatchFind(GameSparksManager& hub, const std::string& matchShortCode,
                              const std::string& matchGroupCode, int skill, AnswerCallback onGet);
    static void MatchPostDataRequest(GameSparksManager& hub, int kills, int usersLeft, int lootPickUps, int gunPickUps,
                                     int vehiclePickUps, bool isWinner, AnswerCallback onGet);
};
