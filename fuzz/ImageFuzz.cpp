// Pictures the app decodes: downloaded avatars and the cache files it keeps them in, which may
// hold anything. Decoding never crashes; a picture that is refused leaves the texture as it was;
// one that is taken has the size it says, within the limit, and the format of its kind (a PNG
// keeps alpha, a JPEG is opaque); a small one written out as PNG reads back pixel for pixel.
#include <algorithm>
#include <span>
#include <vector>

#include "engine/image/Texture2D.h"
#include "fuzz/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    engine::Texture2D texture(2, 2);
    texture.SetPixel(1, 1, engine::Color(1, 0, 0, 1));
    const auto before = texture.GetPixels32();
    const auto updates = texture.updateCount();

    if (!texture.LoadImage(bytes)) {
        fuzz::Require(texture.width() == 2 && texture.height() == 2 &&
                          texture.format() == engine::TextureFormat::RGBA32 &&
                          texture.GetPixels32() == before && texture.updateCount() == updates,
                      "a picture refused leaves the texture as it was");
        return 0;
    }
    const int width = texture.width(), height = texture.height();
    fuzz::Require(width > 0 && height > 0 && width <= engine::Texture2D::MaxSize &&
                      height <= engine::Texture2D::MaxSize &&
                      texture.pixelData().size() == static_cast<size_t>(width) * height,
                  "a picture taken has the size it says, within the limit");
    const bool png = size >= 8 && data[0] == 0x89 && data[1] == 'P';
    fuzz::Require(texture.format() == (png ? engine::TextureFormat::RGBA32 : engine::TextureFormat::RGB24),
                  "a PNG keeps alpha and a JPEG is opaque");
    if (!png) {
        fuzz::Require(std::all_of(texture.pixelData().begin(), texture.pixelData().end(),
                                  [](const engine::Color32& pixel) { return pixel.a == 255; }),
                      "a JPEG's pixels are opaque");
    }

    if (static_cast<size_t>(width) * height > 64 * 64) return 0;
    const std::vector<uint8_t> written = texture.EncodeToPNG();
    engine::Texture2D again(1, 1);
    fuzz::Require(again.LoadImage(written), "a picture written out as PNG reads back");
    fuzz::Require(again.width() == width && again.height() == height, "a picture written out keeps its size");
    fuzz::Require(again.GetPixels32() == texture.GetPixels32(),
                  "a picture written out as PNG reads back pixel for pixel");
    return 0;
}
