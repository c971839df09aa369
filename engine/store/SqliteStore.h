#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;

namespace engine {

// One key-value table in an SQLite file, the storage under PlayerPrefs and SecurePrefs.
// Every write is its own transaction, committed before it returns (WAL journal,
// synchronous=NORMAL): a process killed at any moment leaves the old or the new value. The
// commit is not flushed to the disk each time (which costs milliseconds on the start-up's path,
// a write per reply); a power failure may lose the latest writes but never the file.
// Failures are logged and reported as false / nullopt; a store that cannot be opened reads
// as empty.
class SqliteStore {
public:
    enum class Kind { Text = 0, Int = 1, Float = 2, Blob = 3 };
    struct Value {
        Kind kind = Kind::Text;
        std::string bytes;  // Text and Blob
        int64_t integer = 0;
        double real = 0;

        static Value Text(std::string text) { return {Kind::Text, std::move(text), 0, 0}; }
        static Value Int(int64_t n) { return {Kind::Int, {}, n, 0}; }
        static Value Float(double x) { return {Kind::Float, {}, 0, x}; }
        static Value Blob(std::string bytes) { return {Kind::Blob, std::move(bytes), 0, 0}; }
    };

    SqliteStore() = default;
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool isOpen() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }

    std::optional<Value> Get(std::string_view key);
    bool Set(std::string_view key, const Value& value);
    bool Has(std::string_view key);
    bool Delete(std::string_view key);
    bool DeleteAll();

private:
    void Purge();
    bool Exec(const char* sql);
    void Fail(std::string_view what);

    sqlite3* m_db = nullptr;
    std::string m_path;
};

}  // namespace engine
