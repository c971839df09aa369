/*
 * Loads textures and sprites by path relative to a resources root, without a file extension, and
 * checks naming, sharing, ordering and refusal of paths. Most cases read the images that ship with
 * the app; the ordering case builds its own folder and moves the root there. The root is shared
 * static state, so the fixture sets it again after each test.
 */
#include "engine/image/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/device/File.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "tests/engine/device/TempDataFolder.h"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    // Runs after the test body, so a TempDataFolder declared in the body is already deleted while
    // the root still points at it.
    void TearDown() override { Resources::SetRoot(""); }
};

TEST_F(ResourcesTest, TheShippedImagesAreFoundFromTheBuildFolder) {
    auto icon = Resources::Load<Texture2D>("app_icon");
    ASSERT_NE(icon, nullptr) << "resources folder: " << Resources::root();
    EXPECT_EQ(icon->name, "app_icon");
    EXPECT_EQ(icon->width(), 512);
    // The icon's gold dot sits at the lower right; row 0 is the bottom row.
    Color32 dot = icon->GetPixel(397, 130);
    EXPECT_GT(dot.r, 200);
    EXPECT_LT(dot.b, 60);
    EXPECT_NE(Resources::Load<Texture2D>("splash_logo"), nullptr);
    EXPECT_EQ(Resources::Load<Texture2D>("app_icon"), icon);  // kept, not loaded again
}

TEST_F(ResourcesTest, ASpriteCoversItsWholeTextureWithTheCentreAsPivot) {
    auto user = Resources::Load<Sprite>("User/default_user");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->name, "default_user");
    EXPECT_EQ(user->rect(), (Rect{0, 0, 256, 256}));
    EXPECT_EQ(user->pivot(), Vector2(0.5f, 0.5f));
    // Pointer equality: the sprite uses the same kept texture that a direct load returns, not a
    // second decoded copy.
    EXPECT_EQ(user->texture(), Resources::Load<Texture2D>("User/default_user"));
}

TEST_F(ResourcesTest, TheAvatarsLoadInNumberOrderSoEachNumberIsItsPosition) {
    auto avatars = Resources::LoadAll<Sprite>("User/default_avtar");
    // The loop below would pass on an empty list, so a minimum count is required first.
    ASSERT_GE(avatars.size(), 4u);
    for (size_t i = 0; i < avatars.size(); ++i) EXPECT_EQ(avatars[i]->name, std::to_string(i));
}

TEST_F(ResourcesTest, LoadAllOrdersDigitRunsByValueAndWalksSubfolders) {
    TempDataFolder folder;
    auto png = Texture2D(1, 1).EncodeToPNG();
    for (const char* name : {"set/10.png", "set/2.png", "set/1.jpg", "set/b/1.png", "set/notes.txt"}) {
        // The parent folder has to exist before the file is written, including the nested one for
        // "set/b/1.png".
        Directory::CreateDirectory(Path::GetDirectoryName(folder.root() + "/" + name));
        File::WriteAllBytes(folder.root() + "/" + name, png);
    }
    Resources::SetRoot(folder.root());
    std::vector<std::string> names;
    // Compared as text, "10" would come before "2"; by value the order is 1, 2, 10. The last "1"
    // comes from the subfolder b, and notes.txt is left out.
    for (const auto& t : Resources::LoadAll<Texture2D>("set")) names.push_back(t->name);
    // "1.jpg" holds PNG bytes; the decoder goes by content, not by name.
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "10", "1"}));
    // A path may also name a single image: this matches 2.png alone.
    EXPECT_EQ(Resources::LoadAll<Texture2D>("set/2").size(), 1u);
    EXPECT_EQ(Resources::LoadAll<Texture2D>("").size(), 4u);
}

TEST_F(ResourcesTest, PathsOutsideTheFolderOrWithoutAnImageNameNothing) {
    // "User" is a folder, not an image. "User/../app_icon" and "./app_icon" would reach a real
    // image if dot segments were resolved, and the backslash path differs from a loadable one only
    // in its separator.
    for (const char* path : {"", "missing", "User", "../resources/app_icon", "User/../app_icon", "./app_icon",
                             "/app_icon", "User\\default_user"}) {
        EXPECT_EQ(Resources::Load<Texture2D>(path), nullptr) << path;
        EXPECT_EQ(Resources::Load<Sprite>(path), nullptr) << path;
    }
    EXPECT_TRUE(Resources::LoadAll<Texture2D>("../").empty());
}

}  // namespace
}  // namespace engine
