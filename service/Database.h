#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace service {

class Database;

// One engine's side of a prepared statement: Statement below is what the store uses.
class Query {
public:
    virtual ~Query() = default;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void Bind(int index, std::int64_t number) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0;
    virtual bool Run() = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

// One prepared statement. Values are bound by position ($1, $2, ... in the text, bound from 1)
// and never pasted into the SQL text, so outside input cannot change what a statement does. The
// same text runs on either engine; each connection prepares it once and keeps it.
class Statement {
public:
    Statement(Database& database, std::string_view sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t number);
    Statement& Bind(int index, int number) { return Bind(index, static_cast<std::int64_t>(number)); }
    Statement& BindNull(int index);

    // Advances to the next row; false when there is none (or on error, see Database::error).
    bool Step() { return m_query->Step(); }
    // Runs a statement that returns no rows.
    bool Run() { return m_query->Run(); }

    std::string Text(int column) const { return m_query->Text(column); }
    std::int64_t Int(int column) const { return m_query->Int(column); }
    bool IsNull(int column) const { return m_query->IsNull(column); }

private:
    std::unique_ptr<Query> m_query;
};

// One step of a schema: applied once, in order of version, in a transaction of its own.
struct Migration {
    int version;
    std::string_view sql;
};

// A connection to the service's data: an SQLite file (embedded, the default), or a PostgreSQL
// server that several service nodes share. Several processes may share either (the service and
// its admin commands, or the nodes of a farm): writers wait for each other instead of failing.
class Database {
public:
    enum class Engine { Sqlite, Postgres };

    // "postgresql://..." (or "postgres://...") connects to a server; anything else is a file
    // path. Fails with the reason when it cannot be opened.
    static engine::Result<std::unique_ptr<Database>> Open(const std::string& where);
    static bool IsServer(std::string_view where);

    virtual ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    virtual Engine engine() const = 0;
    // Runs SQL text of the program's own (a schema step): never text with a value in it.
    virtual bool Execute(std::string_view sql) = 0;
    virtual std::unique_ptr<Query> Prepare(std::string_view sql) = 0;
    virtual std::string error() const = 0;

    // Brings the schema to the newest of `migrations`; one process at a time does it, so nodes
    // starting together apply each step once. Fails on a schema newer than any step known here.
    engine::Result<void> Migrate(std::span<const Migration> migrations);

    // A transaction that rolls back unless committed. On both engines writers take turns: a
    // transaction begun waits until no other writer's is open. One begun inside another joins
    // it; the outer one commits both, or rolls both back if an inner one was not committed.
    class Transaction {
    public:
        explicit Transaction(Database& database);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool Commit();

    private:
        Database& m_database;
        bool m_open;
        bool m_outer;
    };

protected:
    Database() = default;
    virtual bool Begin() = 0;
    virtual bool CommitWork() = 0;
    virtual void Rollback() = 0;

private:
    int m_depth = 0;
    bool m_failed = false;
};

}  // namespace service
