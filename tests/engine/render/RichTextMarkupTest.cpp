#include "engine/render/RichTextMarkup.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RichTextMarkupTest, TurnsTheLabelTagsIntoSpansAndEscapesEverythingElse) {
    struct Case {
        const char* text;
        const char* markup;
    };
    const Case cases[] = {
        {"plain & <simple> \"text\" 'x'", "plain &amp; &lt;simple&gt; &quot;text&quot; &apos;x&apos;"},
        {"a\x01"
         "b\n",
         "a&#x1;b\n"},  // control characters as references Pango takes
        {"<b>Alert</b>", "<span weight=\"bold\">Alert</span>"},
        {"<i>x</i>", "<span style=\"italic\">x</span>"},
        {"<size=30>big</size>", "<span size=\"30720\">big</span>"},
        {"<color=red>r</color>", "<span foreground=\"#FF0000\">r</span>"},
        {"<color=#00FF0080>g</color>", "<span foreground=\"#00FF00\" fgalpha=\"32896\">g</span>"},
        {"<color=\"#0000FF\">b</color>", "<span foreground=\"#0000FF\">b</span>"},
        {"<color=#00000000>gone</color>", "<span foreground=\"#000000\" fgalpha=\"1\">gone</span>"},
        // A colour that does not parse keeps the colour around it.
        {"<color=nonsense>n</color>", "<span>n</span>"},
        // Tags the labels do not know, or malformed ones, are text.
        {"<u>u</u> <size=0>z</size> <size=x> <b",
         "&lt;u&gt;u&lt;/u&gt; &lt;size=0&gt;z &lt;size=x&gt; &lt;b"},
        // Crossed tags still nest: the inner one is closed and opened again.
        {"<b>1<i>2</b>3</i>",
         "<span weight=\"bold\">1<span style=\"italic\">2</span></span><span style=\"italic\">3</span>"},
        // Closing what is not open is dropped; what stays open closes at the end.
        {"</b>x<b>y", "x<span weight=\"bold\">y</span>"},
    };
    for (const Case& c : cases) EXPECT_EQ(RichTextMarkup::ToPango(c.text), c.markup) << c.text;
}

TEST(RichTextMarkupTest, CapsHugeSizesSoTheMarkupStaysValid) {
    EXPECT_EQ(RichTextMarkup::ToPango("<size=999999999>x</size>"), "<span size=\"102400000\">x</span>");
}

}  // namespace
}  // namespace engine
