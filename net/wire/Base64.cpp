#include "net/wire/Base64.h"

#include <array>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WIRE_BASE64_AVX2 1
#endif

namespace wire::detail {

namespace {

#ifdef WIRE_BASE64_AVX2

// Decodes 32-character blocks while each is all alphabet and at least 48 characters remain,
// so that the 32 bytes each block stores (24 of them decoded) stay inside the output. Returns
// how many characters it took; the caller decodes the rest. The method is Muła and Lemire's
// ("Faster Base64 Encoding and Decoding Using AVX2 Instructions", 2018): nibble lookups both
// check each character and give the offset that turns it into its 6-bit value.
__attribute__((target("avx2"))) size_t DecodeBlocksAvx2(const char* text, size_t length, uint8_t* out) {
    const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                           0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11,
                                           0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08,
                                           0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
                                             19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i mask2F = _mm256_set1_epi8(0x2F);
    const __m256i mergePairs = _mm256_set1_epi32(0x01400140);
    const __m256i mergeQuads = _mm256_set1_epi32(0x00011000);
    const __m256i packBytes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1,
                                               0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i packLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);

    size_t done = 0;
    while (length - done >= 48) {
        __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + done));
        const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(block, 4), mask2F);
        const __m256i loNibbles = _mm256_and_si256(block, mask2F);
        const __m256i hi = _mm256_shuffle_epi8(lutHi, hiNibbles);
        const __m256i lo = _mm256_shuffle_epi8(lutLo, loNibbles);
        if (!_mm256_testz_si256(lo, hi)) break;  // padding or a character outside the alphabet
        const __m256i isSlash = _mm256_cmpeq_epi8(block, mask2F);
        const __m256i roll = _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(isSlash, hiNibbles));
        block = _mm256_add_epi8(block, roll);
        block = _mm256_madd_epi16(_mm256_maddubs_epi16(block, mergePairs), mergeQuads);
        block = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(block, packBytes), packLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 4 * 3), block);
        done += 32;
    }
    return done;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

// What each character is worth: its 6-bit value, or one of the marks below.
constexpr uint8_t kSpace = 0x40;
constexpr uint8_t kPadding = 0x41;
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> kValues = [] {
    std::array<uint8_t, 256> values{};
    values.fill(kInvalid);
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    for (char c : {' ', '\t', '\r', '\n'}) values[static_cast<uint8_t>(c)] = kSpace;
    values['='] = kPadding;
    return values;
}();

// After the first "=" of a group with `have` characters: the group needs as many "=" as it
// lacks characters, and nothing but white space may follow.
bool PaddingEnds(const char* p, const char* end, int have) {
    int missing = 4 - have - 1;  // the "=" just read counts
    for (; p != end; ++p) {
        const uint8_t value = kValues[static_cast<uint8_t>(*p)];
        if (value == kSpace) continue;
        if (value != kPadding || missing == 0) return false;
        --missing;
    }
    return missing == 0;
}

}  // namespace

int DecodeBase64(std::string_view text, uint8_t* out) {
    // OpenSSL has no decoder this strict: EVP_DecodeBlock reads an inner "=" as zero bits and
    // EVP_DecodeUpdate stops quietly at a "-", so a damaged text would decode into garbage.
    const char* p = text.data();
    const char* const end = p + text.size();
    uint8_t* o = out;
    uint32_t group = 0;
    int have = 0;
    for (;;) {
#ifdef WIRE_BASE64_AVX2
        // Whole groups only, so the blocks always start at a group boundary.
        if (have == 0 && HasAvx2()) {
            const size_t taken = DecodeBlocksAvx2(p, static_cast<size_t>(end - p), o);
            p += taken;
            o += taken / 4 * 3;
        }
#endif
        if (p == end) break;
        const uint8_t value = kValues[static_cast<uint8_t>(*p++)];
        if (value < 64) {
            group = group << 6 | value;
            if (++have == 4) {
                o[0] = static_cast<uint8_t>(group >> 16);
                o[1] = static_cast<uint8_t>(group >> 8);
                o[2] = static_cast<uint8_t>(group);
                o += 3;
                group = 0;
                have = 0;
            }
        } else if (value == kSpace) {
            continue;
        } else if (value == kPadding && have >= 2 && PaddingEnds(p, end, have)) {
            // The bits past the last whole byte are dropped, as OpenSSL drops them.
            group <<= 6 * (4 - have);
            *o++ = static_cast<uint8_t>(group >> 16);
            if (have == 3) *o++ = static_cast<uint8_t>(group >> 8);
            return static_cast<int>(o - out);
        } else {
            return -1;
        }
    }
    return have == 0 ? static_cast<int>(o - out) : -1;
}

}  // namespace wire::detail
