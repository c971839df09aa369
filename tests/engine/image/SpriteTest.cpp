/*
 * Creates sprites from a texture and checks that invalid input gives null.
 */
#include "engine/image/Sprite.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SpriteTest, ASpriteNeedsATextureAndARectangleInsideIt) {
    auto texture = std::make_shared<Texture2D>(100, 50);
    texture->name = "board";
    // The rectangle ends exactly on the texture's edges, 10 + 90 = 100 and 5 + 45 = 50, which is
    // still allowed.
    auto sprite = Sprite::Create(texture, Rect{10, 5, 90, 45}, {0, 0});
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name, "board");
    EXPECT_EQ(sprite->pivot(), Vector2(0, 0));
    EXPECT_EQ(sprite->pixelsPerUnit(), 100);

    // In turn: one pixel too wide, a negative x, a top at 45 + 10 = 55 above the height of 50, and
    // no width.
    for (Rect r : {Rect{0, 0, 101, 50}, Rect{-1, 0, 10, 10}, Rect{0, 45, 10, 10}, Rect{0, 0, 0, 10}})
        EXPECT_EQ(Sprite::Create(texture, r, {0.5f, 0.5f}), nullptr)
            << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_EQ(Sprite::Create(nullptr, Rect{0, 0, 1, 1}, {0.5f, 0.5f}), nullptr);
}

}  // namespace
}  // namespace engine
