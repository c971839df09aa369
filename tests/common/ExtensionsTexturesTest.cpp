/*
 * Checks the texture helpers: wrapping a texture in a sprite, resizing to a given size, scaling to
 * a fixed height, and cropping with a shift in brightness. Many sources come from Numbered, whose
 * pixels carry their own column and row, so PixelAt on a result tells which source pixel landed
 * there. Rows count from the bottom, and the expected offsets depend on that.
 */
#include "common/ExtensionsTextures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Orvel::Library::Extensions {
namespace {

using engine::Color32;
using engine::Texture2D;
using engine::TextureFormat;

// Every pixel tells where it came from: red is its column, green its row.
Texture2D Numbered(int width, int height, TextureFormat format = TextureFormat::RGBA32, uint8_t alpha = 255) {
    Texture2D texture(width, height, format);
    // Filled row by row from y = 0, the order in which PixelAt reads. A channel has eight bits, so
    // sides above 256 would repeat coordinates; the tests stay at 200 or less.
    std::vector<Color32> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, alpha));
    texture.SetPixels32(pixels);
    return texture;
}

// There is no bounds check, so x and y must lie inside the texture. In a 70 x 30 texture, (69, 29)
// is index 29 * 70 + 69 = 2099, the last of 2100 pixels.
Color32 PixelAt(const Texture2D& texture, int x, int y) {
    return texture.pixelData()[static_cast<size_t>(y) * texture.width() + x];
}

