#include "service/SqliteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace service {

namespace {

// "$3" is the third value, as PostgreSQL numbers them; SQLite reads the same as "?3".
std::string Numbered(std::string_view sql) {
    std::string text(sql);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '$' && text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = '?';
    }
    return text;
}

}  // namespace

// A statement of the connection's cache while it runs (reset and given back after), or one of its
// own when the cached one is running already.
class SqliteDatabase::SqliteQuery : public Query {
public:
    SqliteQuery(sqlite3_stmt* statement, Cached* cached) : m_statement(statement), m_cached(cached) {}
    ~SqliteQuery() override {
        if (!m_cached) {
            sqlite3_finalize(m_statement);
            return;
        }
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_cached->busy = false;
    }

    void Bind(int index, std::string_view text) override {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, std::int64_t number) override { sqlite3_bind_int64(m_statement, index, number); }
    void BindNull(int index) override { sqlite3_bind_null(m_statement, index); }

    bool Step() override { return m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }
    bool Run() override {
        if (!m_statement) return false;
        int rc = sqlite3_step(m_statement);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    std::string Text(int column) const override {
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  sqlite3_column_bytes(m_statement, column))
                    : std::string();
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(m_statement, column); }
    bool IsNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* m_statement;
    Cached* m_cached;
};

engine::Result<std::unique_ptr<Database>> SqliteDatabase::Open(const std::string& path) {
    // SQLite makes a new file (and its journal, whose mode follows the file's) readable by all;
    // the users' password digests and Guids are nobody else's business.
    if (path != ":memory:")
        if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return engine::Failure(std::move(reason));
    }
    sqlite3_busy_timeout(db, 5000);
    auto database = std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db));
    database->Execute("PRAGMA foreign_keys = ON");
    database->Execute("PRAGMA journal_mode = WAL");
    return std::unique_ptr<Database>(std::move(database));
}

SqliteDatabase::~SqliteDatabase() {
    for (auto& [sql, cached] : m_statements) sqlite3_finalize(cached.statement);
    sqlite3_close(m_db);
}

bool SqliteDatabase::Execute(std::string_view sql) {
    std::string text(sql);
    return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::unique_ptr<Query> SqliteDatabase::Prepare(std::string_view sql) {
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        std::string text = Numbered(sql);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(m_db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr);
        // A text that does not prepare is not kept: the error stays readable, and the statement
        // fails every step.
        if (!statement) return std::make_unique<SqliteQuery>(nullptr, nullptr);
        found = m_statements.emplace(std::string(sql), Cached{statement, false}).first;
    }
    Cached& cached = found->second;
    if (!cached.busy) {
        cached.busy = true;
        return std::make_unique<SqliteQuery>(cached.statement, &cached);
    }
    std::string text = Numbered(sql);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(m_db, text.data(), static_cast<int>(text.size()), &statement, nullptr);
    return std::make_unique<SqliteQuery>(statement, nullptr);
}

std::string SqliteDatabase::error() const {
    return sqlite3_errmsg(m_db);
}

bool SqliteDatabase::Begin() {
    // IMMEDIATE takes the write lock now, so that writers queue instead of failing at their first
    // write.
    return Execute("BEGIN IMMEDIATE");
}

bool SqliteDatabase::CommitWork() {
    return Execute("COMMIT");
}

void SqliteDatabase::Rollback() {
    Execute("ROLLBACK");
}

}  // namespace service
