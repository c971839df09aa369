#pragma once
#include <string>
#include <string_view>

namespace engine {

// Rich-text labels as Pango markup. The tags RichText recognises become spans: <b> bold,
// <i> italic, <size=N> a size of N (in the label's units, which the renderer draws at 72 dpi,
// so a point is a unit), <color=V> a foreground colour (an HTML colour as ColorUtility reads
// it, optionally quoted; one that does not parse keeps the colour around it). Everything else,
// unknown and malformed tags included, is text and is escaped.
//
// Pango needs spans nested properly, the labels do not: a closing tag closes the innermost
// open tag of its kind and reopens what was opened inside it; a closing tag with nothing of
// its kind open is dropped, as RichText drops it when measuring; tags left open close at the
// end.
//
// The text must be valid UTF-8. Control characters become character references, which
// Pango's parser takes.
class RichTextMarkup {
public:
    static std::string ToPango(std::string_view text);
    static std::string Escape(std::string_view text);
};

}  // namespace engine
