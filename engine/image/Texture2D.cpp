/*
 * Keeps a texture's pixels in memory and reads, writes, loads and encodes them. A PNG given to
 * LoadImageWhenUsed stays as bytes in m_pending, with m_pixels empty, until Decode unpacks it;
 * methods that touch m_pixels therefore call Decode first, or drop the pending bytes when they
 * replace the whole image. Colours written as Color pass through Stored, which forces alpha to 255
 * for RGB24. Loading and Apply raise m_updateCount, while the pixel setters leave that to Apply.
 */
#include "engine/image/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/ScreenCapture.h"

namespace engine {

namespace {
int NonNegative(int n) {
    return n < 0 ? 0 : n;
}
}  // namespace

// Negative sizes become 0, which gives an empty texture. Stored reads m_format, so the size and
// format members must stay declared before m_pixels: members are initialised in declaration order.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : m_width(NonNegative(width)),
      m_height(NonNegative(height)),
      m_format(format),
      m_mipChain(mipChain),
      m_pixels(static_cast<size_t>(m_width) * m_height, Stored(Color::clear())) {}

int Texture2D::mipmapCount() const {
    if (!m_mipChain) return 1;
    int count = 1;
    // Halves the longer side down to 1: 256 × 64 takes 8 steps and gives 9 levels, and a side of 5
    // goes 5, 2, 1 and gives 3.
    for (int size = std::max(m_width, m_height); size > 1; size /= 2) ++count;
    return count;
}

Color32 Texture2D::Stored(Color color) const {
    Color32 c(color);
    if (m_format == TextureFormat::RGB24) c.a = 255;
    return c;
}

Color Texture2D::GetPixel(int x, int y) const {
    Decode();
    // Must come before the clamp, whose upper bound would be -1 for an empty texture, below its
    // lower bound.
    if (m_pixels.empty()) return Color::clear();
    return m_pixels[Index(std::clamp(x, 0, m_width - 1), std::clamp(y, 0, m_height - 1))];
}

void Texture2D::SetPixel(int x, int y, Color color) {
    // A pending image has to be unpacked before the write, or decoding it later would overwrite
    // the new pixel.
    Decode();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[Index(x, y)] = Stored(color);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    Decode();
    if (m_pixels.empty()) return Color::clear();
    // The half texel moves centres onto whole numbers. With width 4, u = 0.5 gives 1.5, an even
    // blend of columns 1 and 2; u = 0 gives -0.5, so columns -1 and 0 are blended and both clamp
    // to column 0.
    float fx = u * m_width - 0.5f;
    float fy = v * m_height - 0.5f;
    float x0 = std::floor(fx), y0 = std::floor(fy);
    float tx = fx - x0, ty = fy - y0;
    int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    // GetPixel clamps, which is what makes the edges clamp.
    Color bottom = Color::Lerp(GetPixel(ix, iy), GetPixel(ix + 1, iy), tx);
    Color top = Color::Lerp(GetPixel(ix, iy + 1), GetPixel(ix + 1, iy + 1), tx);
    return Color::Lerp(bottom, top, ty);
}

std::vector<Color> Texture2D::GetPixels() const {
    Decode();
    return std::vector<Color>(m_pixels.begin(), m_pixels.end());
}

std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
    Decode();
    if (x < 0 || y < 0 || blockWidth <= 0 || blockHeight <= 0 || x + blockWidth > m_width ||
        y + blockHeight > m_height)
        return {};
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(blockWidth) * blockHeight);
    for (int row = y; row < y + blockHeight; ++row)
        for (int col = x; col < x + blockWidth; ++col) out.push_back(m_pixels[Index(col, row)]);
    return out;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    Decode();
    return m_pixels;
}

bool Texture2D::SetPixels(std::span<const Color> colors) {
    return SetPixels(0, 0, m_width, m_height, colors);
}

bool Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors) {
    Decode();
    // Everything is checked before the first write, so a refused call changes no pixel. A block of
    // zero size with no colours is accepted.
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > m_width ||
        y + blockHeight > m_height || colors.size() != static_cast<size_t>(blockWidth) * blockHeight)
        return false;
    size_t i = 0;
    for (int row = y; row < y + blockHeight; ++row)
        for (int col = x; col < x + blockWidth; ++col) m_pixels[Index(col, row)] = Stored(colors[i++]);
    return true;
}

