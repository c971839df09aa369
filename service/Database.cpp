/*
 * Picks the engine from the location text and adds what both engines share: schema steps and
 * nested transactions. Transaction objects work through the connection's m_depth and m_failed, so
 * they must end in the reverse order of their start, as scoped locals do.
 */
#include "service/Database.h"

#include <algorithm>

#include "service/PostgresDatabase.h"
#include "service/SqliteDatabase.h"

namespace service {

Statement::Statement(Database& database, std::string_view sql) : m_query(database.Prepare(sql)) {}

Statement& Statement::Bind(int index, std::string_view text) {
    m_query->Bind(index, text);
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t number) {
    m_query->Bind(index, number);
    return *this;
}

Statement& Statement::BindNull(int index) {
    m_query->BindNull(index);
    return *this;
}

bool Database::IsServer(std::string_view where) {
    return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

engine::Result<std::unique_ptr<Database>> Database::Open(const std::string& where) {
    if (IsServer(where)) return PostgresDatabase::Open(where);
    return SqliteDatabase::Open(where);
}

engine::Result<void> Database::Migrate(std::span<const Migration> migrations) {
    // Opened before the version is read, so a second node waits here and then sees the first one's
    // steps as done. All pending steps share this transaction: if one fails, none is kept.
    Transaction transaction(*this);
    if (!Execute("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER PRIMARY KEY)"))
        return engine::Failure(error());
    Statement current(*this, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (!current.Step()) return engine::Failure(error());
    const std::int64_t version = current.Int(0);
    int newest = 0;
    for (const Migration& migration : migrations) {
        newest = std::max(newest, migration.version);
        // With version 3 stored and steps 1 to 5 known, only 4 and 5 run.
        if (migration.version <= version) continue;
        Statement record(*this, "INSERT INTO schema_version(version) VALUES ($1)");
        record.Bind(1, migration.version);
        if (!Execute(migration.sql) || !record.Run())
            return engine::Failure("schema step " + std::to_string(migration.version) + ": " + error());
    }
    if (version > newest) {
        return engine::Failure("the schema is at version " + std::to_string(version) +
                               ", newer than this service's " + std::to_string(newest));
    }
    if (!transaction.Commit()) return engine::Failure(error());
    return {};
}

Database::Transaction::Transaction(Database& database)
    : m_database(database), m_open(false), m_outer(database.m_depth == 0) {
    if (m_outer) {
        m_database.m_failed = false;
        // When Begin fails, m_open stays false: the depth is untouched, the destructor does
        // nothing and Commit returns false.
        if (!m_database.Begin()) return;
    }
    m_open = true;
    ++m_database.m_depth;
}

Database::Transaction::~Transaction() {
    if (!m_open) return;
    --m_database.m_depth;
    if (m_outer) {
        m_database.Rollback();
    } else {
        // An inner transaction cannot undo just its own work, so it marks the whole for rollback
        // by the outer one.
        m_database.m_failed = true;
    }
}

bool Database::Transaction::Commit() {
    if (!m_open) return false;
    m_open = false;
    --m_database.m_depth;
    // An inner commit writes nothing yet; it reports whether an inner transaction has failed so
    // far.
    if (!m_outer) return !m_database.m_failed;
    if (m_database.m_failed) {
        m_database.Rollback();
        return false;
    }
    return m_database.CommitWork();
}

}  // namespace service
