#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wire::detail {

// Standard Base64 decoding as OpenSSL's EVP_DecodeBlock does it (a length that counts the
// padding as zero bytes, or -1 for text that is not Base64), but with the long runs of
// alphabet characters that replies are made of decoded 32 at a time where the processor has
// AVX2. `text` is a whole number of four-character groups without surrounding white space;
// `out` has room for text.size() / 4 * 3 bytes.
int DecodeBase64(std::string_view text, uint8_t* out);

}  // namespace wire::detail
