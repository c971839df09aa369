/*
 * Text and colour helpers without shared mutable state: rich-text tags, colour arithmetic and hex
 * codes, replacing, enum reading and shortening. The tag functions all go through Wrap, and
 * Colored gets its code from ColorCode when given a member of Colors. What null text means
 * differs: tags enclose nothing, ToRemoveChar, ToReplace and ParseEnumText throw, IsNullOrEmpty
 * says true and ToShortner returns no value.
 */
#include "common/Extensions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/Utf16.h"

namespace Orvel::Library::Extensions {

namespace {

std::string Wrap(std::string_view open, std::optional<std::string_view> message, std::string_view close) {
    std::string out;
    out.reserve(open.size() + (message ? message->size() : 0) + close.size());
    out.append(open);
    if (message) out.append(*message);
    out.append(close);
    return out;
}

// A float-to-int cast that cannot overflow: out-of-range values and NaN give INT_MIN, which is
// what the usual hardware conversion produces.
int TruncateToInt(float value) {
    // 2^31 is the bound because the largest int, 2147483647, has no exact float; -2^31 has one and
    // passes the test.
    if (std::isnan(value) || value >= 2147483648.0f || value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

std::string Hex2(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(value));
    return buffer;
}

}  // namespace

std::string ColorCode(Colors color) {
    switch (color) {
        case Colors::boldYellow:
            return "#DEAD2D";
        case Colors::boldGreen:
            return "#0D7A1F00";
        case Colors::boldRed:
            return "#76131300";
        case Colors::boldBlue:
            return "#00438500";
        case Colors::hintgreen:
            return "#1E7B00";
        default:
            break;
    }
    // The null pointer serves for its type, which picks the Colors members. The remaining colours
    // are written by name, red as "red".
    for (const auto& member : WireEnumMembers(static_cast<const Colors*>(nullptr)))
        if (member.value == color) return std::string(member.name);
    // A number outside the enum comes back as decimal text.
    return std::to_string(static_cast<int32_t>(color));
}

std::string Colored(std::optional<std::string_view> message, Colors color) {
    return Colored(message, ColorCode(color));
}

std::string Colored(std::optional<std::string_view> message, std::string_view colorCode) {
    return Wrap("<color=" + std::string(colorCode) + ">", message, "</color>");
}

std::string Sized(std::optional<std::string_view> message, int size) {
    return Wrap("<size=" + std::to_string(size) + ">", message, "</size>");
}

std::string Bold(std::optional<std::string_view> message) {
    return Wrap("<b>", message, "</b>");
}

std::string Italics(std::optional<std::string_view> message) {
    return Wrap("<i>", message, "</i>");
}

std::string ToHex(engine::Color color) {
    std::string out = "#";
    // Channels are cut, not rounded: 0.5 * 255 is 127.5 and gives 7F. Alpha is left out.
    out += Hex2(TruncateToInt(color.r * 255.0f));
    out += Hex2(TruncateToInt(color.g * 255.0f));
    out += Hex2(TruncateToInt(color.b * 255.0f));
    return out;
}

engine::Color ToLighter(engine::Color color) {
    return BrightnessOffset(color, 0.0625f);
}

engine::Color ToDarker(engine::Color color) {
    return BrightnessOffset(color, -0.0625f);
}

engine::Color BrightnessOffset(engine::Color color, float offset) {
    return {color.r + offset, color.g + offset, color.b + offset, color.a};
}

std::string ToRemoveChar(std::optional<std::string_view> value, char16_t removeChar) {
    if (!value) throw std::invalid_argument("ToRemoveChar: value is null");
    // A space takes the character's place, so the text on both sides stays apart.
    return Utf16::ReplaceUnitWithSpace(*value, removeChar);
}

std::string ToReplace(std::optional<std::string_view> value, std::optional<std::string_view> replaceValue,
                      std::optional<std::string_view> replaceTo) {
    if (!value) throw std::invalid_argument("ToReplace: value is null");
    // An empty search text would match at every position without moving on, and the loop below
    // would not end.
    if (!replaceValue || replaceValue->empty()) throw std::invalid_argument("ToReplace: nothing to replace");
    std::string_view to = replaceTo.value_or("");
    std::string out;
    size_t from = 0;
    for (size_t at = value->find(*replaceValue); at != std::string_view::npos;
         at = value->find(*replaceValue, from)) {
        out.append(value->substr(from, at - from));
        out.append(to);
        // Searching goes on behind the match in the source, so inserted text is not searched
        // again: replacing aa by b turns aaa into ba.
        from = at + replaceValue->size();
    }
    out.append(value->substr(from));
    return out;
}

namespace detail {

int64_t ParseEnumText(std::optional<std::string_view> value, const std::vector<EnumEntry>& entries,
                      std::string_view enumName) {
    if (!value) throw std::invalid_argument("ToEnum: value is null");
    std::string_view text = Utf16::Trim(*value);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Names are tried before numbers, and the first entry that matches wins; case is folded for A
    // to Z alone.
    for (const EnumEntry& entry : entries) {
        if (entry.name.size() == text.size() &&
            std::equal(text.begin(), text.end(), entry.name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return entry.value;
    }
    std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    int64_t number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number needs no matching entry: 99 is returned even if no member has that value, as long
    // as it fits 32 bits.
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && number >= INT32_MIN &&
        number <= INT32_MAX)
        return number;
    throw std::invalid_argument("Requested value '" + std::string(text) + "' was not found in " +
                                std::string(enumName) + ".");
}

}  // namespace detail

bool IsNullOrEmpty(std::optional<std::string_view> value) {
    return !value || Utf16::IsWhiteSpace(*value);
}

std::optional<std::string> ToShortner(std::optional<std::string_view> value, int length) {
    if (!value || value->empty()) return std::nullopt;
    if (length < 0) throw std::out_of_range("ToShortner: length is negative");
    std::string_view trimmed = Utf16::Trim(*value);
    // Text exactly `length` units long still gets the dots: at 5, "hell" stays as it is and
    // "hello" becomes "hello...". The test also keeps Prefix from being asked for more units than
    // there are.
    if (Utf16::Length(trimmed) < static_cast<size_t>(length)) return std::string(trimmed);
    return Utf16::Prefix(trimmed, static_cast<size_t>(length)) + "...";
}

}  // namespace Orvel::Library::Extensions
