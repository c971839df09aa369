#pragma once
// Internal to engine_image: PNG and JPEG through libpng and libjpeg-turbo. Pixel buffers are
// bottom row first, as textures keep them.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/image/Color.h"

namespace engine::codecs {

struct DecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<Color32> pixels;
};

bool IsPng(std::span<const uint8_t> data);
bool IsJpeg(std::span<const uint8_t> data);
std::optional<DecodedImage> DecodePng(std::span<const uint8_t> data, int maxSize);
// The width and height from a PNG's header, without decoding its pixels; nothing when the
// header does not read or the image is larger than maxSize either way.
std::optional<std::pair<int, int>> PngSize(std::span<const uint8_t> data, int maxSize);
std::optional<DecodedImage> DecodeJpeg(std::span<const uint8_t> data, int maxSize);
std::vector<uint8_t> EncodePng(std::span<const Color32> pixels, int width, int height, bool withAlpha);
std::vector<uint8_t> EncodeJpeg(std::span<const Color32> pixels, int width, int height, int quality);

}  // namespace engine::codecs
