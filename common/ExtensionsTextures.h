#pragma once
#include <memory>

#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"

// Image helpers of the shared library. Each makes a new object and leaves its source as it
// was. Sizes that would make an empty image fail with std::invalid_argument.
namespace Orvel::Library::Extensions {

// A sprite over the whole texture, pivot at its centre; nullptr without a texture.
std::shared_ptr<engine::Sprite> ToSprite(const std::shared_ptr<engine::Texture2D>& texture);

// Exactly targetWidth × targetHeight RGBA32 pixels with mipmaps: the source scaled to cover the
// target with its proportions kept, the overflow cropped equally on both sides.
std::shared_ptr<engine::Texture2D> ToResize(const engine::Texture2D& source, int targetWidth,
                                            int targetHeight);

// 280 pixels high, as wide as the proportions give (rounded down), in the source's format with
// mipmaps; sampled with Texture2D::GetPixelBilinear (texel centres at (x + 0.5) / width,
// edges clamped).
std::shared_ptr<engine::Texture2D> ScaleTexture(const engine::Texture2D& texture);

// The texture without the given margins (rows count from the bottom, so `down` is the bottom
// margin), in RGB24 without mipmaps; red, green and blue shifted by brightnessOffset unless it
// is zero. Margins that leave nothing, or a block outside the texture, fail.
std::shared_ptr<engine::Texture2D> Crop(const engine::Texture2D& original, int left, int right, int top,
                                        int down, float brightnessOffset = 0);

}  // namespace Orvel::Library::Extensions
