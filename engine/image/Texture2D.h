#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "engine/image/Color.h"

namespace engine {

enum class TextureFormat { RGBA32, RGB24 };

// A grid of width × height pixels in memory. Row 0 is the bottom row and column 0 the left
// column; pixel (x, y) is element x + width × y of GetPixels(). An RGB24 texture has no alpha:
// its pixels read opaque whatever was written. Pixels are kept at 8 bits per channel, so a
// colour written reads back rounded to the nearest 1/255.
//
// Sampling (GetPixelBilinear): texel centres lie at u = (x + 0.5) / width and
// v = (y + 0.5) / height; between centres the four neighbours blend linearly; coordinates
// beyond the outer centres clamp to the edge texels (no wrapping), so u = 0 and u = 1 give
// the edge columns exactly.
//
// Apply() stands for uploading to the GPU: it only counts (updateCount), which is what a
// renderer watches to know when to upload again.
class Texture2D {
public:
    // Images larger than this on either side are refused by LoadImage, as the platform would.
    static constexpr int MaxSize = 16384;

    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

    std::string name;

    int width() const { return m_width; }
    int height() const { return m_height; }
    TextureFormat format() const { return m_format; }
    bool mipChain() const { return m_mipChain; }
    // 1 + floor(log2(max(width, height))) with a mip chain, else 1.
    int mipmapCount() const;
    uint64_t updateCount() const { return m_updateCount; }

    // Coordinates outside the texture clamp to its edge.
    Color GetPixel(int x, int y) const;
    // Coordinates outside the texture are ignored.
    void SetPixel(int x, int y, Color color);
    Color GetPixelBilinear(float u, float v) const;

    std::vector<Color> GetPixels() const;
    // The block must lie inside the texture; otherwise the result is empty.
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    std::vector<Color32> GetPixels32() const;
    std::span<const Color32> pixelData() const {
        Decode();
        return m_pixels;
    }
    // The count must be width × height (or the block's size inside the texture); otherwise
    // nothing changes and the result is false.
    bool SetPixels(std::span<const Color> colors);
    bool SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors);
    bool SetPixels32(std::span<const Color32> colors);

    void Apply(bool updateMipmaps = true);

    // New size (and format and mip chain); the pixels become transparent black. Sizes must be
    // positive.
    bool Reinitialize(int width, int height);
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
    bool Resize(int width, int height) { return Reinitialize(width, height); }
    bool Resize(int width, int height, TextureFormat format, bool mipChain) {
        return Reinitialize(width, height, format, mipChain);
    }

    // Replaces size and pixels with a PNG (now RGBA32) or JPEG (now RGB24) image. On bytes that
    // are neither, or are damaged, the texture is left as it was and the result is false.
    bool LoadImage(std::span<const uint8_t> data);
    // Takes a PNG image's size now and decodes its pixels the first time anything reads or
    // writes them: for the images that come with the app, which a start-up may not draw at all
    // (a headless run draws nothing). False, the texture left as it was, when the bytes are no
    // PNG of an allowed size; pixels that turn out damaged when decoded read transparent.
    bool LoadImageWhenUsed(std::vector<uint8_t> png);
    // PNG keeps the format's channels (RGB for RGB24, RGBA for RGBA32); JPEG drops alpha.
    // Quality is clamped to 1..100. Empty on failure.
    std::vector<uint8_t> EncodeToPNG() const;
    std::vector<uint8_t> EncodeToJPG(int quality = 75) const;

    // Copies the rectangle `source` of the current screen frame (ScreenCapture) to (destX,
    // destY); parts outside either image are skipped.
    void ReadPixels(Rect source, int destX, int destY);

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
    Color32 Stored(Color color) const;
    // The image LoadImageWhenUsed left for later, if any, into the pixels.
    void Decode() const;

    int m_width = 0;
    int m_height = 0;
    TextureFormat m_format;
    bool m_mipChain;
    uint64_t m_updateCount = 0;
    // Filled from m_pending on first use.
    mutable std::vector<Color32> m_pixels;
    mutable std::vector<uint8_t> m_pending;
};

}  // namespace engine
