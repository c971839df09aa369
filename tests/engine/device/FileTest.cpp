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
    const std::vector<uint8_t> first{1, 2, 3}, second{9};
    ASSERT_TRUE(File::WriteAllBytes(path, first));
    EXPECT_EQ(File::ReadAllBytes(path), first);
    ASSERT_TRUE(File::WriteAllBytes(path, second));
    EXPECT_EQ(File::ReadAllBytes(path), second);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left behind
    EXPECT_TRUE(File::Delete(path));
    EXPECT_FALSE(File::Exists(path));
    EXPECT_TRUE(File::Delete(path));  // already gone
}

TEST(FileTest, FailuresAreReportedWithTheirReason) {
    TempDataFolder folder;
    auto absent = File::ReadAllBytes(folder.root() + "/absent");
    EXPECT_FALSE(absent);
    EXPECT_NE(absent.Error().find("absent"), std::string::npos);
    EXPECT_FALSE(File::WriteAllText(folder.root() + "/no/such/folder/file", "x"));
    ASSERT_TRUE(File::WriteAllText(folder.root() + "/plain", "x"));
    EXPECT_FALSE(Directory::CreateDirectory(folder.root() + "/plain/sub"));
}

TEST(FileTest, PrivateFilesAndFoldersAreForTheUserOnly) {
    TempDataFolder folder;
    std::string dir = folder.root() + "/keys";
    ASSERT_TRUE(Directory::CreatePrivateDirectory(dir));
    ASSERT_TRUE(File::WritePrivate(dir + "/k", std::vector<uint8_t>{1}));
    struct stat d {
    }, f{};
    ::stat(dir.c_str(), &d);
    ::stat((dir + "/k").c_str(), &f);
    EXPECT_EQ(d.st_mode & 0777, 0700u);
    EXPECT_EQ(f.st_mode & 0777, 0600u);
}

TEST(PathTest, CombineAndSplitFollowTheSeparator) {
    struct Case {
        const char *a, *b, *joined;
    };
    for (auto c : {Case{"/data", "file", "/data/file"}, Case{"/data/", "file", "/data/file"},
                   Case{"", "file", "file"}, Case{"/data", "/abs", "/abs"}, Case{"/data", "", "/data"}})
        EXPECT_EQ(Path::Combine(c.a, c.b), c.joined) << c.a << " + " << c.b;
    EXPECT_EQ(Path::GetDirectoryName("/a/b/Brivane Results.apk"), "/a/b");
    EXPECT_EQ(Path::GetFileName("/a/b/Brivane Results.apk"), "Brivane Results.apk");
    EXPECT_EQ(Path::GetDirectoryName("/file"), "/");
    EXPECT_EQ(Path::GetDirectoryName("file"), "");
}

TEST(PathTest, ForDisplayWritesTheHomeFolderAsATilde) {
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/ada/", 1);
    EXPECT_EQ(Path::ForDisplay("/home/ada/Downloads/x.csv"), "~/Downloads/x.csv");
    EXPECT_EQ(Path::ForDisplay("/home/ada"), "~");
    EXPECT_EQ(Path::ForDisplay("/home/adam/x.csv"), "/home/adam/x.csv");
    EXPECT_EQ(Path::ForDisplay("/tmp/x.csv"), "/tmp/x.csv");
    home.empty() ? unsetenv("HOME") : setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace engine
