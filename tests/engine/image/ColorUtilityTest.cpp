/*
 * Checks text-to-colour parsing, the hex output that reverses it, and two colour calculations.
 * Parsed colours are compared as Color32 bytes, so float rounding inside Color does not matter
 * there, while the refusal cases compare the float Color itself to show that the output argument
 * was left alone. The hex test closes the loop by feeding its own output back to the parser.
 */
#include "engine/image/ColorUtility.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ColorUtilityTest, HexFormsAndNamesParseToTheirColours) {
    struct Case {
        const char* text;
        Color32 expected;
    };
    // The short forms repeat each digit, so the 8 in "#f008" becomes alpha 0x88. Where no alpha is
    // given it is 255. "Red" shows that names match whatever their case.
    const Case cases[] = {
        {"#F00", {255, 0, 0, 255}},           {"#f008", {255, 0, 0, 0x88}},
        {"#1E7B00", {0x1E, 0x7B, 0x00, 255}}, {"#0D7A1F00", {0x0D, 0x7A, 0x1F, 0x00}},
        {"#dead2D", {0xDE, 0xAD, 0x2D, 255}}, {"red", {255, 0, 0, 255}},
        {"cyan", {0, 255, 255, 255}},         {"blue", {0, 0, 255, 255}},
        {"darkblue", {0, 0, 160, 255}},       {"lightblue", {173, 216, 230, 255}},
        {"purple", {128, 0, 128, 255}},       {"yellow", {255, 255, 0, 255}},
        {"lime", {0, 255, 0, 255}},           {"fuchsia", {255, 0, 255, 255}},
        {"white", {255, 255, 255, 255}},      {"silver", {192, 192, 192, 255}},
        {"grey", {128, 128, 128, 255}},       {"black", {0, 0, 0, 255}},
        {"orange", {255, 165, 0, 255}},       {"brown", {165, 42, 42, 255}},
        {"maroon", {128, 0, 0, 255}},         {"green", {0, 128, 0, 255}},
        {"olive", {128, 128, 0, 255}},        {"navy", {0, 0, 128, 255}},
        {"teal", {0, 128, 128, 255}},         {"aqua", {0, 255, 255, 255}},
        {"magenta", {255, 0, 255, 255}},      {"Red", {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        Color color;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, color)) << c.text;
        EXPECT_EQ(Color32(color), c.expected) << c.text;
    }
}

TEST(ColorUtilityTest, OtherTextsFailAndLeaveTheColourUnchanged) {
    // Hex digits are accepted in groups of 3, 4, 6 or 8, so one, two, five, seven or nine are
    // refused. "#-12" has the right length for a short form but a sign is no digit. Spaces are not
    // trimmed, and "gray" fails although "grey" is a known name.
    for (const char* text : {"", "#", "#F", "#FF", "#FFFFF", "#FFFFFFF", "#FFFFFFFFF", "FF0000", "#GG0000",
                             "#12345z", " red", "red ", "gray", "darkred", "#-12"}) {
        // Four unequal components make a change to just one of them visible.
        Color color(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, color)) << '"' << text << '"';
        EXPECT_EQ(color, Color(0.1f, 0.2f, 0.3f, 0.4f)) << text;
    }
}

TEST(ColorUtilityTest, ToHtmlStringWritesUpperCaseHexWithoutHashClampedAndRounded) {
    // 0.5 * 255 is 127.5, which rounds up to 128, hex 80. The alpha is left out here; below, 0.2 *
    // 255 = 51 gives the final 33.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(0.5f, 1, 0, 0.2f)), "80FF00");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(0.5f, 1, 0, 0.2f)), "80FF0033");
    // -1 and 2 clamp to 00 and FF. 0.0625 * 255 is about 15.94, so rounding gives 10 where cutting
    // off the fraction would give 0F.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(-1, 2, 0.0625f, 1)), "00FF10FF");
    std::string text = "#";  // appended, not "#" + ..., which trips a false GCC 12 warning
    text += ColorUtility::ToHtmlStringRGBA(Color(0.2f, 0.4f, 0.6f, 0.8f));
    Color back;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(text, back));
    EXPECT_EQ(Color32(back), Color32(Color(0.2f, 0.4f, 0.6f, 0.8f)));
}

TEST(ColorUtilityTest, ContrastIsWcagsRatioOfRelativeLuminances) {
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. Swapping
    // the arguments must not change it.
    EXPECT_NEAR(ColorUtility::ContrastRatio(Color::white(), Color::black()), 21, 0.01);
    EXPECT_NEAR(ColorUtility::ContrastRatio(Color::black(), Color::white()), 21, 0.01);
    EXPECT_NEAR(ColorUtility::ContrastRatio(Color::red(), Color::red()), 1, 1e-6);
    // #777777 on white is the classic just-below-AA grey; #767676 just reaches it.
    EXPECT_NEAR(
        ColorUtility::ContrastRatio(Color(0x77 / 255.f, 0x77 / 255.f, 0x77 / 255.f, 1), Color::white()), 4.48,
        0.01);
    EXPECT_NEAR(
        ColorUtility::ContrastRatio(Color(0x76 / 255.f, 0x76 / 255.f, 0x76 / 255.f, 1), Color::white()), 4.54,
        0.01);
    // Half-covering white over black gives 1 * 0.5 + 0 * 0.5 = 0.5 per channel, and the opaque
    // background makes the result opaque.
    EXPECT_EQ(ColorUtility::Over(Color(1, 1, 1, 0.5f), Color::black()), Color(0.5f, 0.5f, 0.5f, 1));
}

}  // namespace
}  // namespace engine
