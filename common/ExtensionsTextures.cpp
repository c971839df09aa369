/*
 * Builds new sprites and textures out of existing textures. ToResize, ScaleTexture and Crop follow
 * the same path: they check the sizes, fill a vector with pixels row by row, and hand it to a new
 * texture with SetPixels and then Apply. The vector must hold exactly width times height pixels of
 * the new texture, so the sizes are settled before it is filled.
 */
#include "common/ExtensionsTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/Extensions.h"

namespace Orvel::Library::Extensions {

std::shared_ptr<engine::Sprite> ToSprite(const std::shared_ptr<engine::Texture2D>& texture) {
    if (!texture) return nullptr;
    engine::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return engine::Sprite::Create(texture, whole, {0.5f, 0.5f});
}

std::shared_ptr<engine::Texture2D> ToResize(const engine::Texture2D& source, int targetWidth,
                                            int targetHeight) {
    const int w = source.width(), h = source.height();
    // All four sizes become divisors below, targetWidth by way of ratio, so a zero must be stopped
    // here.
    if (targetWidth < 1 || targetHeight < 1 || w < 1 || h < 1)
        throw std::invalid_argument("ToResize: source and target need a positive size");

    // The side of the source that is too long for the target's proportions is cropped, and the
    // other side sets the scale, in target pixels per source pixel. For 400 × 200 to 100 × 100,
    // ratio is 1 and the source's 2 is greater, so scale is 0.5 and ox is (400 - 200) * 0.5 = 100.
    // Target columns 0 to 99 then read source columns 100 to 298.
    const float ratio = static_cast<float>(targetWidth) / static_cast<float>(targetHeight);
    float scale;
    int ox = 0, oy = 0;
    if (static_cast<float>(w) / static_cast<float>(h) > ratio) {
        scale = static_cast<float>(targetHeight) / static_cast<float>(h);
        ox = static_cast<int>((static_cast<float>(w) - ratio * static_cast<float>(h)) * 0.5f);
    } else {
        scale = static_cast<float>(targetWidth) / static_cast<float>(w);
        oy = static_cast<int>((static_cast<float>(h) - static_cast<float>(w) / ratio) * 0.5f);
    }

    const std::vector<engine::Color> pixels = source.GetPixels();
    // The row is widened to size_t before the multiplication, so the index of a large image does
    // not overflow int.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };
    std::vector<engine::Color> target(static_cast<size_t>(targetWidth) * targetHeight);
    for (int y = 0; y < targetHeight; ++y) {
        // The clamp keeps the rounded-up row y1 inside the source. Enlarging 2 × 2 to 4 × 4 gives
        // scale 2, so row 3 maps to 1.5, which would round up to the missing row 2; it is held at
        // 1.
        const float py = std::clamp(static_cast<float>(oy) + static_cast<float>(y) / scale, 0.0f,
                                    static_cast<float>(h - 1));
        const int y0 = static_cast<int>(std::floor(py)), y1 = static_cast<int>(std::ceil(py));
        const float fy = py - static_cast<float>(y0);
        for (int x = 0; x < targetWidth; ++x) {
            const float px = std::clamp(static_cast<float>(ox) + static_cast<float>(x) / scale, 0.0f,
                                        static_cast<float>(w - 1));
            const int x0 = static_cast<int>(std::floor(px)), x1 = static_cast<int>(std::ceil(px));
            const float fx = px - static_cast<float>(x0);
            // Bilinear blend of the four surrounding pixels: first vertically in the left and
            // right columns, then horizontally between the two results. At a whole coordinate
            // floor and ceil agree and the fraction is 0, so the pixel is taken unblended.
            const engine::Color left = engine::Color::Lerp(at(x0, y0), at(x0, y1), fy);
            const engine::Color right = engine::Color::Lerp(at(x1, y0), at(x1, y1), fy);
            target[static_cast<size_t>(y) * targetWidth + x] = engine::Color::Lerp(left, right, fx);
        }
    }

    auto result =
        std::make_shared<engine::Texture2D>(targetWidth, targetHeight, engine::TextureFormat::RGBA32, true);
    result->SetPixels(target);
    result->Apply(true);
    return result;
}

std::shared_ptr<engine::Texture2D> ScaleTexture(const engine::Texture2D& texture) {
    constexpr int Height = 280;
    if (texture.width() < 1 || texture.height() < 1)
        throw std::invalid_argument("ScaleTexture: empty source");
    // A source 300 wide and 560 high gives 280 / 560 * 300 = 150.
    const int width =
        static_cast<int>(std::floor(static_cast<float>(Height) / static_cast<float>(texture.height()) *
                                    static_cast<float>(texture.width())));
    // A very narrow source rounds down to nothing: 1 × 300 gives 0.93, hence 0. Stopping here also
    // protects the divisions by width below.
    if (width < 1) throw std::invalid_argument("ScaleTexture: source too narrow for the height");

    std::vector<engine::Color> pixels(static_cast<size_t>(width) * Height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        pixels[i] = texture.GetPixelBilinear(static_cast<float>(x) / static_cast<float>(width),
                                             static_cast<float>(y) / static_cast<float>(Height));
    }
    auto result = std::make_shared<engine::Texture2D>(width, Height, texture.format(), true);
    result->SetPixels(pixels);
    result->Apply(true);
    return result;
}

std::shared_ptr<engine::Texture2D> Crop(const engine::Texture2D& original, int left, int right, int top,
                                        int down, float brightnessOffset) {
    // In 64 bits, so that no margin can overflow into a block that seems to fit.
    const int64_t blockWidth = int64_t{original.width()} - (int64_t{left} + right);
    // Rows count from the bottom, so `top` only shortens the block while `down` also sets its
    // first row. The comparison with the original size below turns away negative margins that
    // would make the block larger than the texture.
    const int64_t blockHeight = int64_t{original.height()} - (int64_t{top} + down);
    std::vector<engine::Color> block;
    if (blockWidth > 0 && blockHeight > 0 && blockWidth <= original.width() &&
        blockHeight <= original.height())
        block = original.GetPixels(left, down, static_cast<int>(blockWidth), static_cast<int>(blockHeight));
    if (block.empty()) throw std::invalid_argument("Crop: the margins leave no block inside the texture");
    if (brightnessOffset != 0) {
        // BrightnessOffset does not clamp, so channels outside 0 to 1 can reach SetPixels.
        for (engine::Color& pixel : block) pixel = BrightnessOffset(pixel, brightnessOffset);
    }
    auto result = std::make_shared<engine::Texture2D>(
        static_cast<int>(blockWidth), static_cast<int>(blockHeight), engine::TextureFormat::RGB24, false);
    result->SetPixels(block);
    result->Apply();
    return result;
}

}  // namespace Orvel::Library::Extensions