bool Texture2D::SetPixels32(std::span<const Color32> colors) {
    Decode();
    if (colors.size() != m_pixels.size()) return false;
    // Copies directly instead of going through Stored, so RGB24 needs its alpha set afterwards.
    std::copy(colors.begin(), colors.end(), m_pixels.begin());
    if (m_format == TextureFormat::RGB24)
        for (auto& p : m_pixels) p.a = 255;
    return true;
}

void Texture2D::Apply(bool) {
    ++m_updateCount;
}

bool Texture2D::Reinitialize(int width, int height) {
    return Reinitialize(width, height, m_format, m_mipChain);
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    if (width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_mipChain = mipChain;
    // Bytes left here would be decoded over the new blank pixels at the next read.
    m_pending.clear();
    // Needs the new m_format already set: Stored gives transparent black for RGBA32 but opaque
    // black for RGB24.
    m_pixels.assign(static_cast<size_t>(width) * height, Stored(Color::clear()));
    return true;
}

bool Texture2D::LoadImage(std::span<const uint8_t> data) {
    std::optional<codecs::DecodedImage> image;
    TextureFormat format = TextureFormat::RGBA32;
    if (codecs::IsPng(data)) {
        image = codecs::DecodePng(data, MaxSize);
    } else if (codecs::IsJpeg(data)) {
        image = codecs::DecodeJpeg(data, MaxSize);
        format = TextureFormat::RGB24;
    }
    // No member has changed up to here, so after a failure even an image still waiting in
    // m_pending is kept.
    if (!image) return false;
    m_pending.clear();
    m_width = image->width;
    m_height = image->height;
    m_format = format;
    m_pixels = std::move(image->pixels);
    ++m_updateCount;
    return true;
}

// Reads only the header, so width, height and format are right at once without the cost of
// decoding.
bool Texture2D::LoadImageWhenUsed(std::vector<uint8_t> png) {
    auto size = codecs::PngSize(png, MaxSize);
    if (!size) return false;
    m_width = size->first;
    m_height = size->second;
    m_format = TextureFormat::RGBA32;
    m_pixels.clear();
    m_pending = std::move(png);
    ++m_updateCount;
    return true;
}

// Const because reading methods call it, yet it changes the mutable members; the first reads of a
// pending texture must not run on two threads at once.
void Texture2D::Decode() const {
    if (m_pending.empty()) return;
    auto image = codecs::DecodePng(m_pending, MaxSize);
    // Emptied whatever the outcome, so a damaged image is decoded and logged only once.
    // shrink_to_fit asks for the memory back, which clear alone does not do.
    m_pending.clear();
    m_pending.shrink_to_fit();
    if (image && image->width == m_width && image->height == m_height) {
        m_pixels = std::move(image->pixels);
    } else {
        Log::Error("Texture '" + name + "': its image does not decode; it reads transparent");
        // Restores the rule that m_pixels holds width × height entries, which the indexing
        // elsewhere relies on.
        m_pixels.assign(static_cast<size_t>(m_width) * m_height, Color32(0, 0, 0, 0));
    }
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    Decode();
    // The format decides whether alpha is written, so a PNG loaded without alpha is still encoded
    // as RGBA. A texture of zero size gives an empty result.
    return codecs::EncodePng(m_pixels, m_width, m_height, m_format == TextureFormat::RGBA32);
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
    Decode();
    return codecs::EncodeJpeg(m_pixels, m_width, m_height, quality);
}

void Texture2D::ReadPixels(Rect source, int destX, int destY) {
    Decode();
    auto frame = ScreenCapture::CaptureScreenshotAsTexture();
    // Fractions are cut off towards zero.
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            int fx = sx + col, fy = sy + row, tx = destX + col, ty = destY + row;
            // Skips single pixels rather than moving the block: with source.x = -2 and width 4,
            // columns 0 and 1 of the frame land at destX + 2 and destX + 3. SetPixel drops targets
            // outside this texture.
            if (fx < 0 || fy < 0 || fx >= frame->width() || fy >= frame->height()) continue;
            SetPixel(tx, ty, frame->pixelData()[static_cast<size_t>(fy) * frame->width() + fx]);
        }
    }
}

}  // namespace engine
