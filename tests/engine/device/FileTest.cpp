/*
 * Checks file, folder and path helpers against the real file system, inside temporary folders.
 * Reads, writes and folder calls return a result that is false on failure and carries the reason.
 * The permission tests read modes directly from the system through ModeOf, to confirm that what
 * the app writes is open to its user only. The path tests work on text alone.
 */
#include "engine/device/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

TEST(FileTest, WholeFilesAreWrittenReplacedReadAndDeleted) {
    TempDataFolder folder;
    std::string dir = folder.root() + "/data/ImageDownloader", path = dir + "/shared img.png";
    ASSERT_TRUE(Directory::CreateDirectory(dir));
    EXPECT_TRUE(Directory::CreateDirectory(dir));  // existing is fine
    // The second content is shorter than the first, so bytes left over from the old file would be
    // noticed.
    const std::vector<uint8_t> first{1, 2, 3}, second{9};
    ASSERT_TRUE(File::WriteAllBytes(path, first));
    EXPECT_EQ(File::ReadAllBytes(path), first);
    ASSERT_TRUE(File::WriteAllBytes(path, second));
    EXPECT_EQ(File::ReadAllBytes(path), second);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left behind
    EXPECT_TRUE(File::Delete(path));
    EXPECT_FALSE(File::Exists(path));
    // Deleting a file that is not there counts as success, so callers need not look first.
    EXPECT_TRUE(File::Delete(path));  // already gone
}

TEST(FileTest, FailuresAreReportedWithTheirReason) {
    TempDataFolder folder;
    auto absent = File::ReadAllBytes(folder.root() + "/absent");
    EXPECT_FALSE(absent);
    EXPECT_NE(absent.Error().find("absent"), std::string::npos);
    // Writing does not create missing folders; a caller has to create them beforehand.
    EXPECT_FALSE(File::WriteAllText(folder.root() + "/no/such/folder/file", "x"));
    ASSERT_TRUE(File::WriteAllText(folder.root() + "/plain", "x"));
    // A plain file stands where a folder would be needed, so the path cannot be created.
    EXPECT_FALSE(Directory::CreateDirectory(folder.root() + "/plain/sub"));
}

unsigned ModeOf(const std::string& path) {
    // Starting from zero, a failed lstat yields mode 0, which matches none of the expected values.
    // lstat describes a link itself and not its target, and the mask 07777 also keeps the setuid,
    // setgid and sticky bits.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(FileTest, WhatTheAppWritesIsTheUsersOnlyWhateverTheUmask) {
    TempDataFolder folder;
    // A umask of 0 removes no permission bits, so the narrow modes below must be asked for by the
    // code itself.
    const mode_t umask = ::umask(0);  // the widest a user could have set
    std::string dir = folder.root() + "/a/b";
    ASSERT_TRUE(Directory::CreateDirectory(dir));
    ASSERT_TRUE(File::WriteAllText(dir + "/file", "x"));
    ::umask(umask);
    // The folder made on the way to the last one has to be private too.
    EXPECT_EQ(ModeOf(folder.root() + "/a"), 0700u);
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(dir + "/file"), 0600u);
}

TEST(FileTest, MakePrivateTakesBackAFolderOthersCouldReadWithoutFollowingLinks) {
    TempDataFolder folder;
    // A second folder outside the tree, holding a file that the call must leave alone.
    TempDataFolder outside;
    const std::string root = folder.root() + "/data";
    ASSERT_TRUE(Directory::CreateDirectory(root + "/images"));
    ASSERT_TRUE(File::WriteAllText(root + "/prefs", "x"));
    ASSERT_TRUE(File::WriteAllText(root + "/images/a.png", "x"));
    ASSERT_TRUE(File::WriteAllText(outside.root() + "/theirs", "x"));
    // The empty string stands for the root folder itself.
    for (const char* wide : {"", "/images"}) ::chmod((root + wide).c_str(), 0755);
    ::chmod((root + "/prefs").c_str(), 0644);
    ::chmod((root + "/images/a.png").c_str(), 0664);
    ::chmod((outside.root() + "/theirs").c_str(), 0644);
    // If the call followed this link, the outside file would go from 0644 to 0600, which the check
    // on it would reveal.
    ASSERT_EQ(::symlink((outside.root() + "/theirs").c_str(), (root + "/link").c_str()), 0);

    ASSERT_TRUE(Directory::MakePrivate(root));
    EXPECT_EQ(ModeOf(root), 0700u);
    EXPECT_EQ(ModeOf(root + "/images"), 0700u);
    EXPECT_EQ(ModeOf(root + "/prefs"), 0600u);
    EXPECT_EQ(ModeOf(root + "/images/a.png"), 0600u);
    EXPECT_EQ(ModeOf(outside.root() + "/theirs"), 0644u);
    // A plain file is refused: the call takes folders only.
    EXPECT_FALSE(Directory::MakePrivate(root + "/prefs"));
}

TEST(FileTest, MakePrivateRefusesAFolderOfAnotherUser) {
    // An ordinary user may not give files away, so without root the situation cannot be set up.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    TempDataFolder folder;
    const std::string root = folder.root() + "/theirs";
    ASSERT_TRUE(Directory::CreateDirectory(root));
    ::chmod(root.c_str(), 0755);
    ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
    auto refused = Directory::MakePrivate(root);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Error().find("belongs to another user"), std::string::npos);
    // The mode is unchanged even though root could have altered it, so ownership is checked before
    // anything is touched.
    EXPECT_EQ(ModeOf(root), 0755u);
}

TEST(PathTest, CombineAndSplitFollowTheSeparator) {
    struct Case {
        const char *a, *b, *joined;
    };
    // An absolute second part replaces the first, and an empty part on either side adds no
    // separator.
    for (auto c : {Case{"/data", "file", "/data/file"}, Case{"/data/", "file", "/data/file"},
                   Case{"", "file", "file"}, Case{"/data", "/abs", "/abs"}, Case{"/data", "", "/data"}})
        EXPECT_EQ(Path::Combine(c.a, c.b), c.joined) << c.a << " + " << c.b;
    EXPECT_EQ(Path::GetDirectoryName("/a/b/Brivane Results.apk"), "/a/b");
    EXPECT_EQ(Path::GetFileName("/a/b/Brivane Results.apk"), "Brivane Results.apk");
    // A file directly under the root keeps "/" as its folder, while a bare name has none.
    EXPECT_EQ(Path::GetDirectoryName("/file"), "/");
    EXPECT_EQ(Path::GetDirectoryName("file"), "");
}

TEST(PathTest, ForDisplayWritesTheHomeFolderAsATilde) {
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    // HOME ends in a slash on purpose: the home folder must be recognised with or without it.
    setenv("HOME", "/home/ada/", 1);
    EXPECT_EQ(Path::ForDisplay("/home/ada/Downloads/x.csv"), "~/Downloads/x.csv");
    EXPECT_EQ(Path::ForDisplay("/home/ada"), "~");
    // This path begins with the same letters as /home/ada but lies outside it, so a match has to
    // end at a separator.
    EXPECT_EQ(Path::ForDisplay("/home/adam/x.csv"), "/home/adam/x.csv");
    EXPECT_EQ(Path::ForDisplay("/tmp/x.csv"), "/tmp/x.csv");
    home.empty() ? unsetenv("HOME") : setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace engine
