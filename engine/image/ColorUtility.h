#pragma once
#include <string>
#include <string_view>

#include "engine/image/Color.h"

namespace engine {

// HTML-style colour texts, as rich-text markup and market tiles write them.
//
// TryParseHtmlString accepts "#RGB", "#RGBA", "#RRGGBB" and "#RRGGBBAA" (hex digits in either
// case; a missing alpha is FF) and these names, in any letter case, with the values of the
// common rich-text renderers (alpha FF):
//
//   aqua      #00FFFF   black   #000000   blue      #0000FF   brown   #A52A2A
//   cyan      #00FFFF   darkblue #0000A0  fuchsia   #FF00FF   green   #008000
//   grey      #808080   lightblue #ADD8E6 lime      #00FF00   magenta #FF00FF
//   maroon    #800000   navy    #000080   olive     #808000   orange  #FFA500
//   purple    #800080   red     #FF0000   silver    #C0C0C0   teal    #008080
//   white     #FFFFFF   yellow  #FFFF00
//
// Anything else (no '#', another digit count, a non-hex digit, surrounding spaces, an
// unknown name) fails and leaves `color` unchanged.
class ColorUtility {
public:
    static bool TryParseHtmlString(std::string_view text, Color& color);
    // Upper-case hex without '#': "RRGGBB" and "RRGGBBAA", channels clamped and rounded to 8 bits.
    static std::string ToHtmlStringRGB(Color color);
    static std::string ToHtmlStringRGBA(Color color);

    // WCAG 2's relative luminance of the colour's red, green and blue (sRGB), 0 to 1.
    static float RelativeLuminance(Color color);
    // WCAG 2's contrast ratio of two opaque colours, 1 to 21 (AA asks 4.5 of body text).
    static float ContrastRatio(Color a, Color b);
    // The same, of two relative luminances.
    static float ContrastRatio(float luminanceA, float luminanceB);
    // `top` laid over `bottom` by top's alpha; the result is opaque when bottom is.
    static Color Over(Color top, Color bottom);
};

}  // namespace engine
