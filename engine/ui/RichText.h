#pragma once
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
    static std::string StripTags(std::string_view text);
    static float MeasureWidth(std::string_view text, int fontSize, bool richText = true);
    static float MeasureHeight(std::string_view text, int fontSize, float lineSpacing = 1,
                               bool richText = true);
};

}  // namespace engine
