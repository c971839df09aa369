/*
 * Checks what happens to a share: the request is put together by chained setters and takes effect
 * at Share, which adds it to a list kept for the whole process. When the profile has a downloads
 * folder, the files are also copied there, the text is written beside them and put on the
 * clipboard, and NativeShare::Saved announces the outcome. Both tests reset the engine at the
 * start and the end, so that the list is empty for whoever comes next.
 */
#include "engine/device/NativeShare.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/device/Clipboard.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/File.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

TEST(NativeShareTest, EachShareIsRecordedWithItsFileSubjectTextAndTitle) {
    Engine::Reset();
    NativeShare()
        .AddFile("/cache/capture.png")
        .SetSubject("Download")
        .SetText("Get it")
        .SetTitle("Share")
        .Share();
    NativeShare().SetSubject("s").SetText("t").SetTitle("title").Share();
    ASSERT_EQ(NativeShare::sharedRequests().size(), 2u);
    EXPECT_EQ(NativeShare::sharedRequests()[0],
              (ShareRequest{{"/cache/capture.png"}, "Download", "Get it", "Share"}));
    EXPECT_TRUE(NativeShare::sharedRequests()[1].files.empty());
    Engine::Reset();
    EXPECT_TRUE(NativeShare::sharedRequests().empty());
}

// The desktop has no share sheet: the share is saved where the user finds it, and its text copied.
TEST(NativeShareTest, OnTheDesktopAShareIsSavedInTheDownloadsFolderAndItsTextCopied) {
    Engine::Reset();
    TempDataFolder folder;
    std::vector<std::string> copied;
    // The backend's return value says whether copying worked, and it comes back as copiedText in
    // the outcome.
    Clipboard::SetBackend([&](const std::string& text) {
        copied.push_back(text);
        return true;
    });
    std::vector<SavedShare> saved;
    auto listening = NativeShare::Saved.Subscribe([&](const SavedShare& share) { saved.push_back(share); });
    ASSERT_TRUE(Directory::CreateDirectory(folder.cache()));
    const std::string picture = folder.cache() + "/capture.png";
    ASSERT_TRUE(File::WriteAllText(picture, "png bytes"));

    NativeShare().AddFile(picture).SetSubject("Download").SetText("Get it\n Link: x").Share();
    // No frame is advanced here: the outcome has been announced by the time Share returns.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].files, std::vector<std::string>{folder.downloads() + "/capture.png"});
    // The text file takes its name from the shared file with the ending changed, so capture.png
    // gives capture.txt.
    EXPECT_EQ(saved[0].textFile, folder.downloads() + "/capture.txt");
    EXPECT_TRUE(saved[0].copiedText);
    EXPECT_EQ(saved[0].error, "");
    EXPECT_EQ(*File::ReadAllText(folder.downloads() + "/capture.png"), "png bytes");
    // The saved text starts with the subject and a blank line and ends with a newline; the
    // clipboard gets the text alone.
    EXPECT_EQ(*File::ReadAllText(folder.downloads() + "/capture.txt"), "Download\n\nGet it\n Link: x\n");
    EXPECT_EQ(copied, std::vector<std::string>{"Get it\n Link: x"});

    // Without a clipboard, and with a file that is gone: what could be saved is, and why not.
    Clipboard::SetBackend({});
    NativeShare().AddFile(folder.cache() + "/gone.png").SetText("t").Share();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[1].files.empty());
    // The name still follows the file that was asked for, even though that file could not be
    // copied.
    EXPECT_EQ(saved[1].textFile, folder.downloads() + "/gone.txt");
    EXPECT_FALSE(saved[1].copiedText);
    EXPECT_NE(saved[1].error, "");

    // A profile without a downloads folder only records the share.
    DeviceProfile::Current().downloadsPath.clear();
    NativeShare().SetText("t").Share();
    EXPECT_EQ(saved.size(), 2u);
    // Recording does not depend on saving: all three shares are listed, while just two were
    // announced.
    EXPECT_EQ(NativeShare::sharedRequests().size(), 3u);
    Engine::Reset();
}

}  // namespace
}  // namespace engine
