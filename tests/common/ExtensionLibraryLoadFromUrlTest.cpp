/*
 * Runs a picture-loading coroutine to its end and looks at the sprite it leaves on an image
 * component. Pictures come from a loopback HTTP server or a temporary resource folder, so no
 * outside network is needed. Each test gets a reset engine and a new image from the fixture, and
 * checks the sprite only after Run has reported that the routine is done.
 */
#include "common/ExtensionLibraryLoadFromUrl.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/File.h"
#include "engine/image/Resources.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Image.h"
#include "tests/engine/device/TempDataFolder.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

class LoadFromUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        image = engine::GameObject::Create("Picture")->AddComponent<engine::Image>();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // False means the routine was still unfinished when pumping stopped, so the callers assert on
    // it before they look at the sprite.
    bool Run(std::optional<std::string> url) {
        auto routine = image->StartCoroutine(ExtensionLibrary::LoadFromUrl(image, std::move(url)));
        return engine::Engine::PumpUntil([&] { return routine.IsDone(); }, 10);
    }

    engine::Image* image = nullptr;
};

TEST_F(LoadFromUrlTest, AnAddressIsFetchedAndShownFromItsBottomLeftCorner) {
    // Unequal sides, so that swapped width and height would show in the rect.
    engine::Texture2D picture(6, 3);
    const auto png = picture.EncodeToPNG();
    testsupport::LoopbackHttpServer server;
    server.Route("/p.png", {.status = 200, .body = std::string(png.begin(), png.end())});
    ASSERT_TRUE(Run(server.Url("/p.png")));
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->rect(), (engine::Rect{0, 0, 6, 3}));
    EXPECT_EQ(image->sprite->pivot(), (engine::Vector2{0, 0}));
}

TEST_F(LoadFromUrlTest, NothingOrAFailedFetchLeavesThePictureAlone) {
    testsupport::LoopbackHttpServer server;
    for (std::optional<std::string> url : {std::optional<std::string>(), std::optional<std::string>(""),
                                           std::optional<std::string>(server.Url("/missing.png"))}) {
        ASSERT_TRUE(Run(url));
        EXPECT_EQ(image->sprite, nullptr);
    }
    // Only the address of the missing picture reaches the server; null and empty text must end
    // without a request.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(LoadFromUrlTest, ANameWithoutASlashIsOneOfTheAppsProfilePictures) {
    engine::TempDataFolder folder;
    const std::string root = folder.root() + "/resources";
    ASSERT_TRUE(engine::Directory::CreateDirectory(root + "/Profile"));
    ASSERT_TRUE(
        engine::File::WriteAllBytes(root + "/Profile/avatar.png", engine::Texture2D(2, 2).EncodeToPNG()));
    engine::Resources::SetRoot(root);
    ASSERT_TRUE(Run("avatar"));
    engine::Resources::SetRoot("");
    // Unloading before the checks shows that the image still has its sprite afterwards.
    engine::Resources::UnloadUnusedAssets();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, "avatar");
}

}  // namespace
