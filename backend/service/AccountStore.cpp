/*
 * Keeps accounts, statistics, friendships, requests, blocks and match results in one SQLite
 * database. The constructor checks the schema version and creates the tables if needed; after that
 * the methods prepare a statement, bind their arguments and turn rows into plain records. Changes
 * that belong together run in a Database::Transaction and count only once Commit is reached, and a
 * caller can group many calls between BeginBatch and CommitBatch. Uniqueness rests on the table
 * constraints, so a clash on a guarded insert or update comes back as a return value.
 */
#include "backend/service/AccountStore.h"

#include <algorithm>
#include <limits>
#include <set>

#include "backend/service/Crypto.h"
#include "backend/service/Log.h"

namespace backend {
namespace {

// Tags run from 1000 to 1000 + 9000 - 1 = 9999.
constexpr int kFirstTag = 1000;
constexpr int kTagCount = 9000;  // four digits, never with a leading zero
constexpr int kSchemaVersion = 1;

// The counters are summed in SQLite's 64-bit integers and can outgrow an int. 2147483650 becomes
// 2147483647 here instead of wrapping to a negative number.
int Clamp32(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Reads by position, so the three SELECTs that feed it must list these eight columns in this
// order. Columns count from 0, while bound parameters count from 1.
AccountRecord ReadAccount(const Statement& row) {
    AccountRecord account;
    account.Id = row.ColumnText(0);
    account.UserName = row.ColumnText(1);
    account.DisplayName = row.ColumnText(2);
    account.Tag = row.ColumnInt32(3);
    account.AvatarUrl = row.ColumnText(4);
    account.Currency1 = row.ColumnInt32(5);
    account.Currency2 = row.ColumnInt32(6);
    account.SkinIndex = row.ColumnInt32(7);
    return account;
}

}  // namespace

AccountStore::AccountStore(const std::string& path) : _db(path) {
    auto version = _db.Prepare("PRAGMA user_version");
    // SQLite reports 0 for a database that has never set its user_version, so a new file goes on
    // to the setup below.
    const int current = version.Step() ? version.ColumnInt32(0) : 0;
    // Tables of an unknown later shape are refused before anything is written to them.
    if (current > kSchemaVersion) {
        throw DatabaseError("database was written by a newer version");
    }
    if (current == kSchemaVersion) {
        return;
    }
    // The tables and the version number are committed together. A setup that is cut short leaves
    // the version at 0, and the next opening starts it again.
    Database::Transaction transaction(_db);
    // A display name may be shared, but a name with its tag may not: Ann 1000 and Ann 1001 can
    // both exist, a second Ann 1000 cannot. The user name is unique by itself.
    _db.Execute(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id TEXT PRIMARY KEY,"
        " user_name TEXT NOT NULL UNIQUE,"
        " password_hash TEXT NOT NULL,"
        " display_name TEXT NOT NULL,"
        " tag INTEGER NOT NULL,"
        " avatar_url TEXT NOT NULL DEFAULT '',"
        " currency1 INTEGER NOT NULL DEFAULT 0,"
        " currency2 INTEGER NOT NULL DEFAULT 0,"
        " skin_index INTEGER NOT NULL DEFAULT 0,"
        " UNIQUE (display_name, tag))");
    // One row per account, added by CreateAccount with every counter at its default of 0.
    _db.Execute(
        "CREATE TABLE IF NOT EXISTS statistics ("
        " account_id TEXT PRIMARY KEY REFERENCES accounts(id),"
        " experience INTEGER NOT NULL DEFAULT 0,"
        " kills INTEGER NOT NULL DEFAULT 0,"
        " double_kills INTEGER NOT NULL DEFAULT 0,"
        " triple_kills INTEGER NOT NULL DEFAULT 0,"
        " wins INTEGER NOT NULL DEFAULT 0,"
        " battles INTEGER NOT NULL DEFAULT 0,"
        " loot_pick_ups INTEGER NOT NULL DEFAULT 0,"
        " guns_pick_ups INTEGER NOT NULL DEFAULT 0,"
        " vehicle_pick_ups INTEGER NOT NULL DEFAULT 0)");
    // A friendship is two rows, one for each direction, so a look-up by account_id alone finds all
    // friends of an account.
    _db.Execute(
        "CREATE TABLE IF NOT EXISTS friendships ("
        " account_id TEXT NOT NULL REFERENCES accounts(id),"
        " friend_id TEXT NOT NULL REFERENCES accounts(id),"
        " PRIMARY KEY (account_id, friend_id))");
    // One row per direction: a request from one account to another says nothing about the reverse.
    _db.Execute(
        "CREATE TABLE IF NOT EXISTS friend_requests ("
        " from_id TEXT NOT NULL REFERENCES accounts(id),"
        " to_id TEXT NOT NULL REFERENCES accounts(id),"
        " PRIMARY KEY (from_id, to_id))");
    _db.Execute(
        "CREATE TABLE IF NOT EXISTS blocks ("
        " blocker_id TEXT NOT NULL REFERENCES accounts(id),"
        " blocked_id TEXT NOT NULL REFERENCES accounts(id),"
        " PRIMARY KEY (blocker_id, blocked_id))");
    // The primary key allows one result per account and match. AddMatchResult relies on it to
    // count a match once.
    _db.Execute(
        "CREATE TABLE IF NOT EXISTS match_results ("
        " match_id TEXT NOT NULL,"
        " account_id TEXT NOT NULL REFERENCES accounts(id),"
        " place INTEGER NOT NULL,"
        " kills INTEGER NOT NULL,"
        " loot_pick_ups INTEGER NOT NULL,"
        " guns_pick_ups INTEGER NOT NULL,"
        " vehicle_pick_ups INTEGER NOT NULL,"
        " is_winner INTEGER NOT NULL,"
        " experience INTEGER NOT NULL,"
        " PRIMARY KEY (match_id, account_id))");
    _db.Execute("PRAGMA user_version = 1");
    transaction.Commit();
}

// A call while a batch is open does nothing, so batches do not nest and the first CommitBatch ends
// the batch.
void AccountStore::BeginBatch() {
    if (_batch) {
        return;
    }
    _db.Execute("BEGIN");
    // Set only after BEGIN has succeeded; if that throws, no batch is recorded as open.
    _batch = true;
}

// True means that nothing was lost, which includes the case of no open batch. False means that the
// writes of the batch are gone and the caller must not report them as stored.
bool AccountStore::CommitBatch() {
    if (!_batch) {
        return true;
    }
    // Cleared before anything can fail, so the next BeginBatch starts afresh whatever happens
    // below.
    _batch = false;
    // An error that made SQLite roll the whole transaction back leaves none open: what was
    // written before it is gone.
    if (!_db.InTransaction()) {
        return false;
    }
    try {
        _db.Execute("COMMIT");
        return true;
    } catch (const DatabaseError& error) {
        Log(LogLevel::Error, std::string("database: a commit failed: ") + error.what());
        try {
            // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
            // The rollback may itself find nothing left to undo, and that error is ignored.
            _db.Execute("ROLLBACK");
        } catch (const DatabaseError&) {
        }
        return false;
    }
}

// Tries random tags first and falls back to a full scan. The tag is not reserved: until the caller
// has stored it, the UNIQUE constraint is what guards the pair. Empty when all 9000 tags of the
// name are taken.
std::optional<int> AccountStore::FreeTag(const std::string& displayName) {
    // Each probe looks up a single pair. Even with half the tags of a name taken, all 16 probes
    // miss only once in 65536 times, so the scan below is rare.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int tag = kFirstTag + static_cast<int>(RandomBelow(kTagCount));
        auto probe = _db.Prepare("SELECT 1 FROM accounts WHERE display_name = ?1 AND tag = ?2");
        probe.Bind(1, displayName).Bind(2, tag);
        if (!probe.Step()) {
            return tag;
        }
    }
    // A crowded name: take the lowest free tag.
    std::set<int> used;
    // Reads at most 9000 rows, since the tags under one name are distinct.
    auto all = _db.Prepare("SELECT tag FROM accounts WHERE display_name = ?1");
    all.Bind(1, displayName);
    while (all.Step()) {
        used.insert(all.ColumnInt32(0));
    }
    for (int tag = kFirstTag; tag < kFirstTag + kTagCount; ++tag) {
        if (!used.contains(tag)) {
            return tag;
        }
    }
    return std::nullopt;
}

// `created` is written only when the outcome is Created; on the others it keeps what the caller
// had in it.
AccountStore::CreateOutcome AccountStore::CreateAccount(const std::string& userName, const std::string& displayName,
                                                        const std::string& passwordHash, AccountRecord& created) {
    // Answers the common case before a tag is searched for. The constraint checked at the insert
    // has the last word.
    if (FindByUserName(userName)) {
        return CreateOutcome::UserNameTaken;
    }
    const auto tag = FreeTag(displayName);
    if (!tag) {
        return CreateOutcome::NoFreeTag;
    }
    // The account and its statistics row must appear together, so neither counts before the
    // commit.
    Database::Transaction transaction(_db);
    AccountRecord account;
    account.Id = RandomHex(12);
    account.UserName = userName;
    account.DisplayName = displayName;
    account.Tag = *tag;
    auto insert = _db.Prepare(
        "INSERT INTO accounts (id, user_name, password_hash, display_name, tag) VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.Bind(1, account.Id).Bind(2, userName).Bind(3, passwordHash).Bind(4, displayName).Bind(5, *tag);
    if (!insert.RunUnlessConstraint()) {
        return CreateOutcome::UserNameTaken;
    }
    // AddMatchResult only updates this row and does not create it. Without it the results of the
    // account would add up to nothing.
    auto stats = _db.Prepare("INSERT INTO statistics (account_id) VALUES (?1)");
    stats.Bind(1, account.Id).Run();
    transaction.Commit();
    created = std::move(account);
    return CreateOutcome::Created;
}

// Empty when no account has the id. The column list is the one ReadAccount expects.
std::optional<AccountRecord> AccountStore::FindById(const std::string& id) {
    auto query = _db.Prepare(
        "SELECT id, user_name, display_name, tag, avatar_url, currency1, currency2, skin_index FROM accounts WHERE id "
        "= ?1");
    query.Bind(1, id);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadAccount(query);
}

// SQLite compares text byte by byte by default, so Ann and ann are two different user names.
std::optional<AccountRecord> AccountStore::FindByUserName(const std::string& userName) {
    auto query = _db.Prepare(
        "SELECT id, user_name, display_name, tag, avatar_url, currency1, currency2, skin_index FROM accounts"
        " WHERE user_name = ?1");
    query.Bind(1, userName);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadAccount(query);
}

// The UNIQUE constraint on the pair allows at most one match, so the first row is the whole
// answer.
std::optional<AccountRecord> AccountStore::FindByDisplayName(const std::string& displayName, int tag) {
    auto query = _db.Prepare(
        "SELECT id, user_name, display_name, tag, avatar_url, currency1, currency2, skin_index FROM accounts"
        " WHERE display_name = ?1 AND tag = ?2");
    query.Bind(1, displayName).Bind(2, tag);
    if (!query.Step()) {
        return std::nullopt;
    }
    return ReadAccount(query);
}

// AccountRecord does not carry the hash, so a caller that checks a password fetches it here. Empty
// for an unknown id.
std::optional<std::string> AccountStore::PasswordHash(const std::string& id) {
    auto query = _db.Prepare("SELECT password_hash FROM accounts WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) {
        return std::nullopt;
    }
    return query.ColumnText(0);
}

// The tag belongs to the name, so a new name brings a new tag, even if the old number would be
// free there. False covers an unknown id, a name without a free tag and a pair refused by the
// constraint; `tag` is then left alone.
bool AccountStore::SetDisplayName(const std::string& id, const std::string& displayName, int& tag) {
    auto current = FindById(id);
    if (!current) {
        return false;
    }
    // Setting the same name again keeps the tag. Without this check the account's own tag would
    // count as taken and the account would be given another.
    if (current->DisplayName == displayName) {
        tag = current->Tag;
        return true;
    }
    const auto freeTag = FreeTag(displayName);
    if (!freeTag) {
        return false;
    }
    auto update = _db.Prepare("UPDATE accounts SET display_name = ?1, tag = ?2 WHERE id = ?3");
    update.Bind(1, displayName).Bind(2, *freeTag).Bind(3, id);
    // Trips when the pair was taken after FreeTag looked. The account then keeps its old name and
    // tag.
    if (!update.RunUnlessConstraint()) {
        return false;
    }
    tag = *freeTag;
    return true;
}

// An unknown id matches no row, and the call then changes nothing.
void AccountStore::SetSkin(const std::string& id, int skinIndex) {
    auto update = _db.Prepare("UPDATE accounts SET skin_index = ?1 WHERE id = ?2");
    update.Bind(1, skinIndex).Bind(2, id).Run();
}

// An account without a statistics row gets the record's default values, not an error.
StatisticsRecord AccountStore::Statistics(const std::string& id) {
    auto query = _db.Prepare(
        "SELECT experience, kills, double_kills, triple_kills, wins, battles, loot_pick_ups, guns_pick_ups,"
        " vehicle_pick_ups FROM statistics WHERE account_id = ?1");
    query.Bind(1, id);
    StatisticsRecord stats;
    if (query.Step()) {
        stats.Experience = Clamp32(query.ColumnInt(0));
        stats.Kills = Clamp32(query.ColumnInt(1));
        stats.DoubleKills = Clamp32(query.ColumnInt(2));
        stats.TripleKills = Clamp32(query.ColumnInt(3));
        stats.Wins = Clamp32(query.ColumnInt(4));
        stats.Battles = Clamp32(query.ColumnInt(5));
        stats.LootPickUps = Clamp32(query.ColumnInt(6));
        stats.GunsPickUps = Clamp32(query.ColumnInt(7));
        stats.VehiclePickUps = Clamp32(query.ColumnInt(8));
    }
    return stats;
}

// Records one match for one account and adds it to the totals. False means that the result was
// refused, as when the same match is reported twice; the statistics and `totals` are then
// untouched.
bool AccountStore::AddMatchResult(const std::string& id, const MatchResultRecord& result, StatisticsRecord& totals) {
    Database::Transaction transaction(_db);
    auto insert = _db.Prepare(
        "INSERT INTO match_results (match_id, account_id, place, kills, loot_pick_ups, guns_pick_ups,"
        " vehicle_pick_ups, is_winner, experience) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.Bind(1, result.MatchId)
        .Bind(2, id)
        .Bind(3, result.Place)
        .Bind(4, result.Kills)
        .Bind(5, result.LootPickUps)
        .Bind(6, result.GunsPickUps)
        .Bind(7, result.VehiclePickUps)
        .Bind(8, result.IsWinner ? 1 : 0)
        .Bind(9, result.Experience);
    // The insert comes before the update because it is the gate: a repeated match and account pair
    // stops here, before any counter has moved.
    if (!insert.RunUnlessConstraint()) {
        return false;
    }
    // The sums are made inside SQL, so no total is read and written back in between. With 10 kills
    // stored and 3 in the result the row holds 13; battles grows by one for each accepted result,
    // wins only for a winner.
    auto update = _db.Prepare(
        "UPDATE statistics SET experience = experience + ?1, kills = kills + ?2, wins = wins + ?3,"
        " battles = battles + 1, loot_pick_ups = loot_pick_ups + ?4, guns_pick_ups = guns_pick_ups + ?5,"
        " vehicle_pick_ups = vehicle_pick_ups + ?6 WHERE account_id = ?7");
    update.Bind(1, result.Experience)
        .Bind(2, result.Kills)
        .Bind(3, result.IsWinner ? 1 : 0)
        .Bind(4, result.LootPickUps)
        .Bind(5, result.GunsPickUps)
        .Bind(6, result.VehiclePickUps)
        .Bind(7, id)
        .Run();
    transaction.Commit();
    // Read back after the commit, so the caller gets the stored totals, clamped to int.
    totals = Statistics(id);
    return true;
}

// The statement must take one parameter and give the wanted id in its first column. No rows give
// an empty vector.
std::vector<std::string> AccountStore::Ids(SqlText sql, const std::string& id) {
    auto statement = _db.Prepare(sql);
    statement.Bind(1, id);
    std::vector<std::string> ids;
    while (statement.Step()) {
        ids.push_back(statement.ColumnText(0));
    }
    return ids;
}

// Only asks whether there is a first row, so its statements select a constant 1 and no column is
// read.
bool AccountStore::Exists(SqlText sql, const std::string& first, const std::string& second) {
    auto query = _db.Prepare(sql);
    query.Bind(1, first).Bind(2, second);
    return query.Step();
}

// For statements that take exactly two ids and return nothing. The temporary statement lives until
// the end of the full expression, long enough for Run.
void AccountStore::Run(SqlText sql, const std::string& first, const std::string& second) {
    _db.Prepare(sql).Bind(1, first).Bind(2, second).Run();
}

// The tables have composite keys but still keep SQLite's hidden rowid, which grows with each
// insert. Ordering by it lists the entries from oldest to newest.
FriendTable AccountStore::Friends(const std::string& id) {
    FriendTable table;
    table.Friends = Ids("SELECT friend_id FROM friendships WHERE account_id = ?1 ORDER BY rowid", id);
    table.OutRequests = Ids("SELECT to_id FROM friend_requests WHERE from_id = ?1 ORDER BY rowid", id);
    table.InRequests = Ids("SELECT from_id FROM friend_requests WHERE to_id = ?1 ORDER BY rowid", id);
    table.BlackList = Ids("SELECT blocked_id FROM blocks WHERE blocker_id = ?1 ORDER BY rowid", id);
    return table;
}

// One direction is enough to ask for, because AddFriendship writes both rows and RemoveFriendship
// deletes both.
bool AccountStore::AreFriends(const std::string& a, const std::string& b) {
    return Exists("SELECT 1 FROM friendships WHERE account_id = ?1 AND friend_id = ?2", a, b);
}

bool AccountStore::HasRequest(const std::string& from, const std::string& to) {
    return Exists("SELECT 1 FROM friend_requests WHERE from_id = ?1 AND to_id = ?2", from, to);
}

// The order of the arguments matters: a block in the other direction is not reported.
bool AccountStore::IsBlocked(const std::string& blocker, const std::string& blocked) {
    return Exists("SELECT 1 FROM blocks WHERE blocker_id = ?1 AND blocked_id = ?2", blocker, blocked);
}

// Asking twice leaves a single row. Friendship and blocks between the two are not looked at here.
void AccountStore::AddRequest(const std::string& from, const std::string& to) {
    Run("INSERT OR IGNORE INTO friend_requests (from_id, to_id) VALUES (?1, ?2)", from, to);
}

void AccountStore::RemoveRequest(const std::string& from, const std::string& to) {
    Run("DELETE FROM friend_requests WHERE from_id = ?1 AND to_id = ?2", from, to);
}

void AccountStore::AddFriendship(const std::string& a, const std::string& b) {
    Database::Transaction transaction(_db);
    // Either side may have asked, or both, so the requests in both directions are settled by the
    // friendship.
    RemoveRequest(a, b);
    RemoveRequest(b, a);
    // For accounts A and B the rows (A, B) and (B, A) are written in one transaction, so a
    // one-sided friendship is not left behind. A row that exists already is ignored.
    Run("INSERT OR IGNORE INTO friendships (account_id, friend_id) VALUES (?1, ?2)", a, b);
    Run("INSERT OR IGNORE INTO friendships (account_id, friend_id) VALUES (?1, ?2)", b, a);
    transaction.Commit();
}

void AccountStore::RemoveFriendship(const std::string& a, const std::string& b) {
    // Both rows go in a single statement, which SQLite applies as a whole or not at all, so no
    // transaction is opened here.
    Run("DELETE FROM friendships WHERE (account_id = ?1 AND friend_id = ?2) OR (account_id = ?2 AND friend_id = ?1)", a,
        b);
}

// Ends the friendship and the requests in both directions along with adding the block, all in one
// transaction. A block that the other side has set stays as it is.
void AccountStore::Block(const std::string& blocker, const std::string& blocked) {
    Database::Transaction transaction(_db);
    RemoveFriendship(blocker, blocked);
    RemoveRequest(blocker, blocked);
    RemoveRequest(blocked, blocker);
    Run("INSERT OR IGNORE INTO blocks (blocker_id, blocked_id) VALUES (?1, ?2)", blocker, blocked);
    transaction.Commit();
}

// Lifts only this direction. The friendship and requests that Block removed do not come back.
void AccountStore::Unblock(const std::string& blocker, const std::string& blocked) {
    Run("DELETE FROM blocks WHERE blocker_id = ?1 AND blocked_id = ?2", blocker, blocked);
}

}  // namespace backend
