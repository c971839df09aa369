/*
 * Keeps values tagged with their kind in a single SQLite table. Open prepares the file, the
 * connection and the table; before that, and after Close, m_db is null and reads, writes and
 * deletes return at once with absent or false. Otherwise a keyed call prepares a statement, binds,
 * steps and lets the holder finalize it on return. Deletes may end in Purge, which empties the
 * write-ahead log.
 */
#include "engine/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <memory>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Gives null on an SQL error without logging it; the caller decides whether to report.
Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return nullptr;
    return Statement(s);
}

// The length is passed because a string_view need not end in a null byte, and SQLITE_TRANSIENT
// makes SQLite take its own copy.
void BindKey(sqlite3_stmt* s, int index, std::string_view key) {
    sqlite3_bind_text(s, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

SqliteStore::~SqliteStore() {
    Close();
}

// Any database already open is closed first. The path is kept before opening so that Fail can name
// it. The value column has no declared type, so SQLite keeps numbers, text and blobs as they were
// bound.
bool SqliteStore::Open(const std::string& path) {
    Close();
    m_path = path;
    // SQLite makes a new file (and its journal, whose mode follows the file's) readable by all;
    // made here first, it is the user's only.
    if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    // NOMUTEX turns off SQLite's own locking of the connection, so only one thread at a time may
    // use this store.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text and must be
        // closed, so Fail comes before Close.
        Fail("cannot open");
        Close();
        return false;
    }
    // Another process (an earlier run still closing) may hold the write lock for a moment.
    sqlite3_busy_timeout(m_db, 2000);
    // A value deleted or replaced leaves no copy behind in the file's free pages.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("PRAGMA secure_delete=ON") ||
        !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
              "value)")) {
        Close();
        return false;
    }
    return true;
}

void SqliteStore::Close() {
    if (m_db) sqlite3_close_v2(m_db);
    // Null marks the store as closed and makes a second Close, from Open or the destructor, do
    // nothing.
    m_db = nullptr;
}

std::optional<SqliteStore::Value> SqliteStore::Get(std::string_view key) {
    if (!m_db) return std::nullopt;
    auto s = Prepare(m_db, "SELECT kind, value FROM prefs WHERE key = ?1");
    if (!s) {
        Fail("cannot read");
        return std::nullopt;
    }
    BindKey(s.get(), 1, key);
    int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) {
        // SQLITE_DONE here just means that the key has no row, which is no error.
        if (rc != SQLITE_DONE) Fail("cannot read");
        return std::nullopt;
    }
    Value v;
    // The kind's number comes from the file, so renumbering the enum would misread existing rows;
    // an unknown number reads as absent.
    v.kind = static_cast<Kind>(sqlite3_column_int(s.get(), 0));
    switch (v.kind) {
        case Kind::Int:
            v.integer = sqlite3_column_int64(s.get(), 1);
            break;
        case Kind::Float:
            v.real = sqlite3_column_double(s.get(), 1);
            break;
        case Kind::Text:
        case Kind::Blob: {
            // The pointer belongs to the statement, so the bytes are copied out before it is
            // finalized. SQLite gives null for an empty blob, hence the fallback.
            auto* data = static_cast<const char*>(sqlite3_column_blob(s.get(), 1));
            v.bytes.assign(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 1)));
            break;
        }
        default:
            return std::nullopt;
    }
    return v;
}

// One row per key: setting 5 as Int and then "a" as Text replaces both kind and value in the same
// row, so the two cannot disagree.
bool SqliteStore::Set(std::string_view key, const Value& value) {
    if (!m_db) return false;
    auto s = Prepare(m_db,
                     "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (!s) {
        Fail("cannot write");
        return false;
    }
    BindKey(s.get(), 1, key);
    sqlite3_bind_int(s.get(), 2, static_cast<int>(value.kind));
    switch (value.kind) {
        case Kind::Int:
            sqlite3_bind_int64(s.get(), 3, value.integer);
            break;
        case Kind::Float:
            sqlite3_bind_double(s.get(), 3, value.real);
            break;
        case Kind::Text:
            sqlite3_bind_text(s.get(), 3, value.bytes.data(), static_cast<int>(value.bytes.size()),
                              SQLITE_TRANSIENT);
            break;
        case Kind::Blob:
            sqlite3_bind_blob(s.get(), 3, value.bytes.data(), static_cast<int>(value.bytes.size()),
                              SQLITE_TRANSIENT);
            break;
    }
    if (sqlite3_step(s.get()) != SQLITE_DONE) {
        Fail("cannot write");
        return false;
    }
    return true;
}

// A failed query gives false, just like an absent key, and is not logged.
bool SqliteStore::Has(std::string_view key) {
    if (!m_db) return false;
    auto s = Prepare(m_db, "SELECT 1 FROM prefs WHERE key = ?1");
    if (!s) return false;
    BindKey(s.get(), 1, key);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

// True means the statement ran, even if the key had no row.
bool SqliteStore::Delete(std::string_view key) {
    if (!m_db) return false;
    auto s = Prepare(m_db, "DELETE FROM prefs WHERE key = ?1");
    if (!s) return false;
    BindKey(s.get(), 1, key);
    if (sqlite3_step(s.get()) != SQLITE_DONE) {
        Fail("cannot delete from");
        return false;
    }
    // Nothing deleted leaves no old copy behind to purge.
    if (sqlite3_changes(m_db) > 0) Purge();
    return true;
}

bool SqliteStore::DeleteAll() {
    if (!m_db || !Exec("DELETE FROM prefs")) return false;
    // Exec has committed the delete by now, as no transaction is open around it; a checkpoint
    // cannot run inside one.
    Purge();
    return true;
}

void SqliteStore::Purge() {
    // The journal still holds earlier copies of the pages: fold it into the file, whose freed
    // pages secure_delete has zeroed, and empty it. Deleting is rare, so this costs little.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool SqliteStore::Exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    Fail("cannot prepare");
    return false;
}

// Call it before any other SQLite call on the connection, which could replace the message. A null
// m_db means that opening could not even allocate a handle.
void SqliteStore::Fail(std::string_view what) {
    Log::Error(std::string("preference store: ") + std::string(what) + " " + m_path + ": " +
               (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
}

}  // namespace engine
