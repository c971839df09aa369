/*
 * Exercises Texture2D from encoding and decoding through sampling, block access, resizing and
 * screen reads. Small textures with known pixels are built by helpers, passed through one
 * operation and compared with the original or with values worked out by hand. Some tests read the
 * encoded bytes with libpng and libjpeg directly, so that a mistake made equally by the encoder
 * and the loader cannot cancel out. Row 0 is the bottom row throughout, while image files begin at
 * the top.
 */
#include "engine/image/Texture2D.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include "engine/image/ScreenCapture.h"

namespace engine {
namespace {

// Blue alone is half transparent, so lost or altered alpha shows up in a comparison.
constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 128},
    kWhite{255, 255, 255, 255};

// Bottom row red, green; top row blue (half transparent), white.
Texture2D Quad(TextureFormat format = TextureFormat::RGBA32) {
    // SetPixels32 fills along each row from the bottom, so the four colours land at (0, 0), (1,
    // 0), (0, 1) and (1, 1).
    Texture2D t(2, 2, format, false);
    t.SetPixels32(std::vector<Color32>{kRed, kGreen, kBlue, kWhite});
    return t;
}

// The default tolerance is one step of an 8-bit channel.
void ExpectNear(Color actual, Color expected, float tolerance = 1.0f / 255) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A smooth picture, so JPEG's loss stays small and measurable.
Texture2D Gradient(int w, int h) {
    // Red grows with x and green with y, so a flipped or swapped axis changes the picture too. The
    // divisor is the full size, so at width 64 the last column holds 63/64, not 1.
    Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.SetPixel(x, y, Color(x / float(w), y / float(h), 0.5f, 1));
    return t;
}

TEST(Texture2DTest, APngRoundTripKeepsEveryPixelAndTheAlpha) {
    Texture2D source = Quad();
    auto png = source.EncodeToPNG();
    // Starts with another size and format than the file, so the values checked below must come
    // from the load.
    Texture2D loaded(8, 8, TextureFormat::RGB24);
    ASSERT_TRUE(loaded.LoadImage(png));
    EXPECT_EQ(loaded.width(), 2);
    EXPECT_EQ(loaded.height(), 2);
    EXPECT_EQ(loaded.format(), TextureFormat::RGBA32);
    EXPECT_EQ(loaded.GetPixels32(), source.GetPixels32());
}

// The app's own images decode when first used: the size is there at once, the pixels the same
// as an eager load's, and whatever touches them first (a read, a write, an encoding) sees them.
TEST(Texture2DTest, APngLoadedForLaterHasItsSizeAtOnceAndItsPixelsWhenFirstUsed) {
    Texture2D source = Gradient(64, 32);
    const auto png = source.EncodeToPNG();
    struct Use {
        const char* what;
        std::function<void(Texture2D&)> touch;
    };
    // Each use gets a fresh texture, because only the first touch meets pixels that are not
    // decoded yet.
    for (const Use& use : std::vector<Use>{
             {"a read", [](Texture2D& t) { (void)t.GetPixel(3, 2); }},
             {"a write", [](Texture2D& t) { t.SetPixel(0, 0, Color::clear()); }},
             {"an encoding", [](Texture2D& t) { (void)t.EncodeToPNG(); }},
         }) {
        SCOPED_TRACE(use.what);
        Texture2D later(2, 2, TextureFormat::RGB24);
        ASSERT_TRUE(later.LoadImageWhenUsed(png));
        EXPECT_EQ(later.width(), 64);
        EXPECT_EQ(later.height(), 32);
        EXPECT_EQ(later.format(), TextureFormat::RGBA32);
        use.touch(later);
        std::vector<Color32> expected = source.GetPixels32();
        // The write must land on top of the decoded picture: pixel 0 is clear and the others still
        // hold the file's colours.
        if (std::string(use.what) == "a write") expected[0] = Color32(0, 0, 0, 0);
        EXPECT_EQ(later.GetPixels32(), expected);
    }

    Texture2D refused(2, 2);
    EXPECT_FALSE(refused.LoadImageWhenUsed({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
    EXPECT_EQ(refused.width(), 2);
    // A header that reads over pixels that do not: the texture reads transparent.
    auto cut = png;
    // The closing IEND chunk of a PNG takes 12 bytes, so removing 40 also cuts into what comes
    // before it while the header at the front stays whole.
    cut.resize(cut.size() - 40);
    Texture2D damaged(2, 2);
    ASSERT_TRUE(damaged.LoadImageWhenUsed(cut));
    // The size promised by the header, 64 by 32, is kept even though decoding failed.
    EXPECT_EQ(damaged.GetPixels32(), std::vector<Color32>(64 * 32, Color32(0, 0, 0, 0)));
}

TEST(Texture2DTest, AnRgb24TextureEncodesAsRgbPngWithoutAlpha) {
    Texture2D source = Quad(TextureFormat::RGB24);
    auto png = source.EncodeToPNG();
    png_image image;
    // libpng's simplified reader wants the struct zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // After the begin call, format describes the file itself, before any conversion is requested.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    // Only the header was read, so what the begin call allocated has to be released by hand.
    png_image_free(&image);

    Texture2D loaded(1, 1);
    ASSERT_TRUE(loaded.LoadImage(png));
    // The top-left source pixel had alpha 128; through RGB it comes back opaque.
    EXPECT_EQ(loaded.GetPixel(0, 1), Color(Color32{0, 0, 255, 255}));
}

// Files keep the top row first; textures keep row 0 at the bottom.
TEST(Texture2DTest, EncodedFilesStartWithTheTopRow) {
    Texture2D source = Quad();
    auto png = source.EncodeToPNG();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Asks libpng to convert to four bytes per pixel. It must be set before PNG_IMAGE_SIZE, which
    // works from the format: 2 * 2 * 4 = 16 bytes here. The stride of 0 below means rows packed
    // without gaps.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rows(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr));
    EXPECT_EQ(rows[0], 0);  // top-left is blue
    EXPECT_EQ(rows[2], 255);
    EXPECT_EQ(rows[3], 128);

    // The rest of this texture stays clear, so a file written bottom row first would begin dark.
    // JPEG is lossy, hence the check for a bright value instead of exactly 255.
    Texture2D tall(4, 16);
    for (int x = 0; x < 4; ++x) tall.SetPixel(x, 15, Color::white());  // the top row only
    auto jpg = tall.EncodeToJPG(100);
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    // The error handler has to be in place before the decompressor is created, since creation can
    // already report errors.
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpg.data(), jpg.size());
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    // The output colour space can be chosen only between reading the header and starting to
    // decompress. It also fixes the three bytes per pixel used for the row buffer.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> first(info.output_width * 3);
    JSAMPROW row = first.data();
    jpeg_read_scanlines(&info, &row, 1);
    // One row of sixteen was read, and jpeg_finish_decompress treats unread rows as an error, so
    // the decompression is aborted instead.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    EXPECT_GT(first[0], 200);
}

TEST(Texture2DTest, AJpegRoundTripIsCloseAndLoadsAsRgb24) {
    Texture2D source = Gradient(64, 48);
    // JPEG has no alpha, so this 0.2 must come back as 1 below.
    source.SetPixel(0, 0, Color(0, 0, 0, 0.2f));
    auto jpg = source.EncodeToJPG(95);
    Texture2D loaded(2, 2);
    ASSERT_TRUE(loaded.LoadImage(jpg));
    EXPECT_EQ(loaded.format(), TextureFormat::RGB24);
    ASSERT_EQ(loaded.width(), 64);
    ASSERT_EQ(loaded.height(), 48);
    for (auto [x, y] : {std::pair{5, 5}, {32, 24}, {60, 40}})
        ExpectNear(loaded.GetPixel(x, y), source.GetPixel(x, y), 0.05f);
    EXPECT_EQ(loaded.GetPixel(0, 0).a, 1.0f);
    // The same picture at quality 10 must be smaller than at 95, which shows that the argument
    // reaches the encoder.
    EXPECT_LT(source.EncodeToJPG(10).size(), jpg.size());
}

// The bytes up to halfway through the first scan, after every header and table.
std::vector<uint8_t> CutInsideScan(const std::vector<uint8_t>& jpg) {
    // FF DA is the JPEG marker that starts a scan. The cut is midway between it and the end: with
    // the marker at 600 in a file of 1000 bytes, the first 800 are kept.
    size_t scan = 0;
    while (scan + 1 < jpg.size() && !(jpg[scan] == 0xFF && jpg[scan + 1] == 0xDA)) ++scan;
    return std::vector<uint8_t>(jpg.begin(),
                                jpg.begin() + static_cast<std::ptrdiff_t>((scan + jpg.size()) / 2));
}

TEST(Texture2DTest, BytesThatAreNoImageLeaveTheTextureAsItWas) {
    auto png = Quad().EncodeToPNG();
    auto jpg = Gradient(16, 16).EncodeToJPG();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The damaged files fail at different depths: before any header, within the header, and after
    // a header that reads well. The last is an intact PNG that is refused for its width alone.
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"a PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"a PNG cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"a JPEG cut inside its header", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20)},
        {"a JPEG cut inside its picture data", CutInsideScan(Gradient(64, 64).EncodeToJPG())},
        {"a PNG wider than the largest texture", Texture2D(Texture2D::MaxSize + 1, 1).EncodeToPNG()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new texture for each case, so damage from one failed load cannot carry over into the
        // next.
        Texture2D t = Quad();
        EXPECT_FALSE(t.LoadImage(c.bytes));
        EXPECT_EQ(t.width(), 2);
        EXPECT_EQ(t.GetPixels32(), Quad().GetPixels32());
    }
}

TEST(Texture2DTest, BilinearSamplesHitTexelCentresBlendBetweenThemAndClampAtEdges) {
    Texture2D t = Quad();
    const Color red = kRed, green = kGreen, blue = kBlue, white = kWhite;
    struct Case {
        float u, v;
        Color expected;
    };
    // A coordinate maps to u * width - 0.5 in texels. With width 2, u = 0.25 gives 0, exactly on a
    // centre, and u = 0.5 gives 0.5, halfway between two. At u = 0 the result is -0.5, which
    // clamps to the first column.
    const Case cases[] = {
        {0.25f, 0.25f, red},                             // centre of (0, 0)
        {0.75f, 0.25f, green},                           // centre of (1, 0)
        {0.25f, 0.75f, blue},                            // centre of (0, 1)
        {0.5f, 0.25f, Color::Lerp(red, green, 0.5f)},    // halfway along the bottom row
        {0.5f, 0.5f, (red + green + blue + white) / 4},  // the middle
        {0.0f, 0.0f, red},                               // corners clamp to the corner texels
        {1.0f, 1.0f, white},
        {0.0f, 0.5f, Color::Lerp(red, blue, 0.5f)},  // the left edge blends only vertically
        {-3.0f, 7.0f, blue},                         // far outside clamps as well
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.u << ", " << c.v);
        ExpectNear(t.GetPixelBilinear(c.u, c.v), c.expected, 1e-5f);
    }

