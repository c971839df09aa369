/*
 * Reads label markup and measures the text it leaves visible. Stripping and measuring share one
 * walk over the text, which skips recognised tags, keeps a stack of font sizes and hands each
 * visible character to a callback with the size in force. ReadTag alone decides what counts as a
 * tag; whatever it refuses is walked as ordinary characters.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr float kCharacterWidth = 0.5f;  // of the font size

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Calls `visit(character, size)` for each visible code point, sizes following <size> tags.
void Walk(std::string_view text, int fontSize, bool richText,
          const std::function<void(std::string_view, int)>& visit) {
    // The base size stays at the bottom of the stack, so a stray </size> is skipped without effect
    // and back() always has a value.
    std::vector<int> sizes{fontSize};
    size_t i = 0;
    while (i < text.size()) {
        if (const auto tag = richText ? RichText::ReadTag(text.substr(i)) : std::nullopt) {
            if (tag->kind == RichText::Tag::Kind::Size) {
                if (!tag->closing)
                    sizes.push_back(tag->size);
                else if (sizes.size() > 1)
                    sizes.pop_back();
            }
            i += tag->length;
            continue;
        }
        // Takes the lead byte and its continuation bytes together, so a two-byte character is
        // visited, and measured, once.
        size_t n = 1;
        while (i + n < text.size() && IsContinuationByte(text[i + n])) ++n;
        visit(text.substr(i, n), sizes.back());
        i += n;
    }
}

}  // namespace

std::optional<RichText::Tag> RichText::ReadTag(std::string_view text) {
    if (text.empty() || text[0] != '<') return std::nullopt;
    const size_t close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    // For "<size=20>" the '>' is at 8, so the length is 9 and the body is "size=20".
    const std::string_view body = text.substr(1, close - 1);
    Tag tag;
    tag.length = close + 1;
    static constexpr std::pair<std::string_view, Tag::Kind> kBare[] = {
        {"b", Tag::Kind::Bold},    {"/b", Tag::Kind::Bold},    {"i", Tag::Kind::Italic},
        {"/i", Tag::Kind::Italic}, {"/size", Tag::Kind::Size}, {"/color", Tag::Kind::Color}};
    for (auto [bare, kind] : kBare) {
        if (body != bare) continue;
        tag.kind = kind;
        tag.closing = bare.starts_with('/');
        return tag;
    }
    // The prefix is 6 characters long, so "<color=>" has no value and stays ordinary text.
    if (body.starts_with("color=") && body.size() > 6) {
        tag.kind = Tag::Kind::Color;
        tag.color = body.substr(6);
        return tag;
    }
    if (!body.starts_with("size=")) return std::nullopt;
    const std::string_view digits = body.substr(5);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), tag.size);
    // The number must fill the whole body: "20px", an empty value, one too big for an int, and
    // zero or less are all refused.
    if (ec != std::errc() || end != digits.data() + digits.size() || tag.size <= 0) return std::nullopt;
    tag.kind = Tag::Kind::Size;
    return tag;
}

std::string RichText::StripTags(std::string_view text) {
    std::string out;
    Walk(text, 1, true, [&](std::string_view character, int) { out += character; });
    return out;
}

// The widest line counts, not the sum: "ab\n<size=60>c</size>" at size 20 has lines of 20 and 30,
// so the result is 30.
float RichText::MeasureWidth(std::string_view text, int fontSize, bool richText) {
    float widest = 0, line = 0;
    Walk(text, fontSize, richText, [&](std::string_view character, int size) {
        if (character == "\n") {
            line = 0;
            return;
        }
        line += kCharacterWidth * size;
        widest = std::max(widest, line);
    });
    return widest;
}

// Counts line breaks at the base font size; <size> tags do not change the height. "a\nb" at size
// 20 with spacing 1.2 gives 2 * 20 * 1.2 = 48, and a trailing line break adds a line.
float RichText::MeasureHeight(std::string_view text, int fontSize, float lineSpacing, bool richText) {
    if (text.empty()) return 0;
    int lines = 1;
    Walk(text, fontSize, richText, [&](std::string_view character, int) { lines += character == "\n"; });
    return lines * fontSize * lineSpacing;
}

}  // namespace engine
