/*
 * Tests the encrypted store SecurePrefs and the KeyStore that keeps its key in a file. Values go
 * in and out through the store's static calls, while the fixture's helpers open the same database
 * directly with SQLite to read the raw bytes or alter a row. The tests then look at what the store
 * makes of the change: a value that no longer authenticates, or whose key is gone, has to read as
 * absent, and later writes have to work.
 */
#include "engine/store/SecurePrefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/device/File.h"
#include "engine/store/KeyStore.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

constexpr const char* kSecret = "{\"LoginId\":\"guest\",\"Password\":\"s3cret-pass-7395\"}";

class SecurePrefsTest : public ::testing::Test {
protected:
    // One of the tests looks for a logged warning, so logging has to be on.
    void SetUp() override { Log::SetEnabled(true); }
    void TearDown() override { SecurePrefs::Close(); }

    std::string DatabasePath() const { return m_folder.data() + "/secure_prefs.db"; }

    // Runs one statement on the store's file from outside, as an attacker with the file would.
    void Sql(const std::string& statement) {
        // This is a second connection beside the store's own, so the change goes round the store's
        // code.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DatabasePath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // SQLite allocates the message, so it is released with sqlite3_free, which accepts null
        // when there was no error.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Returns the value column as it lies in the database, still encrypted, or an empty string
    // when the key has no row.
    std::string StoredBytes(const std::string& key) {
        sqlite3* db = nullptr;
        sqlite3_open(DatabasePath().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::string bytes;
        // The column's memory belongs to the statement, so the bytes are copied before it is
        // finalized. The explicit length keeps any zero bytes inside them.
        if (sqlite3_step(s) == SQLITE_ROW)
            bytes.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return bytes;
    }

    TempDataFolder m_folder;
};

TEST_F(SecurePrefsTest, ValuesReadBackAndSurviveReopening) {
    EXPECT_EQ(SecurePrefs::GetString("login_credentials"), "");
    EXPECT_FALSE(SecurePrefs::HasKey("login_credentials"));
    SecurePrefs::SetString("login_credentials", kSecret);
    SecurePrefs::SetString("empty", "");
    SecurePrefs::Close();
    EXPECT_EQ(SecurePrefs::GetString("login_credentials"), kSecret);
    EXPECT_TRUE(SecurePrefs::HasKey("empty"));
    // An empty value is still a value: it is found by HasKey and wins over the default.
    EXPECT_EQ(SecurePrefs::GetString("empty", "absent"), "");
    SecurePrefs::DeleteKey("login_credentials");
    EXPECT_FALSE(SecurePrefs::HasKey("login_credentials"));
}

TEST_F(SecurePrefsTest, NoFileInTheDataFolderEverHoldsThePlainText) {
    // Repeated writes give replaced values a chance to linger in the files, where the scan would
    // find them.
    for (int i = 0; i < 3; ++i) SecurePrefs::SetString("login_credentials", kSecret);
    SecurePrefs::SetString("other", kSecret);
    EXPECT_EQ(SecurePrefs::GetString("login_credentials"), kSecret);

    const std::string needle = "s3cret-pass";
    int scanned = 0;
    // The store is still open during the scan, so any side files SQLite keeps next to the database
    // are read as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.root())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find(needle), std::string::npos) << entry.path();
        ++scanned;
    }
    // Without this check, a scan that met no files would pass.
    EXPECT_GT(scanned, 0);
}

// Equal plain text has to encrypt differently each time, so stored bytes do not reveal that a
// value was written again unchanged.
TEST_F(SecurePrefsTest, WritingTheSameValueTwiceStoresDifferentBytes) {
    SecurePrefs::SetString("k", kSecret);
    std::string first = StoredBytes("k");
    SecurePrefs::SetString("k", kSecret);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(StoredBytes("k"), first);
}

TEST_F(SecurePrefsTest, ATamperedValueReadsAsAbsentWithAWarning) {
    struct Case {
        const char* name;
        const char* sql;
    };
    // SQL's substr counts from 1, so the first case replaces byte 21 and the third byte 3, while
    // the second drops the last 16 bytes. In the fourth case the moved value is itself intact, so
    // refusing it shows that a value is tied to the key it was stored under.
    const Case cases[] = {
        {"a cipher-text byte flipped",
         "UPDATE prefs SET value = substr(value, 1, 20) || x'FF' || substr(value, 22) WHERE key = 'k'"},
        {"the tag cut off", "UPDATE prefs SET value = substr(value, 1, length(value) - 16) WHERE key = 'k'"},
        {"a nonce byte flipped",
         "UPDATE prefs SET value = substr(value, 1, 2) || x'00' || substr(value, 4) WHERE key = 'k'"},
        {"the value of another key moved in",
         "UPDATE prefs SET value = (SELECT value FROM prefs WHERE key = 'j') WHERE key = 'k'"},
        {"plain text put in its place", "UPDATE prefs SET kind = 0, value = 'hello' WHERE key = 'k'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are written anew because the previous round left "k" damaged.
        SecurePrefs::SetString("k", kSecret);
        SecurePrefs::SetString("j", "another value");
        Sql(c.sql);
        // Capturing starts after the writes, so the warning has to come from the reads below.
        LogCapture log;
        EXPECT_EQ(SecurePrefs::GetString("k", "absent"), "absent");
        EXPECT_FALSE(SecurePrefs::HasKey("k"));
        EXPECT_TRUE(log.Contains("does not authenticate"));
        // The damage stays with its own row; the neighbour still reads.
        EXPECT_EQ(SecurePrefs::GetString("j"), "another value");
    }
}

TEST_F(SecurePrefsTest, TheKeyIsKeptReadableByTheUserOnly) {
    SecurePrefs::SetString("k", "v");
    struct stat folder {
    }, file{};
    ASSERT_EQ(::stat(KeyStore::FolderPath().c_str(), &folder), 0);
    ASSERT_EQ(::stat((KeyStore::FolderPath() + "/secure_prefs.key").c_str(), &file), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(file.st_size, 32);
}

TEST_F(SecurePrefsTest, ALostOrDamagedKeyMakesOldValuesAbsentAndNewOnesWork) {
    // Two kinds of damage: no key file at all, and one holding 5 bytes where the key has 32.
    const std::function<void(const std::string&)> damage[] = {
        [](const std::string& keyFile) { File::Delete(keyFile); },
        [](const std::string& keyFile) { File::WriteAllText(keyFile, "short"); },
    };
    for (const auto& spoil : damage) {
        SecurePrefs::SetString("k", kSecret);
        // The store is closed before the file is spoiled, so the next read starts from the damaged
        // key.
        SecurePrefs::Close();
        spoil(KeyStore::FolderPath() + "/secure_prefs.key");
        LogCapture log;
        EXPECT_EQ(SecurePrefs::GetString("k", "absent"), "absent");
        SecurePrefs::SetString("k", "fresh");
        // Reopening once more shows that the replacement key was saved and not just held in
        // memory.
        SecurePrefs::Close();
        EXPECT_EQ(SecurePrefs::GetString("k"), "fresh");
        SecurePrefs::Close();
    }
}

TEST_F(SecurePrefsTest, KeyStoreGivesTheSameKeyOnEveryCall) {
    auto first = KeyStore::GetOrCreate("test");
    auto second = KeyStore::GetOrCreate("test");
    // Both results are dereferenced below, so a missing key has to stop the test here.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_NE(*first, *KeyStore::GetOrCreate("another"));
}

}  // namespace
}  // namespace engine
