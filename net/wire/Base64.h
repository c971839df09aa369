#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wire::detail {

// Strict standard Base64 decoding: white space (space, tab, CR, LF) is skipped wherever it
// stands; what remains must be a whole number of four-character groups of the alphabet, the
// last of which may end in one or two "=". Returns the number of bytes decoded (the padding
// counts for none), or -1 for any other text, in which case `out` holds nothing of use. The
// long runs of alphabet characters that replies are made of are decoded 32 at a time where the
// processor has AVX2; valid text decodes to the bytes OpenSSL gives. `out` has room for
// text.size() / 4 * 3 bytes.
int DecodeBase64(std::string_view text, uint8_t* out);

}  // namespace wire::detail
