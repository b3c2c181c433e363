#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/service/Database.h"

namespace backend {

struct AccountRecord {
    std::string Id;
    std::string UserName;
    std::string DisplayName;
    int Tag = 0;
    std::string AvatarUrl;
    int Currency1 = 0;
    int Currency2 = 0;
    int SkinIndex = 0;
};

struct StatisticsRecord {
    int Experience = 0;
    int Kills = 0;
    int DoubleKills = 0;
    int TripleKills = 0;
    int Wins = 0;
    int Battles = 0;
    int LootPickUps = 0;
    int GunsPickUps = 0;
    int VehiclePickUps = 0;
};

// Ids in the order the relations were made.
struct FriendTable {
    std::vector<std::string> Friends;
    std::vector<std::string> OutRequests;
    std::vector<std::string> InRequests;
    std::vector<std::string> BlackList;
};

struct MatchResultRecord {
    std::string MatchId;
    int Place = 0;
    int Kills = 0;
    int LootPickUps = 0;
    int GunsPickUps = 0;
    int VehiclePickUps = 0;
    bool IsWinner = false;
    int Experience = 0;
};

// Accounts, statistics, friend relations and match results in SQLite.
class AccountStore {
public:
    explicit AccountStore(const std::string& path);

    // The writes from here to CommitBatch() reach the disk in one commit (and are lost together
    // when it fails).
    void BeginBatch();
    // False (and the batch rolled back) when its writes did not all reach the disk.
    bool CommitBatch();

    enum class CreateOutcome { Created, UserNameTaken, NoFreeTag };
    CreateOutcome CreateAccount(const std::string& userName, const std::string& displayName,
                                const std::string& passwordHash, AccountRecord& created);

    std::optional<AccountRecord> FindById(const std::string& id);
    std::optional<AccountRecord> FindByUserName(const std::string& userName);
    std::optional<AccountRecord> FindByDisplayName(const std::string& displayName, int tag);
    std::optional<std::string> PasswordHash(const std::string& id);

    // A new name gets a fresh tag free for that name; false when the name has none left.
    bool SetDisplayName(const std::string& id, const std::string& displayName, int& tag);
    void SetSkin(const std::string& id, int skinIndex);

    StatisticsRecord Statistics(const std::string& id);
    // Stores the result and adds it to the totals; false when this player already has a result
    // for that match (nothing changes then).
    bool AddMatchResult(const std::string& id, const MatchResultRecord& result, StatisticsRecord& totals);

    FriendTable Friends(const std::string& id);
    bool AreFriends(const std::string& a, const std::string& b);
    bool HasRequest(const std::string& from, const std::string& to);
    bool IsBlocked(const std::string& blocker, const std::string& blocked);
    void AddRequest(const std::string& from, const std::string& to);
    void RemoveRequest(const std::string& from, const std::string& to);
    void AddFriendship(const std::string& a, const std::string& b);
    void RemoveFriendship(const std::string& a, const std::string& b);
    void Block(const std::string& blocker, const std::string& blocked);
    void Unblock(const std::string& blocker, const std::string& blocked);

private:
    std::optional<int> FreeTag(const std::string& displayName);
    // The first column of each row `sql` gives for `id`.
    std::vector<std::string> Ids(SqlText sql, const std::string& id);
    // Whether `sql`, bound to two ids, gives a row.
    bool Exists(SqlText sql, const std::string& first, const std::string& second);
    void Run(SqlText sql, const std::string& first, const std::string& second);

    Database _db;
    bool _batch = false;
};

}  // namespace backend
