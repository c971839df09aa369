#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The markup of text labels: <b>, <i>, <size=N> and <color=V>, each closed by its </tag>.
// A tag that is not one of these, or is malformed, is ordinary text, as the renderer shows it.
//
// Until a renderer measures glyphs, text is measured by one stated metric: every visible
// character (code point) is half its font size wide, and every line is its font size times
// the line spacing tall. <size=N> changes the size of the characters it encloses.
class RichText {
public:
    // One of the tags above, as written at the start of some text.
    struct Tag {
        enum class Kind { Bold, Italic, Size, Color };
        Kind kind = Kind::Bold;
        bool closing = false;
        size_t length = 0;       // from its '<' to its '>'
        int size = 0;            // <size=N>: N, at least 1
        std::string_view color;  // <color=V>: V as written, not empty (a view into the text)
    };
    // The tag `text` starts with, when it is a recognised one.
    static std::optional<Tag> ReadTag(std::string_view text);

    static std::string StripTags(std::string_view text);
    static float MeasureWidth(std::string_view text, int fontSize, bool richText = true);
    static float MeasureHeight(std::string_view text, int fontSize, float lineSpacing = 1,
                               bool richText = true);
};

}  // namespace engine
