#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/Color.h"
#include "engine/image/Forward.h"

namespace engine {

// One drawn frame: width × height opaque pixels stored top row first, each a native-endian
// 32-bit word 0xFFRRGGBB. That is the layout Cairo draws into and SDL shows as ARGB8888, so
// the frame goes from one to the other without conversion. Readers use screen coordinates
// (origin at the bottom-left), as the UI lays things out.
class FrameBuffer {
public:
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_pixels.empty(); }
    int stride() const { return m_width * 4; }  // bytes per row
    const uint32_t* data() const { return m_pixels.data(); }
    uint32_t* data() { return m_pixels.data(); }

    // Sizes below 1 make an empty frame. The pixels become opaque black.
    void Resize(int width, int height);

    // The pixel at a screen point; transparent black outside the frame.
    Color32 PixelAt(int x, int y) const;
    // RGB24 without a mip chain, row 0 at the bottom, as screen captures are.
    std::shared_ptr<Texture2D> ToTexture() const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

}  // namespace engine
