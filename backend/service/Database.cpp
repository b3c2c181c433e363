/*
 * Wraps a SQLite connection, its prepared statements and its transactions so that failures surface
 * as DatabaseError. Opening prepares the folder and the file's mode first, then sets up the
 * connection. A Statement is prepared, bound, then stepped for its rows, and a Transaction rolls
 * back on destruction unless Commit() succeeded.
 */
#include "backend/service/Database.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include "backend/service/Log.h"

namespace backend {
namespace {

// The text comes from the connection's latest error, so call this before any other SQLite call on
// `db`.
[[noreturn]] void Fail(sqlite3* db, const char* what) {
    throw DatabaseError(std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database"));
}

// The file a chain of symbolic links ends at (the path itself when it is none), so that what
// SQLite will create or open is the file made private.
std::string ResolvedTarget(const std::string& path) {
    std::filesystem::path at = path;
    // The limit ends the walk when links point at each other in a circle.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) {
            break;
        }
        const auto target = std::filesystem::read_symlink(at, error);
        if (error) {
            break;
        }
        // A relative target counts from the link's own folder: /data/a.db linking to b.db gives
        // /data/b.db.
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at.string();
}

// The file holds password hashes: created readable by its owner only, and an older file that
// others could read is closed to them. SQLite gives its journal the same mode.
void KeepPrivate(const std::string& path) {
    const int fd = ::open(ResolvedTarget(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return;  // the open below reports why
    }
    struct stat info {};
    // Only the group and other bits are dropped: 0644 & 077 is 044, so the mode becomes 0644 &
    // 0700 = 0600.
    if (fstat(fd, &info) == 0 && (info.st_mode & 077) != 0 && fchmod(fd, info.st_mode & 0700) != 0) {
        Log(LogLevel::Warning, "database: cannot make " + path + " private");
    }
    ::close(fd);
}

}  // namespace

Statement::Statement(sqlite3* db, SqlText sql) : _db(db) {
    if (sqlite3_prepare_v2(_db, sql.Text(), -1, &_stmt, nullptr) != SQLITE_OK) {
        Fail(_db, "prepare");
    }
}

Statement::~Statement() { sqlite3_finalize(_stmt); }

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before
    // Step().
    if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(_db, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t number) {
    if (sqlite3_bind_int64(_stmt, index, number) != SQLITE_OK) {
        Fail(_db, "bind");
    }
    return *this;
}

bool Statement::Step() {
    const int result = sqlite3_step(_stmt);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    Fail(_db, "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

bool Statement::RunUnlessConstraint() {
    for (;;) {
        const int result = sqlite3_step(_stmt);
        if (result == SQLITE_ROW) {
            continue;
        }
        if (result == SQLITE_DONE) {
            return true;
        }
        // With extended codes on, the low byte holds the primary code: a unique violation is 2067,
        // and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
        if ((result & 0xff) == SQLITE_CONSTRAINT) {
            return false;
        }
        Fail(_db, "step");
    }
}

std::string Statement::ColumnText(int column) const {
    // Text is fetched before its size, because the fetch may convert the value and change the byte
    // count. NULL reads as an empty string.
    const auto* text = sqlite3_column_text(_stmt, column);
    const int size = sqlite3_column_bytes(_stmt, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::int64_t Statement::ColumnInt(int column) const { return sqlite3_column_int64(_stmt, column); }

Database::Database(const std::string& path) {
    if (path != ":memory:" && !path.empty()) {
        const auto folder = std::filesystem::path(path).parent_path();
        std::error_code error;
        if (!folder.empty()) {
            std::filesystem::create_directories(folder, error);
        }
        KeepPrivate(path);
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; its message must be copied before
        // the handle is closed.
        std::string message = std::string("open: ") + (_db != nullptr ? sqlite3_errmsg(_db) : "out of memory");
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(_db, 2000);
    sqlite3_extended_result_codes(_db, 1);
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set
    // right after opening.
    Execute("PRAGMA foreign_keys = ON");
}

Database::~Database() { sqlite3_close(_db); }

bool Database::InTransaction() const { return sqlite3_get_autocommit(_db) == 0; }

// Inside an open transaction a savepoint is used, since SQLite refuses a second BEGIN. IMMEDIATE
// takes the write lock now, not at the first write.
Database::Transaction::Transaction(Database& db) : _db(db), _nested(db.InTransaction()) {
    if (_nested) {
        _db.Execute("SAVEPOINT nested");
    } else {
        _db.Execute("BEGIN IMMEDIATE");
    }
}

Database::Transaction::~Transaction() {
    if (_done) {
        return;
    }
    try {
        if (_nested) {
            _db.Execute("ROLLBACK TO nested");
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
            _db.Execute("RELEASE nested");
        } else {
            _db.Execute("ROLLBACK");
        }
    } catch (const DatabaseError& error) {
        Log(LogLevel::Error, std::string("rollback failed: ") + error.what());
    }
}

void Database::Transaction::Commit() {
    if (_nested) {
        _db.Execute("RELEASE nested");
    } else {
        _db.Execute("COMMIT");
    }
    // Reached only when the statement succeeded; if it throws, the destructor still rolls back. A
    // nested commit becomes durable only with the outer one.
    _done = true;
}

}  // namespace backend
