#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace service {

class Database;

// One prepared statement. Values are bound by position (from 1) and never pasted into the
// SQL text, so outside input cannot change what a statement does.
class Statement {
public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t number);
    Statement& Bind(int index, int number) { return Bind(index, static_cast<std::int64_t>(number)); }
    Statement& BindNull(int index);

    // Advances to the next row; false when there is none (or on error, see Database::error).
    bool Step();
    // Runs a statement that returns no rows.
    bool Run();

    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

private:
    Database& m_database;
    sqlite3_stmt* m_statement = nullptr;
};

// An open SQLite file. Several processes may share it (the service and its admin commands):
// writers wait for each other instead of failing at once.
class Database {
public:
    // Nothing when the file cannot be opened; the reason goes to `error`.
    static std::unique_ptr<Database> Open(const std::string& path, std::string& error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool Execute(std::string_view sql);
    std::int64_t LastInsertId() const;
    std::string error() const;
    sqlite3* handle() const { return m_db; }

    // A transaction that rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(Database& database);
        ~Transaction();
        bool Commit();

    private:
        Database& m_database;
        bool m_open;
    };

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

}  // namespace service
