/*
 * Converts colours to and from HTML-style text and computes luminance, contrast and blending.
 * Parsing goes through 8-bit Color32 values, either from hex digits or from a name table, and
 * formatting rounds through the same type. The contrast of two colours is reduced to the contrast
 * of their luminances.
 */
#include "engine/image/ColorUtility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

// Names must be lower case here, because the lookup folds only the caller's text. Some values
// differ from Color's constants of the same name: "green" is 008000, while Color::green() is
// 00FF00.
constexpr std::array<std::pair<std::string_view, Color32>, 22> kNames{{
    {"red", {0xFF, 0x00, 0x00, 0xFF}},       {"cyan", {0x00, 0xFF, 0xFF, 0xFF}},
    {"blue", {0x00, 0x00, 0xFF, 0xFF}},      {"darkblue", {0x00, 0x00, 0xA0, 0xFF}},
    {"lightblue", {0xAD, 0xD8, 0xE6, 0xFF}}, {"purple", {0x80, 0x00, 0x80, 0xFF}},
    {"yellow", {0xFF, 0xFF, 0x00, 0xFF}},    {"lime", {0x00, 0xFF, 0x00, 0xFF}},
    {"fuchsia", {0xFF, 0x00, 0xFF, 0xFF}},   {"white", {0xFF, 0xFF, 0xFF, 0xFF}},
    {"silver", {0xC0, 0xC0, 0xC0, 0xFF}},    {"grey", {0x80, 0x80, 0x80, 0xFF}},
    {"black", {0x00, 0x00, 0x00, 0xFF}},     {"orange", {0xFF, 0xA5, 0x00, 0xFF}},
    {"brown", {0xA5, 0x2A, 0x2A, 0xFF}},     {"maroon", {0x80, 0x00, 0x00, 0xFF}},
    {"green", {0x00, 0x80, 0x00, 0xFF}},     {"olive", {0x80, 0x80, 0x00, 0xFF}},
    {"navy", {0x00, 0x00, 0x80, 0xFF}},      {"teal", {0x00, 0x80, 0x80, 0xFF}},
    {"aqua", {0x00, 0xFF, 0xFF, 0xFF}},      {"magenta", {0xFF, 0x00, 0xFF, 0xFF}},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Folds only `a`, and only ASCII letters, so the result does not depend on the locale; `b` must
// already be lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

// Writes `out` only after every digit has been read, so a failure leaves it untouched.
bool ParseHex(std::string_view digits, Color32& out) {
    const size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts at FF and is overwritten only when the text has a fourth channel.
    uint8_t value[4] = {0, 0, 0, 0xFF};
    for (size_t c = 0; c < channels; ++c) {
        // The short form reads one digit as both halves: "8" becomes 8 * 16 + 8 = 136, the same as
        // "88". The long form takes digits 2c and 2c + 1.
        int hi = HexDigit(digits[shortForm ? c : 2 * c]);
        int lo = HexDigit(digits[shortForm ? c : 2 * c + 1]);
        if (hi < 0 || lo < 0) return false;
        value[c] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {value[0], value[1], value[2], value[3]};
    return true;
}

std::string Hex(Color color, bool withAlpha) {
    Color32 c(color);
    // The buffer holds eight digits and the terminator, the longest case.
    char text[9];
    if (withAlpha)
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    else
        std::snprintf(text, sizeof text, "%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    Color32 parsed;
    if (!text.empty() && text.front() == '#') {
        if (!ParseHex(text.substr(1), parsed)) return false;
        color = parsed;
        return true;
    }
    for (const auto& [name, value] : kNames) {
        if (EqualsIgnoringCase(text, name)) {
            color = value;
            return true;
        }
    }
    return false;
}

std::string ColorUtility::ToHtmlStringRGB(Color color) {
    return Hex(color, false);
}
float ColorUtility::RelativeLuminance(Color color) {
    // Undoes the sRGB transfer curve: a straight line near black, a power curve above it. Clamping
    // first keeps negative input away from std::pow.
    auto linear = [](float channel) {
        channel = std::clamp(channel, 0.0f, 1.0f);
        return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(color.r) + 0.7152f * linear(color.g) + 0.0722f * linear(color.b);
}

float ColorUtility::ContrastRatio(Color a, Color b) {
    return ContrastRatio(RelativeLuminance(a), RelativeLuminance(b));
}

// The order of the arguments does not matter, as the lighter goes on top. The 0.05 keeps the
// divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
float ColorUtility::ContrastRatio(float luminanceA, float luminanceB) {
    return (std::max(luminanceA, luminanceB) + 0.05f) / (std::min(luminanceA, luminanceB) + 0.05f);
}

// White at alpha 0.5 over opaque black gives 0.5 in each colour channel and alpha 0.5 + 1 * 0.5 =
// 1. Only top's alpha is clamped; colour channels pass through as they are.
Color ColorUtility::Over(Color top, Color bottom) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a), top.b * a + bottom.b * (1 - a),
            a + bottom.a * (1 - a)};
}

std::string ColorUtility::ToHtmlStringRGBA(Color color) {
    return Hex(color, true);
}

}  // namespace engine
