// Labels show texts the network sent (messages, market names), tags and all. Whatever they
// hold, the markup made for Pango parses, so a label never falls back to showing raw tags, and
// what Pango shows is what the label's own measuring counts.
#include <glib.h>
#include <pango/pango.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/render/RichTextMarkup.h"
#include "engine/ui/RichText.h"
#include "fuzz/Fuzz.h"

namespace {

// The text Pango shows for the markup; nothing when it does not parse.
std::optional<std::string> Shown(const std::string& markup) {
    gchar* plain = nullptr;
    GError* error = nullptr;
    if (!pango_parse_markup(markup.c_str(), -1, 0, nullptr, &plain, nullptr, &error)) {
        std::fprintf(stderr, "markup: %s\npango: %s\n", markup.c_str(), error ? error->message : "");
        if (error) g_error_free(error);
        return std::nullopt;
    }
    std::string shown(plain);
    g_free(plain);
    return shown;
}

// Pango's markup reader turns CR and CR LF into LF, but only within one run of text, so line
// ends are compared apart from the rest.
std::string WithoutLineEnds(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    gchar* made = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    // A label's text ends at a NUL on its way into Pango.
    const std::string valid(made);
    g_free(made);

    engine::RichText::MeasureWidth(valid, 40);
    engine::RichText::MeasureHeight(valid, 40, 1.2f);
    const auto rich = Shown(engine::RichTextMarkup::ToPango(valid));
    fuzz::Require(rich.has_value(), "the markup of any rich-text label parses");
    fuzz::Require(WithoutLineEnds(*rich) == WithoutLineEnds(engine::RichText::StripTags(valid)),
                  "Pango shows the label's text without its tags");
    const auto plain = Shown(engine::RichTextMarkup::Escape(valid));
    fuzz::Require(plain.has_value() && WithoutLineEnds(*plain) == WithoutLineEnds(valid),
                  "a plain label shows its text as it is");
    return 0;
}
