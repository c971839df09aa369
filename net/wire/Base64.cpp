#include "net/wire/Base64.h"

#include <openssl/evp.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WIRE_BASE64_AVX2 1
#endif

namespace wire::detail {

namespace {

#ifdef WIRE_BASE64_AVX2

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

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

}  // namespace

int DecodeBase64(std::string_view text, uint8_t* out) {
    size_t done = 0;
#ifdef WIRE_BASE64_AVX2
    if (HasAvx2()) done = DecodeBlocksAvx2(text.data(), text.size(), out);
    // OpenSSL skips white space (and some other characters) at the start of what it is given,
    // which it would not do in the middle of the whole text: the rest must start where a
    // character of the alphabet does, as the last block taken did.
    if (done > 0 && !IsAlphabet(text[done])) done -= 32;
#endif
    // The rest, padding and any fault included, as OpenSSL decodes it.
    const int rest =
        EVP_DecodeBlock(out + done / 4 * 3, reinterpret_cast<const unsigned char*>(text.data() + done),
                        static_cast<int>(text.size() - done));
    return rest < 0 ? -1 : static_cast<int>(done / 4 * 3) + rest;
}

}  // namespace wire::detail
