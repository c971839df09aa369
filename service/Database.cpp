#include "service/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace service {

Statement::Statement(Database& database, std::string_view sql) : m_database(database) {
    sqlite3_prepare_v2(database.handle(), sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

Statement& Statement::Bind(int index, std::string_view text) {
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t number) {
    sqlite3_bind_int64(m_statement, index, number);
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(m_statement, index);
    return *this;
}

bool Statement::Step() {
    return m_statement && sqlite3_step(m_statement) == SQLITE_ROW;
}

bool Statement::Run() {
    if (!m_statement) return false;
    int rc = sqlite3_step(m_statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_statement, column))
                : std::string();
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& error) {
    // SQLite makes a new file (and its journal, whose mode follows the file's) readable by all;
    // the users' password digests and Guids are nobody else's business.
    if (path != ":memory:")
        if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    auto database = std::unique_ptr<Database>(new Database(db));
    database->Execute("PRAGMA foreign_keys = ON");
    database->Execute("PRAGMA journal_mode = WAL");
    return database;
}

Database::~Database() {
    sqlite3_close(m_db);
}

bool Database::Execute(std::string_view sql) {
    std::string text(sql);
    return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

std::string Database::error() const {
    return sqlite3_errmsg(m_db);
}

Database::Transaction::Transaction(Database& database)
    : m_database(database), m_open(database.Execute("BEGIN IMMEDIATE")) {}

Database::Transaction::~Transaction() {
    if (m_open) m_database.Execute("ROLLBACK");
}

bool Database::Transaction::Commit() {
    if (!m_open) return false;
    m_open = false;
    return m_database.Execute("COMMIT");
}

}  // namespace service
