/*
 * Exercises what the program asks of its desktop host: the downloads folder, the reduced-motion
 * switch, quitting, opening addresses and the data folders. The tests steer Application from
 * outside, through environment variables, the device profile and small shell scripts placed on
 * PATH, then compare what it returns or what a script wrote down. Environment variables belong to
 * the whole process, so tests that change them restore them. Engine::Reset runs before each test,
 * so a quit request from an earlier one does not carry over.
 */
#include "engine/device/Application.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // Built anew for each test, and before SetUp, so the engine is reset with the temporary folder
    // already in place.
    TempDataFolder m_folder;
};

// Environment variables for one test, put back as they were afterwards.
class Environment {
public:
    // An empty value removes the variable instead of setting it to an empty string, which is how a
    // test asks for "not set".
    void Set(const char* name, const std::string& value) {
        // Only the first Set of a name saves the old value. The downloads test sets
        // XDG_CONFIG_HOME twice; saving again would overwrite the user's value with the test's
        // own. The text is copied into a std::string because the pointer from getenv may not
        // survive the setenv that follows.
        if (!m_saved.contains(name))
            m_saved[name] = getenv(name) ? std::optional<std::string>(getenv(name)) : std::nullopt;
        value.empty() ? unsetenv(name) : setenv(name, value.c_str(), 1);
    }
    // Restoring in the destructor also covers a test that an ASSERT leaves early.
    ~Environment() {
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    // The old value by variable name; nullopt means it was not set at all, which is kept apart
    // from set but empty.
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(ApplicationTest, TheDesktopsDownloadsFolderIsTheOneTheUserNamed) {
    Environment environment;
    const std::string home = m_folder.root();
    // With HOME moved into the temporary folder, the real user's own folder settings cannot
    // influence the result.
    environment.Set("HOME", home);
    environment.Set("XDG_CONFIG_HOME", "");
    environment.Set("XDG_DOWNLOAD_DIR", "");
    // No variable and no user-dirs.dirs yet, so the answer falls back to Downloads under HOME.
    EXPECT_EQ(Application::DesktopDownloadsFolder(), home + "/Downloads");

    ASSERT_TRUE(Directory::CreateDirectory(home + "/.config"));
    // The $HOME in this file is literal text that has to be replaced by the value of HOME. The
    // comment line and the desktop entry before the wanted key must be passed over, and the
    // accented name must come back unchanged.
    ASSERT_TRUE(File::WriteAllText(home + "/.config/user-dirs.dirs",
                                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                   "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"));
    EXPECT_EQ(Application::DesktopDownloadsFolder(), home + "/Téléchargements");
    // This folder holds no user-dirs.dirs, and the one in ~/.config no longer counts once
    // XDG_CONFIG_HOME points elsewhere, so the default returns.
    environment.Set("XDG_CONFIG_HOME", home + "/elsewhere");
    EXPECT_EQ(Application::DesktopDownloadsFolder(), home + "/Downloads");
    environment.Set("XDG_DOWNLOAD_DIR", "/srv/incoming");
    EXPECT_EQ(Application::DesktopDownloadsFolder(), "/srv/incoming");
}

// GNOME's switch, read through gsettings where it is installed: a stand-in here prints it.
TEST_F(ApplicationTest, TheDesktopPrefersReducedMotionWhenItsAnimationsAreOff) {
    Environment environment;
    const std::string bin = m_folder.root() + "/bin";
    ASSERT_TRUE(Directory::CreateDirectory(bin));
    // PATH holds nothing but this folder, so a gsettings installed on the machine cannot answer.
    // The script still runs because it names /bin/sh by its full path.
    environment.Set("PATH", bin);
    EXPECT_FALSE(Application::DesktopPrefersReducedMotion());  // no gsettings at all
    // The setting tells whether animations are on, so the answer is inverted: "false" means
    // reduced motion is wanted.
    for (const auto& [answer, reduced] : {std::pair{"false", true}, std::pair{"true", false}}) {
        // The script prints only when called with exactly these arguments, so a query for another
        // key gets no answer to read. Files written through File are readable and writable only,
        // hence the chmod that follows.
        ASSERT_TRUE(
            File::WriteAllText(bin + "/gsettings",
                               "#!/bin/sh\n[ \"$*\" = 'get org.gnome.desktop.interface enable-animations' ] "
                               "&& echo " +
                                   std::string(answer) + "\n"));
        ::chmod((bin + "/gsettings").c_str(), 0755);
        EXPECT_EQ(Application::DesktopPrefersReducedMotion(), reduced) << answer;
    }
    ASSERT_TRUE(File::WriteAllText(bin + "/gsettings", "#!/bin/sh\necho 'No such schema' >&2; exit 1\n"));
    EXPECT_FALSE(Application::DesktopPrefersReducedMotion());
}

TEST_F(ApplicationTest, QuitIsRecordedForTheRunnerAndClearedByAReset) {
    EXPECT_FALSE(Application::isQuitRequested());
    // Quit does not end the process: it notes the request and the exit code for the runner to act
    // on, which is why the test can go on.
    Application::Quit(3);
    EXPECT_TRUE(Application::isQuitRequested());
    EXPECT_EQ(Application::quitExitCode(), 3);
    Engine::Reset();
    EXPECT_FALSE(Application::isQuitRequested());
}

// The record keeps whatever text was passed, address or not, in the order of the calls.
TEST_F(ApplicationTest, OpenedAddressesAreRecordedInOrder) {
    Application::OpenURL("https://store.example/details?id=com.brivane.results");
    Application::OpenURL("not an address");
    EXPECT_EQ(
        Application::openedURLs(),
        (std::vector<std::string>{"https://store.example/details?id=com.brivane.results", "not an address"}));
}

// With opening allowed, the desktop opener gets the address as one argument; texts without a
// scheme never reach it. The opener here is a script that notes its arguments.
TEST_F(ApplicationTest, OnlyAddressesWithASchemeReachTheDesktopOpener) {
    std::string bin = m_folder.root() + "/bin", log = m_folder.root() + "/opened.txt";
    ASSERT_TRUE(Directory::CreateDirectory(bin));
    ASSERT_TRUE(File::WriteAllText(bin + "/xdg-open",
                                   "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n"));
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // The test's folder comes first, so its xdg-open is found before one installed on the machine.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    DeviceProfile::Current().allowOpenURL = true;

    // Passed on, this text would look like an option to the opener; having no scheme, it is held
    // back like the relative path below.
    Application::OpenURL("-n");
    Application::OpenURL("https://a.example/x y;rm -rf");
    Application::OpenURL("relative/path");
    Application::OpenURL("mailto:team@example.org");
    setenv("PATH", oldPath.c_str(), 1);

    // The opener runs detached; wait (bounded) for both of its notes.
    std::set<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lines.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        // Until the first opener has written, the log may not exist; that reads as empty text and
        // the loop tries again. The lines go into a set because two detached processes may write
        // in either order.
        std::istringstream in(File::ReadAllText(log).ValueOr(""));
        lines.clear();
        for (std::string line; std::getline(in, line);) lines.insert(line);
        if (lines.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(lines, (std::set<std::string>{"1|https://a.example/x y;rm -rf", "1|mailto:team@example.org"}));
    // All four texts are recorded, though just two were handed to the opener.
    EXPECT_EQ(Application::openedURLs().size(), 4u);
}

TEST_F(ApplicationTest, TheDataFoldersAreCreatedForTheUserOnly) {
    std::string data = Application::persistentDataPath();
    EXPECT_EQ(data, m_folder.data());
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    // st_mode also carries the file type, so the mask leaves only the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Directory::Exists(Application::temporaryCachePath()));
}

TEST_F(ApplicationTest, WithoutConfiguredFoldersTheXdgFoldersAreUsed) {
    // Empty paths in the profile are what makes Application turn to the XDG variables, adding its
    // own subfolder to each.
    DeviceProfile::Current().persistentDataPath.clear();
    DeviceProfile::Current().temporaryCachePath.clear();
    // Unset and empty are both saved as "" and both end up unset, which the XDG rules treat alike.
    std::string oldData = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string oldCache = getenv("XDG_CACHE_HOME") ? getenv("XDG_CACHE_HOME") : "";
    setenv("XDG_DATA_HOME", (m_folder.root() + "/xdg-data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_folder.root() + "/xdg-cache").c_str(), 1);
    EXPECT_EQ(Application::persistentDataPath(), m_folder.root() + "/xdg-data/brivane");
    EXPECT_EQ(Application::temporaryCachePath(), m_folder.root() + "/xdg-cache/brivane");
    oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    oldCache.empty() ? unsetenv("XDG_CACHE_HOME") : setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
}

}  // namespace
}  // namespace engine
