/*
 * Turns PNG bytes into Color32 pixels and back through libpng's simplified API. Reading goes
 * through BeginRead, which parses the header and applies the size limit; PngSize stops there,
 * while DecodePng goes on to the pixels. Buffers hold the bottom row first but PNG stores the top
 * row first, so both directions pass a negative stride. Failures come back as nullopt or an empty
 * vector.
 */
#include <png.h>

#include <cstring>

#include "engine/image/ImageCodecs.h"

static_assert(sizeof(engine::Color32) == 4, "PNG buffers are read as packed RGBA");

namespace engine::codecs {

namespace {

// libpng's simplified API frees its own state on every failure path except this one.
struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

// Reads the header into `image`; false when it does not read or the image is empty or larger
// than maxSize either way.
bool BeginRead(png_image& image, std::span<const uint8_t> data, int maxSize) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
    // Checked before a pixel buffer is sized from these numbers; it also keeps the callers' casts
    // to int in range.
    return image.width > 0 && image.height > 0 && image.width <= static_cast<png_uint_32>(maxSize) &&
           image.height <= static_cast<png_uint_32>(maxSize);
}

}  // namespace

bool IsPng(std::span<const uint8_t> data) {
    // The length test comes first because png_sig_cmp reads eight bytes; it returns 0 on a match.
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

std::optional<std::pair<int, int>> PngSize(std::span<const uint8_t> data, int maxSize) {
    png_image image;
    // BeginRead must follow directly: it zeroes the image, and a return before that would have the
    // guard free an unset pointer.
    ImageGuard guard{image};
    if (!BeginRead(image, data, maxSize)) return std::nullopt;
    return std::pair{static_cast<int>(image.width), static_cast<int>(image.height)};
}

std::optional<DecodedImage> DecodePng(std::span<const uint8_t> data, int maxSize) {
    png_image image;
    ImageGuard guard{image};
    if (!BeginRead(image, data, maxSize)) return std::nullopt;

    DecodedImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Replaces the file's own format with the wanted output, so hasAlpha has to be read before it
    // and the stride computed after it. A 100 × 50 image gets 5000 pixels and a stride of -400.
    image.format = PNG_FORMAT_RGBA;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // A negative stride makes libpng store the bottom row first.
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), stride, nullptr)) return std::nullopt;
    return out;
}

std::vector<uint8_t> EncodePng(std::span<const Color32> pixels, int width, int height, bool withAlpha) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return {};
    // Declared out here because `buffer` may point into it until the last write.
    std::vector<uint8_t> packed;
    const void* buffer = pixels.data();
    if (!withAlpha) {
        packed.reserve(pixels.size() * 3);
        for (const Color32& p : pixels) packed.insert(packed.end(), {p.r, p.g, p.b});
        buffer = packed.data();
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    ImageGuard guard{image};
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));

    png_alloc_size_t size = 0;
    // With a null buffer this only finds the size needed; the second call writes, and `size` then
    // holds the bytes really used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, stride, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, stride, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace engine::codecs
