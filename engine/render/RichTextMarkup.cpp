/*
 * Turns label text into Pango markup in one pass from left to right. Text between recognised tags
 * is escaped as a run, while each opening tag becomes a span that is also kept on a stack. A
 * closing tag looks down that stack for its kind, so spans stay properly nested however the
 * label's tags overlap.
 */
#include "engine/render/RichTextMarkup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glib.h>

#include "engine/image/ColorUtility.h"
#include "engine/ui/RichText.h"

namespace engine {

namespace {

using Kind = RichText::Tag::Kind;

struct OpenTag {
    Kind kind;
    std::string span;  // the opening <span ...>
};

std::string ColorSpan(std::string_view value) {
    // The length check keeps a lone quote from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    Color color;
    // A bare span still goes out, because the closing tag will write its </span> regardless.
    if (!ColorUtility::TryParseHtmlString(value, color)) return "<span>";
    std::string span = "<span foreground=\"#" + ColorUtility::ToHtmlStringRGB(color) + "\"";
    // Pango takes 1..65535; the least it takes is as good as transparent.
    int alpha = static_cast<int>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 65535));
    if (alpha < 65535) span += " fgalpha=\"" + std::to_string(std::max(alpha, 1)) + "\"";
    return span + ">";
}

// The opening span of a tag that is not a closing one.
std::string Span(const RichText::Tag& tag) {
    switch (tag.kind) {
        case Kind::Bold:
            return "<span weight=\"bold\">";
        case Kind::Italic:
            return "<span style=\"italic\">";
        case Kind::Color:
            return ColorSpan(tag.color);
        case Kind::Size:
            // Pango sizes are in 1024ths of a point; the cap keeps the product in range.
            return "<span size=\"" + std::to_string(std::min(tag.size, 100000) * 1024) + "\">";
    }
    return "<span>";
}

}  // namespace

std::string RichTextMarkup::Escape(std::string_view text) {
    // The length goes along because a view need not end in a null.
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
        const auto tag = text[i] == '<' ? RichText::ReadTag(text.substr(i)) : std::nullopt;
        if (!tag) {
            ++i;
            continue;
        }
        flushPlain(i);
        i += tag->length;
        // Moves past the tag before its fate is known, so a dropped closing tag leaves no text
        // behind.
        plainStart = i;
        if (!tag->closing) {
            open.push_back({tag->kind, Span(*tag)});
            out += open.back().span;
            continue;
        }
        // One-based, so 0 means no tag of this kind is open.
        size_t match = open.size();
        while (match > 0 && open[match - 1].kind != tag->kind) --match;
        if (match == 0) continue;
        // For <b>x<i>y</b>z, match is 1 of 2: two spans close, the italic one reopens before z,
        // and only bold leaves the stack. As match is at least 1 here, the unsigned k cannot wrap.
        for (size_t k = open.size(); k >= match; --k) out += "</span>";
        for (size_t k = match; k < open.size(); ++k) out += open[k].span;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(match - 1));
    }
    flushPlain(text.size());
    for (size_t k = 0; k < open.size(); ++k) out += "</span>";
    return out;
}

}  // namespace engine
