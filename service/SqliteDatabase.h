#pragma once
#include <map>
#include <memory>
#include <string>

#include "service/Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace service {

// The embedded engine: one SQLite file in WAL mode, shared by the service's connections and the
// admin commands. Each connection prepares a statement text once and keeps it while it is open.
class SqliteDatabase : public Database {
public:
    static engine::Result<std::unique_ptr<Database>> Open(const std::string& path);
    ~SqliteDatabase() override;

    Engine engine() const override { return Engine::Sqlite; }
    bool Execute(std::string_view sql) override;
    std::unique_ptr<Query> Prepare(std::string_view sql) override;
    std::string error() const override;

private:
    class SqliteQuery;
    struct Cached {
        sqlite3_stmt* statement = nullptr;
        bool busy = false;
    };

    explicit SqliteDatabase(sqlite3* db) : m_db(db) {}
    bool Begin() override;
    bool CommitWork() override;
    void Rollback() override;

    sqlite3* m_db;
    std::map<std::string, Cached, std::less<>> m_statements;
};

}  // namespace service
