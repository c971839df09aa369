#include "engine/render/RichTextMarkup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include <glib.h>

#include "engine/image/ColorUtility.h"

namespace engine {

namespace {

enum class Kind { Bold, Italic, Size, Color };

struct OpenTag {
    Kind kind;
    std::string span;  // the opening <span ...>
};

struct Tag {
    size_t length = 0;
    bool closing = false;
    Kind kind = Kind::Bold;
    std::string span;
};

std::string ColorSpan(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    Color color;
    if (!ColorUtility::TryParseHtmlString(value, color)) return "<span>";
    std::string span = "<span foreground=\"#" + ColorUtility::ToHtmlStringRGB(color) + "\"";
    // Pango takes 1..65535; the least it takes is as good as transparent.
    int alpha = static_cast<int>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 65535));
    if (alpha < 65535) span += " fgalpha=\"" + std::to_string(std::max(alpha, 1)) + "\"";
    return span + ">";
}

// The tag RichText recognises at the start of `text`, if any.
bool ReadTag(std::string_view text, Tag& tag) {
    if (text.empty() || text[0] != '<') return false;
    size_t close = text.find('>');
    if (close == std::string_view::npos) return false;
    std::string_view body = text.substr(1, close - 1);
    tag.length = close + 1;
    auto open = [&tag](Kind kind, std::string span) {
        tag.kind = kind;
        tag.span = std::move(span);
        return true;
    };
    static constexpr std::pair<std::string_view, Kind> kClosing[] = {
        {"/b", Kind::Bold}, {"/i", Kind::Italic}, {"/size", Kind::Size}, {"/color", Kind::Color}};
    for (auto [name, kind] : kClosing) {
        if (body != name) continue;
        tag.closing = true;
        tag.kind = kind;
        return true;
    }
    if (body == "b") return open(Kind::Bold, "<span weight=\"bold\">");
    if (body == "i") return open(Kind::Italic, "<span style=\"italic\">");
    if (body.starts_with("color=") && body.size() > 6) return open(Kind::Color, ColorSpan(body.substr(6)));
    if (!body.starts_with("size=")) return false;
    std::string_view digits = body.substr(5);
    int size = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (ec != std::errc() || end != digits.data() + digits.size() || size <= 0) return false;
    // Pango sizes are in 1024ths of a point; the cap keeps the product in range.
    return open(Kind::Size, "<span size=\"" + std::to_string(std::min(size, 100000) * 1024) + "\">");
}

}  // namespace

std::string RichTextMarkup::Escape(std::string_view text) {
    gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
    std::string out(escaped);
    g_free(escaped);
    return out;
}

std::string RichTextMarkup::ToPango(std::string_view text) {
    std::string out;
    std::vector<OpenTag> open;
    size_t plainStart = 0;
    auto flushPlain = [&](size_t end) { out += Escape(text.substr(plainStart, end - plainStart)); };
    for (size_t i = 0; i < text.size();) {
        Tag tag;
        if (text[i] != '<' || !ReadTag(text.substr(i), tag)) {
            ++i;
            continue;
        }
        flushPlain(i);
        i += tag.length;
        plainStart = i;
        if (!tag.closing) {
            out += tag.span;
            open.push_back({tag.kind, tag.span});
            continue;
        }
        size_t match = open.size();
        while (match > 0 && open[match - 1].kind != tag.kind) --match;
        if (match == 0) continue;
        for (size_t k = open.size(); k >= match; --k) out += "</span>";
        for (size_t k = match; k < open.size(); ++k) out += open[k].span;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(match - 1));
    }
    flushPlain(text.size());
    for (size_t k = 0; k < open.size(); ++k) out += "</span>";
    return out;
}

}  // namespace engine