    Texture2D row(4, 1);  // centres at u = 0.125, 0.375, 0.625, 0.875
    for (int x = 0; x < 4; ++x) row.SetPixel(x, 0, Color(x / 3.0f, 0, 0, 1));
    ExpectNear(row.GetPixelBilinear(0.5f, 0.5f), Color(0.5f, 0, 0, 1), 0.003f);
    ExpectNear(row.GetPixelBilinear(0.25f, 0.5f), Color(1 / 6.0f, 0, 0, 1), 0.003f);
}

TEST(Texture2DTest, PixelAccessClampsReadsIgnoresOutsideWritesAndDropsAlphaForRgb24) {
    Texture2D t = Quad();
    // Each coordinate clamps separately: (-5, 0) reads (0, 0) and (9, 9) reads (1, 1).
    EXPECT_EQ(t.GetPixel(-5, 0), Color(kRed));
    EXPECT_EQ(t.GetPixel(9, 9), Color(kWhite));
    // Writes do not clamp as reads do. If they did, these two would blacken the green pixel at (1,
    // 0) and the red one at (0, 0).
    t.SetPixel(2, 0, Color::black());
    t.SetPixel(0, -1, Color::black());
    EXPECT_EQ(t.GetPixels32(), Quad().GetPixels32());

    Texture2D rgb(1, 1, TextureFormat::RGB24);
    rgb.SetPixel(0, 0, Color(1, 0, 0, 0.25f));
    EXPECT_EQ(rgb.GetPixel(0, 0), Color(1, 0, 0, 1));
}

