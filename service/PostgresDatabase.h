#pragma once
#include <map>
#include <memory>
#include <string>

#include "service/Database.h"

namespace service {

// The shared engine: one connection to a PostgreSQL server, which every node of a farm and the
// admin commands reach alike. Statements are prepared on the server once per connection, under
// a name of their own, and run with their values apart from the text.
//
// Writers take turns as SQLite's do: a transaction begins by taking one advisory lock for the
// whole database, so that transactions that write results (and number their changes) commit in
// the order they number them, and never wait on each other's rows in a circle.
class PostgresDatabase : public Database {
public:
    static engine::Result<std::unique_ptr<Database>> Open(const std::string& uri);
    ~PostgresDatabase() override;

    Engine engine() const override { return Engine::Postgres; }
    bool Execute(std::string_view sql) override;
    std::unique_ptr<Query> Prepare(std::string_view sql) override;
    std::string error() const override { return m_error; }

    // The advisory lock's key: the writers' turn, taken by Begin and by the results' trigger.
    static constexpr std::int64_t kWriterLock = 0x4272697661;

private:
    class PostgresQuery;
    struct Session;  // the connection, and the transaction open on it

    explicit PostgresDatabase(std::string uri);
    // A new connection in place of the current one (none at first, or one the server dropped).
    bool Reconnect();
    bool Begin() override;
    bool CommitWork() override;
    void Rollback() override;

    std::string m_uri;  // never logged: it may carry a password
    std::unique_ptr<Session> m_session;
    std::map<std::string, std::string, std::less<>> m_prepared;  // text -> name on the server
    std::string m_error;
};

}  // namespace service