TEST(ExtensionsTexturesTest, ToSpriteCoversTheWholeTextureAroundItsCentre) {
    auto texture = std::make_shared<Texture2D>(30, 20);
    auto sprite = ToSprite(texture);
    ASSERT_NE(sprite, nullptr);
    // The sprite refers to the same texture object, not to a copy.
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 30, 20}));
    // The pivot is a share of the size, not a pixel position, so one half each way is the centre.
    EXPECT_EQ(sprite->pivot(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(ToSprite(nullptr), nullptr);
}

TEST(ExtensionsTexturesTest, ToResizeCropsTheOverflowEquallyOnBothSides) {
    struct Case {
        int sourceWidth, sourceHeight;
        // The source column and row that must land at (0, 0) of the result.
        int offsetX, offsetY;
    };
    // The shorter side is already 100, so nothing is scaled and each result pixel must equal one
    // source pixel exactly.
    const Case cases[] = {
        {200, 100, 50, 0},  // wider than the square target: 50 columns off each side
        {100, 200, 0, 50},  // taller: 50 rows off the bottom and the top
        {100, 100, 0, 0},   // the same size is the same image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight));
        const Texture2D source = Numbered(c.sourceWidth, c.sourceHeight);
        auto resized = ToResize(source, 100, 100);
        ASSERT_EQ(resized->width(), 100);
        ASSERT_EQ(resized->height(), 100);
        EXPECT_EQ(resized->format(), TextureFormat::RGBA32);
        EXPECT_TRUE(resized->mipChain());
        // Steps of 33 visit 0, 33, 66 and 99, so both edges are covered.
        for (int y = 0; y < 100; y += 33)
            for (int x = 0; x < 100; x += 33)
                EXPECT_EQ(PixelAt(*resized, x, y), PixelAt(source, c.offsetX + x, c.offsetY + y))
                    << x << "," << y;
    }
}

TEST(ExtensionsTexturesTest, ToResizeBlendsTheFourNeighbours) {
    // 2 x 1 black and white stretched to 3 x 1: s = 1.5, so column 1 samples x = 2/3.
    Texture2D source(2, 1);
    source.SetPixels32(std::vector<Color32>{{0, 0, 0, 255}, {255, 255, 255, 255}});
    auto resized = ToResize(source, 3, 1);
    EXPECT_EQ(PixelAt(*resized, 0, 0), Color32(0, 0, 0, 255));
    // Two thirds of the way from 0 to 255 is 170.
    EXPECT_EQ(PixelAt(*resized, 1, 0), Color32(170, 170, 170, 255));
    EXPECT_EQ(PixelAt(*resized, 2, 0), Color32(255, 255, 255, 255));  // clamped at the last column
    EXPECT_THROW(ToResize(source, 0, 1), std::invalid_argument);
}

TEST(ExtensionsTexturesTest, ScaleTextureMakesItTwoHundredEightyHigh) {
    struct Case {
        int width, height;
        TextureFormat format;
        // Source width * 280 / source height: 1000 x 500 gives 560 and 100 x 400 gives 70.
        int scaledWidth;
    };
    const Case cases[] = {
        {560, 560, TextureFormat::RGBA32, 280},
        {1000, 500, TextureFormat::RGB24, 560},
        {100, 400, TextureFormat::RGBA32, 70},
    };
    for (const Case& c : cases) {
        Texture2D source(c.width, c.height, c.format);
        auto scaled = ScaleTexture(source);
        EXPECT_EQ(scaled->width(), c.scaledWidth);
        EXPECT_EQ(scaled->height(), 280);
        EXPECT_EQ(scaled->format(), c.format);
        EXPECT_TRUE(scaled->mipChain());
    }
    // 1 * 280 / 1000 is below one, which leaves no whole column.
    EXPECT_THROW(ScaleTexture(Texture2D(1, 1000)), std::invalid_argument);
}

TEST(ExtensionsTexturesTest, ScaleTextureSamplesFromTheBottomLeftEdge) {
    // At 140 the scaling doubles each side, so a target pixel is half a texel wide. The red value
    // halfway between columns 0 and 1 is 0.5, which must round up to 1.
    const Texture2D source = Numbered(140, 140);
    auto scaled = ScaleTexture(source);
    // u = v = 0 lies outside the first texel centre and clamps to it.
    EXPECT_EQ(PixelAt(*scaled, 0, 0), PixelAt(source, 0, 0));
    // Target column 2 samples u = 2/280, texel coordinate 0.5: between columns 0 and 1.
    EXPECT_EQ(PixelAt(*scaled, 2, 0).r, 1);
}

TEST(ExtensionsTexturesTest, CropKeepsTheBlockInsideTheMargins) {
    const Texture2D source = Numbered(100, 100, TextureFormat::RGBA32, 128);
    // The margins are left, right, top and bottom: 100 - 10 - 20 = 70 wide and 100 - 30 - 40 = 30
    // high.
    auto cropped = Crop(source, 10, 20, 30, 40);
    ASSERT_EQ(cropped->width(), 70);
    ASSERT_EQ(cropped->height(), 30);
    EXPECT_EQ(cropped->format(), TextureFormat::RGB24);
    EXPECT_FALSE(cropped->mipChain());
    // The block starts at column 10, row 40 (rows count from the bottom); alpha is dropped.
    EXPECT_EQ(PixelAt(*cropped, 0, 0), Color32(10, 40, 7, 255));
    // The far corner is column 10 + 69 = 79 and row 40 + 29 = 69.
    EXPECT_EQ(PixelAt(*cropped, 69, 29), Color32(79, 69, 7, 255));
    EXPECT_EQ(PixelAt(source, 10, 40).a, 128);  // the source is untouched
}

TEST(ExtensionsTexturesTest, CropShiftsTheBrightnessOfTheColourChannels) {
    Texture2D source(2, 2);
    // The channels are multiples of 51, a fifth of 255, so a shift of 0.2 moves each by exactly 51
    // and no rounding blurs the result.
    source.SetPixels32(std::vector<Color32>(4, Color32(51, 102, 153, 10)));
    EXPECT_EQ(PixelAt(*Crop(source, 0, 0, 0, 0, 0), 1, 1), Color32(51, 102, 153, 255));
    EXPECT_EQ(PixelAt(*Crop(source, 0, 0, 0, 0, 0.2f), 1, 1), Color32(102, 153, 204, 255));
    EXPECT_EQ(PixelAt(*Crop(source, 1, 0, 0, 1, -0.2f), 0, 0), Color32(0, 51, 102, 255));
}

TEST(ExtensionsTexturesTest, CropRefusesMarginsThatLeaveNoBlock) {
    const Texture2D source(10, 10);
    struct Case {
        int left, right, top, down;
    };
    // 5 and 5 leave a width of zero. A negative margin is refused even where a block would remain,
    // as with 8 and -5. The last row holds the largest int, so adding up the margins must not wrap
    // around into a size that looks valid.
    const Case cases[] = {
        {5, 5, 0, 0}, {0, 0, 10, 0}, {-1, 0, 0, 0}, {0, 0, 0, -1}, {8, -5, 0, 0}, {0, 0, 0, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(Crop(source, c.left, c.right, c.top, c.down), std::invalid_argument)
            << c.left << " " << c.right << " " << c.top << " " << c.down;
    }
}

}  // namespace
}  // namespace Orvel::Library::Extensions