TEST(Texture2DTest, BlocksReadAndWriteInsideTheTextureOnly) {
    Texture2D t(4, 3);
    const std::vector<Color> block(2 * 2, Color::white());
    EXPECT_TRUE(t.SetPixels(1, 1, 2, 2, block));
    EXPECT_EQ(t.GetPixel(1, 1), Color::white());
    EXPECT_EQ(t.GetPixel(0, 0), Color::clear());
    EXPECT_EQ(t.GetPixels(1, 1, 2, 2), block);
    // Columns 3 and 4 are requested of a texture whose last column is 3. A block that is partly
    // outside is refused whole, not trimmed.
    EXPECT_TRUE(t.GetPixels(3, 0, 2, 1).empty());
    EXPECT_FALSE(t.SetPixels(3, 2, 2, 2, block));
    // The form without a rectangle needs exactly one colour per pixel, 4 * 3 = 12, so 11 are
    // refused.
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(11)));
    EXPECT_TRUE(t.SetPixels(std::vector<Color>(12, Color::black())));
    EXPECT_EQ(t.GetPixels(), std::vector<Color>(12, Color::black()));
}

TEST(Texture2DTest, ReinitializeGivesANewClearedSize) {
    Texture2D t = Quad();
    // A zero side is refused and the old size stays.
    EXPECT_FALSE(t.Reinitialize(0, 5));
    EXPECT_EQ(t.width(), 2);
    ASSERT_TRUE(t.Reinitialize(3, 1, TextureFormat::RGB24, true));
    EXPECT_EQ(t.width(), 3);
    EXPECT_EQ(t.height(), 1);
    // This position held green before, so black shows that the old pixels are gone.
    EXPECT_EQ(t.GetPixel(1, 0), Color::black());  // RGB24 reads opaque
}

