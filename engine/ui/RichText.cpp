#include "engine/ui/RichText.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

namespace engine {

namespace {

constexpr float kCharacterWidth = 0.5f;  // of the font size

// A recognised tag at the start of `text`: its length, and for <size=N> the new size
// (0 for a closing </size>, -1 for any other tag).
struct Tag {
    size_t length = 0;
    int size = -1;
};

bool ReadTag(std::string_view text, Tag& tag) {
    if (text.empty() || text[0] != '<') return false;
    size_t close = text.find('>');
    if (close == std::string_view::npos) return false;
    std::string_view body = text.substr(1, close - 1);
    tag.length = close + 1;
    tag.size = -1;
    if (body == "b" || body == "/b" || body == "i" || body == "/i" || body == "/color") return true;
    if (body == "/size") {
        tag.size = 0;
        return true;
    }
    if (body.starts_with("color=")) return body.size() > 6;
    if (body.starts_with("size=")) {
        std::string_view digits = body.substr(5);
        int size = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
        if (ec != std::errc() || end != digits.data() + digits.size() || size <= 0) return false;
        tag.size = size;
        return true;
    }
    return false;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Calls `visit(character, size)` for each visible code point, sizes following <size> tags.
void Walk(std::string_view text, int fontSize, bool richText,
          const std::function<void(std::string_view, int)>& visit) {
    std::vector<int> sizes{fontSize};
    size_t i = 0;
    while (i < text.size()) {
        Tag tag;
        if (richText && ReadTag(text.substr(i), tag)) {
            if (tag.size > 0) sizes.push_back(tag.size);
            if (tag.size == 0 && sizes.size() > 1) sizes.pop_back();
            i += tag.length;
            continue;
        }
        size_t n = 1;
        while (i + n < text.size() && IsContinuationByte(text[i + n])) ++n;
        visit(text.substr(i, n), sizes.back());
        i += n;
    }
}

}  // namespace

std::string RichText::StripTags(std::string_view text) {
    std::string out;
    Walk(text, 1, true, [&](std::string_view character, int) { out += character; });
    return out;
}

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

float RichText::MeasureHeight(std::string_view text, int fontSize, float lineSpacing, bool richText) {
    if (text.empty()) return 0;
    int lines = 1;
    Walk(text, fontSize, richText, [&](std::string_view character, int) { lines += character == "\n"; });
    return lines * fontSize * lineSpacing;
}

}  // namespace engine
