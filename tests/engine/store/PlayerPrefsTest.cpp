/*
 * Exercises the static key-value store PlayerPrefs against a real database in a temporary data
 * folder. The store opens itself at the first call, so the tests only set and get, and call Close
 * when the data has to come back through a new connection. The last test forks a child that writes
 * until it is killed, after which the parent checks the surviving values through the store and the
 * file itself through SQLite.
 */
#include "engine/store/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/device/DeviceProfile.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    // The store is static and would outlast the test, so it is closed here, while m_folder still
    // exists; members are destroyed after TearDown.
    void TearDown() override { PlayerPrefs::Close(); }
    TempDataFolder m_folder;
};

TEST_F(PlayerPrefsTest, AbsentKeysReadAsTheDefaults) {
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 0.5f), 0.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
}

TEST_F(PlayerPrefsTest, ValuesReadBackAsWrittenWhateverTheirCharacters) {
    // The last entry needs its explicit length of 10 (3 + 1 + 6), because a string built from the
    // bare literal would end at "nul".
    const std::string values[] = {"",
                                  "plain",
                                  "{\"UserId\":\"42\"}",
                                  "it's; DROP TABLE prefs; --",
                                  "\xE2\x82\xB9 rupee",
                                  std::string("nul\0inside", 10)};
    for (const auto& value : values) {
        // Each value doubles as its own key, so quotes, multi-byte characters and NULs are tried
        // on both sides. The empty value goes under "empty" instead.
        PlayerPrefs::SetString(value.empty() ? "empty" : value, value);
        // The default "absent" tells a stored empty string from a missing key.
        EXPECT_EQ(PlayerPrefs::GetString(value.empty() ? "empty" : value, "absent"), value);
    }
    // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
    PlayerPrefs::SetInt("int", -2147483647 - 1);
    PlayerPrefs::SetFloat("float", 0.8f);
    EXPECT_EQ(PlayerPrefs::GetInt("int"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("float"), 0.8f);
}

TEST_F(PlayerPrefsTest, AValueReadAsAnotherTypeGivesTheDefaultAndAWriteReplacesTheType) {
    PlayerPrefs::SetInt("key", 5);
    // The defaults differ from the stored 5, so a converted value would be noticed.
    EXPECT_EQ(PlayerPrefs::GetString("key", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetFloat("key", 1.5f), 1.5f);
    PlayerPrefs::SetString("key", "text");
    EXPECT_EQ(PlayerPrefs::GetInt("key", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("key"), "text");
}

TEST_F(PlayerPrefsTest, ValuesSurviveClosingAndReopening) {
    PlayerPrefs::SetString("user_profile", "{\"UserId\":\"1\"}");
    PlayerPrefs::SetInt("bg_music", 1);
    PlayerPrefs::SetFloat("scale_ratio", 0.75f);
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetString("user_profile"), "{\"UserId\":\"1\"}");
    EXPECT_EQ(PlayerPrefs::GetInt("bg_music"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("scale_ratio"), 0.75f);
}

TEST_F(PlayerPrefsTest, DeletingRemovesOneKeyOrAll) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, TheStoreFollowsTheDataFolder) {
    PlayerPrefs::SetString("where", "first");
    std::string first = DeviceProfile::Current().persistentDataPath;
    // Only the path changes and Close is not called, so the store itself has to notice the new
    // folder at its next call.
    DeviceProfile::Current().persistentDataPath = m_folder.root() + "/other";
    EXPECT_FALSE(PlayerPrefs::HasKey("where"));
    PlayerPrefs::SetString("where", "second");
    DeviceProfile::Current().persistentDataPath = first;
    EXPECT_EQ(PlayerPrefs::GetString("where"), "first");
}

// The record carries its own index, so a torn write would show as a body that does not match it.
std::string Record(int i) {
    // The body is longer than SQLite's default page of 4096 bytes, so at that size a record spans
    // several pages. The letter follows the index: Record(27) is "27:" and 8000 times 'b'.
    return std::to_string(i) + ":" + std::string(8000, static_cast<char>('a' + i % 26));
}

// Rebuilds the record from the index it claims and compares the whole text. The index is set even
// when the body then fails to match, and stays untouched when there is no colon.
bool IsWholeRecord(const std::string& text, int& index) {
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    index = std::stoi(text.substr(0, colon));
    return text == Record(index);
}

TEST_F(PlayerPrefsTest, AProcessKilledWhileWritingLeavesTheOldOrTheNewValue) {
    for (int writesBeforeKill : {3, 17, 40}) {
        SCOPED_TRACE(writesBeforeKill);
        PlayerPrefs::SetString("record", Record(0));
        PlayerPrefs::SetInt("count", 0);
        PlayerPrefs::Close();  // the child opens its own connection

        // The child uses this pipe to report that it has made the required number of writes.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The loop has no exit, so the child never returns into the test runner and ends only
            // by the signal.
            for (int i = 1;; ++i) {
                PlayerPrefs::SetString("record", Record(i));
                PlayerPrefs::SetInt("count", i);
                // Writing goes on after the report, so the kill lands at an arbitrary point of
                // some later write.
                if (i == writesBeforeKill) (void)!::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        // Blocks until the child reports. The parent has closed its own write end, so a child that
        // dies early gives end of file here instead of a hang.
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        // Confirms that the child was stopped by a signal and did not exit by itself.
        ASSERT_TRUE(WIFSIGNALED(status));

        int count = PlayerPrefs::GetInt("count", -1);
        int index = -1;
        ASSERT_TRUE(IsWholeRecord(PlayerPrefs::GetString("record"), index));
        // The report follows the write of that count, so with 17 writes the stored count is 17 or
        // more.
        EXPECT_GE(count, writesBeforeKill);
        // The record is written before the count, so it is the count's or the next one.
        EXPECT_TRUE(index == count || index == count + 1) << index << " vs " << count;
        PlayerPrefs::Close();

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_folder.data() + "/prefs.db").c_str(), &db), SQLITE_OK);
        std::string check;
        // A sound database gives the single row "ok". If the statement fails, check stays empty
        // and the comparison below fails too.
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &check, nullptr);
        sqlite3_close(db);
        EXPECT_EQ(check, "ok");
    }
}

}  // namespace
}  // namespace engine
