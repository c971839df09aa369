/*
 * Measures, cuts and edits UTF-8 text while counting in UTF-16 units, so a code point from U+10000
 * up counts as two units and any other as one. The scans share one pattern: Decode reads the code
 * point at the current offset, and the offset then advances by the bytes it reports. Prefix and
 * ReplaceUnitWithSpace build new strings in which malformed bytes and split pairs become U+FFFD.
 * Trim instead returns a view into the caller's text, which must outlive it, and leaves malformed
 * bytes as they are.
 */
#include "common/Utf16.h"

#include <stdexcept>

namespace Orvel::Library::Utf16 {

namespace {

constexpr char32_t Replacement = 0xFFFD;

struct CodePoint {
    char32_t value;
    size_t bytes;
};

// Decodes one code point at the start of `text`; a malformed sequence yields U+FFFD for its
// first byte only, so decoding always moves forward.
CodePoint Decode(std::string_view text) {
    // The cast keeps bytes from 0x80 up positive where char is signed. The text must not be empty,
    // as its first byte is read without a check.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    // Leads 0xC0 and 0xC1 could only begin overlong two-byte forms, and those above 0xF4 only
    // values past U+10FFFF, so they get length 0 like a stray continuation byte.
    size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xC2 && lead < 0xE0 ? 2
                                                  : 0;
    if (length == 0 || text.size() < length) return {Replacement, 1};
    // Keeps the payload bits of the lead. For E2 82 AC the mask is 0x7F >> 3 = 0x0F, and the value
    // grows from 0x2 to 0x82 to 0x20AC.
    char32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {Replacement, 1};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {Replacement, 1};
    return {value, length};
}

void Encode(char32_t value, std::string& out) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

bool IsWhiteSpaceCodePoint(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

size_t Length(std::string_view text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        CodePoint cp = Decode(text.substr(i));
        units += cp.value >= 0x10000 ? 2 : 1;
        i += cp.bytes;
    }
    return units;
}

std::string Prefix(std::string_view text, size_t units) {
    std::string out;
    size_t taken = 0;
    size_t i = 0;
    while (taken < units && i < text.size()) {
        CodePoint cp = Decode(text.substr(i));
        size_t width = cp.value >= 0x10000 ? 2 : 1;
        // A pair does not fit when one unit is left: 2 units of "a" followed by U+1F600 give "a"
        // and U+FFFD, still 2 units long.
        if (taken + width > units) {
            Encode(Replacement, out);
            taken = units;
            break;
        }
        // A well-formed U+FFFD takes three bytes, so a size of 1 tells a malformed byte from a
        // genuine one.
        if (cp.value == Replacement && cp.bytes == 1) {
            Encode(Replacement, out);
        } else {
            out.append(text.substr(i, cp.bytes));
        }
        taken += width;
        i += cp.bytes;
    }
    // Reached with too few units when the text ran out; asking for exactly its length, or for 0
    // units, does not throw.
    if (taken < units)
        throw std::out_of_range("Index and length must refer to a location within the string.");
    return out;
}

std::string ReplaceUnitWithSpace(std::string_view text, char16_t unit) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        CodePoint cp = Decode(text.substr(i));
        if (cp.value >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00. Replacing
            // 0xD83D gives a space and U+FFFD, so two units remain two.
            char16_t high = static_cast<char16_t>(0xD800 + ((cp.value - 0x10000) >> 10));
            char16_t low = static_cast<char16_t>(0xDC00 + ((cp.value - 0x10000) & 0x3FF));
            if (unit == high || unit == low) {
                // Half a pair stays behind; it can only be written as U+FFFD.
                if (unit == high) out.push_back(' ');
                Encode(Replacement, out);
                if (unit == low) out.push_back(' ');
            } else {
                out.append(text.substr(i, cp.bytes));
            }
        } else if (cp.value == unit) {
            // Tested before the malformed case, so a `unit` of U+FFFD turns malformed bytes into
            // spaces too.
            out.push_back(' ');
        } else if (cp.value == Replacement && cp.bytes == 1) {
            Encode(Replacement, out);
        } else {
            out.append(text.substr(i, cp.bytes));
        }
        i += cp.bytes;
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        CodePoint cp = Decode(text.substr(begin));
        // A stray byte 0x85 or 0xA0 decodes to U+FFFD, not to the white-space character of that
        // number, so it ends the trimming.
        if (!IsWhiteSpaceCodePoint(cp.value)) break;
        begin += cp.bytes;
    }
    // Walk forward to find where the trailing run of white space starts.
    size_t end = begin;
    // For " a b " begin is 1 and end moves to 2, then to 4, which keeps the inner space.
    for (size_t i = begin; i < text.size();) {
        CodePoint cp = Decode(text.substr(i));
        i += cp.bytes;
        if (!IsWhiteSpaceCodePoint(cp.value)) end = i;
    }
    return text.substr(begin, end - begin);
}

bool IsWhiteSpace(std::string_view text) {
    return Trim(text).empty();
}

}  // namespace Orvel::Library::Utf16
