#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SQL text that can only come from a string literal in the program: values always travel as
// bound parameters, never inside the text.
class SqlText {
public:
    template <std::size_t N>
    consteval SqlText(const char (&text)[N]) : _text(text) {}  // NOLINT: implicit by design
    const char* Text() const { return _text; }

private:
    const char* _text;
};

class Statement {
public:
    Statement(sqlite3* db, SqlText sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters count from 1, as in SQLite.
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t number);
    Statement& Bind(int index, int number) { return Bind(index, static_cast<std::int64_t>(number)); }

    // True while a row is ready; false when done. Throws DatabaseError on failure.
    bool Step();
    // Runs to completion; throws on failure.
    void Run();
    // Step() that reports a constraint violation as false instead of throwing.
    bool RunUnlessConstraint();

    std::string ColumnText(int column) const;
    std::int64_t ColumnInt(int column) const;
    int ColumnInt32(int column) const { return static_cast<int>(ColumnInt(column)); }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

class Database {
public:
    // ":memory:" or a file path; the file's folder is created when missing.
    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    Statement Prepare(SqlText sql) { return Statement(_db, sql); }
    void Execute(SqlText sql) { Prepare(sql).Run(); }
    // A transaction is open (statements do not commit one by one).
    bool InTransaction() const;

    // Commits on Commit(), rolls back when left without it. Inside an open transaction it is a
    // savepoint of it: its writes reach the disk with that transaction's commit.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();
        void Commit();

    private:
        Database& _db;
        bool _nested = false;
        bool _done = false;
    };

private:
    sqlite3* _db = nullptr;
};

}  // namespace backend
