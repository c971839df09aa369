/*
 * Sizes the frame's pixels and reads them back in bottom-left coordinates; ToTexture goes through
 * PixelAt, so the row flip is done in one place.
 */
#include "engine/render/FrameBuffer.h"

#include "engine/image/Texture2D.h"

namespace engine {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

Color32 Unpack(uint32_t word) {
    return {static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word),
            static_cast<uint8_t>(word >> 24)};
}

}  // namespace

void FrameBuffer::Resize(int width, int height) {
    // One bad side zeroes both, so PixelAt's bounds test rejects every point of an empty frame.
    if (width < 1 || height < 1) width = height = 0;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * height, kOpaqueBlack);
}

Color32 FrameBuffer::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    // Screen rows count upwards, stored rows downwards: in a frame 4 high, y = 0 reads stored row
    // 3.
    return Unpack(m_pixels[static_cast<size_t>(m_height - 1 - y) * m_width + x]);
}

std::shared_ptr<Texture2D> FrameBuffer::ToTexture() const {
    auto texture = std::make_shared<Texture2D>(m_width, m_height, TextureFormat::RGB24, false);
    std::vector<Color32> pixels;
    pixels.reserve(m_pixels.size());
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) pixels.push_back(PixelAt(x, y));
    texture->SetPixels32(pixels);
    texture->Apply(false);
    return texture;
}

}  // namespace engine
