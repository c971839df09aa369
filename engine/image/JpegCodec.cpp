#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "engine/image/ImageCodecs.h"

namespace engine::codecs {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// the setjmp of the call in progress. Everything that call touches after setjmp lives in a
// heap-allocated job reached through a pointer that never changes, so nothing is left
// indeterminate by the jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
void Silent(j_common_ptr) {}

// Data that ends before the picture does is an error, not the warning libjpeg makes it: it would
// fill the rest with grey and call the picture whole, so a download or cache file cut short would
// show (and stay cached) half grey, and a few bytes claiming a large picture would be decoded in
// full. Other warnings about damaged data are tolerated, as every decoder does.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnError(info);
}

void InstallErrors(ErrorManager& err) {
    jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.base.output_message = Silent;  // warnings about damaged data are not ours to print
}

struct DecodeJob {
    jpeg_decompress_struct info;
    ErrorManager err;
    DecodedImage image;
    std::vector<uint8_t> row;
};

struct EncodeJob {
    jpeg_compress_struct info;
    ErrorManager err;
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row;
    ~EncodeJob() { std::free(memory); }
};

}  // namespace

bool IsJpeg(std::span<const uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::optional<DecodedImage> DecodeJpeg(std::span<const uint8_t> data, int maxSize) {
    auto job = std::make_unique<DecodeJob>();
    DecodeJob* const j = job.get();
    j->info.err = &j->err.base;
    InstallErrors(j->err);
    if (setjmp(j->err.jump)) {
        jpeg_destroy_decompress(&j->info);
        return std::nullopt;
    }
    jpeg_create_decompress(&j->info);
    jpeg_mem_src(&j->info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&j->info, TRUE);
    if (j->info.image_width == 0 || j->info.image_height == 0 ||
        j->info.image_width > static_cast<JDIMENSION>(maxSize) ||
        j->info.image_height > static_cast<JDIMENSION>(maxSize)) {
        jpeg_destroy_decompress(&j->info);
        return std::nullopt;
    }
    j->info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&j->info);
    j->image.width = static_cast<int>(j->info.output_width);
    j->image.height = static_cast<int>(j->info.output_height);
    j->image.pixels.resize(static_cast<size_t>(j->image.width) * j->image.height);
    j->row.resize(static_cast<size_t>(j->image.width) * 3);
    while (j->info.output_scanline < j->info.output_height) {
        // Scan lines come top first; the texture keeps the bottom row first.
        int y = j->image.height - 1 - static_cast<int>(j->info.output_scanline);
        JSAMPROW rows[1] = {j->row.data()};
        jpeg_read_scanlines(&j->info, rows, 1);
        Color32* dst = &j->image.pixels[static_cast<size_t>(y) * j->image.width];
        for (int x = 0; x < j->image.width; ++x)
            dst[x] = {j->row[3 * x], j->row[3 * x + 1], j->row[3 * x + 2], 255};
    }
    jpeg_finish_decompress(&j->info);
    jpeg_destroy_decompress(&j->info);
    return std::move(j->image);
}

std::vector<uint8_t> EncodeJpeg(std::span<const Color32> pixels, int width, int height, int quality) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return {};
    auto job = std::make_unique<EncodeJob>();
    EncodeJob* const j = job.get();
    j->info.err = &j->err.base;
    InstallErrors(j->err);
    if (setjmp(j->err.jump)) {
        jpeg_destroy_compress(&j->info);
        return {};
    }
    jpeg_create_compress(&j->info);
    jpeg_mem_dest(&j->info, &j->memory, &j->size);
    j->info.image_width = static_cast<JDIMENSION>(width);
    j->info.image_height = static_cast<JDIMENSION>(height);
    j->info.input_components = 3;
    j->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&j->info);
    jpeg_set_quality(&j->info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&j->info, TRUE);
    j->row.resize(static_cast<size_t>(width) * 3);
    while (j->info.next_scanline < j->info.image_height) {
        int y = height - 1 - static_cast<int>(j->info.next_scanline);
        const Color32* src = &pixels[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            j->row[3 * x] = src[x].r;
            j->row[3 * x + 1] = src[x].g;
            j->row[3 * x + 2] = src[x].b;
        }
        JSAMPROW rows[1] = {j->row.data()};
        jpeg_write_scanlines(&j->info, rows, 1);
    }
    jpeg_finish_compress(&j->info);
    std::vector<uint8_t> out(j->memory, j->memory + j->size);
    jpeg_destroy_compress(&j->info);
    return out;
}

}  // namespace engine::codecs
