/*
 * Checks how command line arguments, a settings file, the BRIVANE_* variables and a data folder
 * combine into the settings of the service or of an admin command. Line parses the arguments;
 * ServiceSettings or CommandSettings on the result then looks at the environment and the disk, so
 * a test sets up its variables and files before that call. Each test works in a temporary folder,
 * which TearDown removes after clearing the variables.
 */
#include "service/CommandLine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "service/DataFolder.h"

namespace service {
namespace {

// A data folder of the test's own, and no BRIVANE_* variable from outside.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final name is written over the X characters by mkdtemp, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/brivane-command-line-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* name : {"BRIVANE_LISTEN", "BRIVANE_API_KEY", "BRIVANE_DATABASE"}) unsetenv(name);
    }
    void TearDown() override {
        for (const char* name : {"BRIVANE_LISTEN", "BRIVANE_API_KEY", "BRIVANE_DATABASE"}) unsetenv(name);
        std::filesystem::remove_all(root);
    }
    CommandLine Line(std::vector<std::string> args) {
        auto line = CommandLine::Parse(args);
        EXPECT_TRUE(line) << line.Error();
        return line ? *line : CommandLine{};
    }
    // Gives the permission bits of a path, or 0 if stat fails, so a missing file cannot pass for
    // one with mode 0600.
    static unsigned Mode(const std::filesystem::path& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    std::filesystem::path root;
};

TEST_F(CommandLineTest, OptionsComeBeforeTheCommandAndMisuseIsRefused) {
    // The second --data comes after the command word, so it stays among the command's own
    // arguments and does not replace /d.
    const CommandLine line = Line({"--data", "/d", "--create", "maintenance", "on", "--msg", "--data"});
    EXPECT_EQ(line.dataFolder, "/d");
    EXPECT_TRUE(line.create);
    EXPECT_EQ(line.command, (std::vector<std::string>{"maintenance", "on", "--msg", "--data"}));
    EXPECT_EQ(Line({"--print-settings", "c.json"}).printSettings, "c.json");
    EXPECT_TRUE(Line({"--help"}).help);

    // The last two cases are opposites: --print-settings is refused together with a command, and
    // --create is refused without one.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--data"},
             {"--settings", ""},
             {"--port", "80"},
             {"launch"},
             {"--print-settings", "c.json", "markets"},
             {"--create"},
         })
        EXPECT_FALSE(CommandLine::Parse(args)) << args.front();
}

TEST_F(CommandLineTest, WithoutSettingsTheServiceListensOnLoopbackWithKeysMadeOnceInItsDataFolder) {
    const std::string folder = (root / "service").string();
    auto first = Line({"--data", folder}).ServiceSettings();
    ASSERT_TRUE(first) << first.Error();
    EXPECT_EQ(first->Listen, "127.0.0.1:5080");
    EXPECT_EQ(first->Database, folder + "/service.db");
    EXPECT_EQ(first->ApiKey.size(), 32u);
    EXPECT_EQ(first->GameServerKey.size(), 32u);
    EXPECT_NE(first->ApiKey, first->GameServerKey);
    EXPECT_TRUE(first->Check());
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(folder + "/keystore"), 0700u);
    EXPECT_EQ(Mode(folder + "/keystore/service-api.key"), 0600u);

    // A second start on the same folder must reuse the stored keys, even though a variable now
    // changes the listen address.
    setenv("BRIVANE_LISTEN", "127.0.0.1:6090", 1);
    auto again = Line({"--data", folder}).ServiceSettings();
    ASSERT_TRUE(again) << again.Error();
    EXPECT_EQ(again->ApiKey, first->ApiKey);
    EXPECT_EQ(again->GameServerKey, first->GameServerKey);
    EXPECT_EQ(again->Listen, "127.0.0.1:6090");  // the environment wins
}

TEST_F(CommandLineTest, ASettingsFileGivesTheKeysAndDataOnlyMovesTheStore) {
    const auto file = root / "deploy.json";
    std::ofstream(file) << R"({"Listen": "127.0.0.1:7000", "API": "0123456789abcdef",
                              "GameServer": "fedcba9876543210", "Database": "deployed.db"})";
    // A relative Database is resolved against the folder of the settings file: deployed.db becomes
    // a file next to deploy.json.
    auto deployed = Line({"--settings", file.string()}).ServiceSettings();
    ASSERT_TRUE(deployed) << deployed.Error();
    EXPECT_EQ(deployed->Listen, "127.0.0.1:7000");
    EXPECT_EQ(deployed->ApiKey, "0123456789abcdef");
    EXPECT_EQ(deployed->Database, (root / "deployed.db").string());
    auto moved = Line({"--settings", file.string(), "--data", (root / "d").string()}).ServiceSettings();
    ASSERT_TRUE(moved) << moved.Error();
    EXPECT_EQ(moved->ApiKey, "0123456789abcdef");
    EXPECT_EQ(moved->Database, (root / "d" / "service.db").string());
    EXPECT_FALSE(std::filesystem::exists(root / "d" / "keystore"));  // no keys of its own

    EXPECT_FALSE(Line({"--settings", (root / "missing.json").string()}).ServiceSettings());
}

TEST_F(CommandLineTest, ACommandNeedsAStoreThatExistsUnlessToldToCreateOne) {
    const std::string folder = (root / "empty").string();
    auto refused = Line({"--data", folder, "markets"}).CommandSettings();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().rfind("no data file " + folder + "/service.db: ", 0), 0u) << refused.Error();
    EXPECT_FALSE(std::filesystem::exists(folder));

    // A data file named by the environment has to exist as well. The variable is cleared again so
    // that the next call falls back to the folder.
    setenv("BRIVANE_DATABASE", (root / "named.db").c_str(), 1);
    EXPECT_FALSE(Line({"--data", folder, "markets"}).CommandSettings());
    unsetenv("BRIVANE_DATABASE");

    auto created = Line({"--data", folder, "--create", "markets"}).CommandSettings();
    ASSERT_TRUE(created) << created.Error();
    EXPECT_EQ(created->Database, folder + "/service.db");
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/keystore"));  // a command makes no keys

    // An empty file is enough here, as the check asks whether the data file exists and not what it
    // holds.
    std::ofstream(folder + "/service.db") << "";
    EXPECT_TRUE(Line({"--data", folder, "markets"}).CommandSettings());
}

TEST_F(CommandLineTest, TheDefaultDataFolderFollowsXdgDataHome) {
    const char* saved = getenv("XDG_DATA_HOME");
    // The old value is copied because setenv may invalidate the pointer that getenv returned. It
    // is put back at the end, or later tests in the same process would see this test's folder.
    const std::string before = saved ? saved : "";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    EXPECT_EQ(DataFolder::Default(), (root / "brivane-service").string());
    EXPECT_EQ(Line({"markets"}).Folder(), (root / "brivane-service").string());
    if (saved)
        setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace service