TEST(Texture2DTest, MipmapCountFollowsTheLargerSideAndApplyCountsUploads) {
    struct Case {
        int w, h;
        bool mip;
        int count;
    };
    // One level for each halving of the larger side down to 1: 800, 400, 200, 100, 50, 25, 12, 6,
    // 3, 1 makes 10. Without mipmaps the count is 1.
    for (auto c : {Case{1, 1, true, 1}, Case{800, 600, true, 10}, Case{1280, 720, true, 11},
                   Case{1280, 720, false, 1}})
        EXPECT_EQ(Texture2D(c.w, c.h, TextureFormat::RGBA32, c.mip).mipmapCount(), c.count)
            << c.w << "x" << c.h;
    Texture2D t(2, 2);
    t.Apply();
    t.Apply(false);
    EXPECT_EQ(t.updateCount(), 2u);
}

TEST(Texture2DTest, ReadPixelsCopiesARectangleOfTheScreenFrame) {
    auto frame = std::make_shared<Texture2D>(4, 4);
    frame->SetPixel(2, 1, Color::red());
    frame->SetPixel(3, 3, Color::blue());
    ScreenCapture::SetFrameProvider([frame] { return frame; });
    Texture2D t(2, 2);
    // Frame pixel (2, 1) lands at (0, 0) and (3, 2) at (1, 1). The blue pixel at (3, 3) lies just
    // above the rectangle, so it must not appear.
    t.ReadPixels(Rect{2, 1, 2, 2}, 0, 0);
    ScreenCapture::SetFrameProvider({});
    EXPECT_EQ(t.GetPixel(0, 0), Color::red());
    EXPECT_EQ(t.GetPixel(1, 1), Color::clear());
    t.ReadPixels(Rect{3, 3, 2, 2}, 1, 1);  // the frame is now blank: black, and outside is skipped
    EXPECT_EQ(t.GetPixel(1, 1), Color::black());
    // The second read was placed at (1, 1), so the pixel from the first read survives.
    EXPECT_EQ(t.GetPixel(0, 0), Color::red());
}

}  // namespace
}  // namespace engine
