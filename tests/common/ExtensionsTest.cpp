/*
 * Checks small helpers for rich text, colours, strings, enums and lists, mostly at their edges:
 * null text, values outside an enum, lengths at the limit, channels above one. Null is not treated
 * alike: the tag wrappers take it as empty, the replacing helpers and ToEnum throw
 * invalid_argument, and ToShortner returns null. Most helpers give back a new value, but
 * SyncPlayer changes its first argument in place.
 */
#include "common/Extensions.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "common/ExtensionLibrary.h"

namespace Orvel::Library::Extensions {
namespace {

TEST(ExtensionsTest, ColoredPutsTheColourCodeIntoTheTag) {
    struct Case {
        Colors color;
        const char* tagged;
    };
    // Plain colours go in by name, the bold ones and hintgreen by hex code, and a number that is
    // no member as the number itself.
    const Case cases[] = {
        {Colors::aqua, "<color=aqua>m</color>"},
        {Colors::green, "<color=green>m</color>"},
        {Colors::lightblue, "<color=lightblue>m</color>"},
        {Colors::yellow, "<color=yellow>m</color>"},
        {Colors::boldYellow, "<color=#DEAD2D>m</color>"},
        // Three of the fixed codes carry an alpha of 00, and it stays in the tag.
        {Colors::boldGreen, "<color=#0D7A1F00>m</color>"},
        {Colors::boldRed, "<color=#76131300>m</color>"},
        {Colors::boldBlue, "<color=#00438500>m</color>"},
        {Colors::hintgreen, "<color=#1E7B00>m</color>"},
        {static_cast<Colors>(26), "<color=26>m</color>"},
        {static_cast<Colors>(-1), "<color=-1>m</color>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Colored("m", c.color), c.tagged);
}

TEST(ExtensionsTest, WrappersInsertTheMessageUnchangedAndNullAsEmpty) {
    // Markup in the message is not escaped, so a message can bring tags of its own.
    EXPECT_EQ(Colored("<b>&", "#FF000080"), "<color=#FF000080><b>&</color>");
    EXPECT_EQ(Colored(std::nullopt, Colors::red), "<color=red></color>");
    EXPECT_EQ(Sized("big", 42), "<size=42>big</size>");
    EXPECT_EQ(Bold("x"), "<b>x</b>");
    EXPECT_EQ(Italics(std::nullopt), "<i></i>");
    std::optional<std::string> field = "json";
    EXPECT_EQ(Bold(field), "<b>json</b>");
}

TEST(ExtensionsTest, ToHexTruncatesEachChannelAndLeavesAlphaOut) {
    struct Case {
        engine::Color color;
        const char* hex;
    };
    // Each channel times 255 is cut, not rounded: 0.5 gives 127.5 and so 7F, 0.999 gives 254.7 and
    // so FE. 1.0625 gives 270.9, and 270 is 10E, three digits instead of two.
    const Case cases[] = {
        {{0.5f, 1, 0, 1}, "#7FFF00"},
        {{1, 1, 1, 0}, "#FFFFFF"},
        {{0.999f, 0.25f, 0.0039f, 0.3f}, "#FE3F00"},
        {{1.0625f, 0, 0, 1}, "#10E0000"},  // unclamped channels come out as wider numbers
    };
    for (const Case& c : cases) EXPECT_EQ(ToHex(c.color), c.hex);
}

// Lighter and darker move red, green and blue by 0.0625, a sixteenth, and leave alpha alone. All
// the values are exact in binary, so the comparisons do not hang on rounding.
TEST(ExtensionsTest, ChannelArithmeticNeverClamps) {
    EXPECT_EQ(ToLighter({1, 1, 1, 1}), engine::Color(1.0625f, 1.0625f, 1.0625f, 1));
    EXPECT_EQ(ToDarker({0, 0.5f, 1, 0.25f}), engine::Color(-0.0625f, 0.4375f, 0.9375f, 0.25f));
    EXPECT_EQ(BrightnessOffset({0.5f, 0.5f, 0.5f, 0.5f}, 0.75f), engine::Color(1.25f, 1.25f, 1.25f, 0.5f));
}

// Each match turns into a space instead of vanishing, so the other characters keep their
// positions.
TEST(ExtensionsTest, ToRemoveCharKeepsTheLength) {
    EXPECT_EQ(ToRemoveChar("a-b-c", u'-'), "a b c");
    EXPECT_EQ(ToRemoveChar("abc", u'-'), "abc");
    EXPECT_THROW(ToRemoveChar(std::nullopt, u'-'), std::invalid_argument);
}

TEST(ExtensionsTest, ToReplaceReplacesEveryOrdinalOccurrence) {
    EXPECT_EQ(ToReplace("a-b--c", "-", "+"), "a+b++c");
    // The search goes on behind each match: the first two letters become b and the third is left
    // over.
    EXPECT_EQ(ToReplace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ToReplace("Abc", "a", "x"), "Abc");
    // A null replacement removes the match, while an empty search text is refused below.
    EXPECT_EQ(ToReplace("a.b", ".", std::nullopt), "ab");
    EXPECT_THROW(ToReplace(std::nullopt, "a", "b"), std::invalid_argument);
    EXPECT_THROW(ToReplace("abc", "", "b"), std::invalid_argument);
}

TEST(ExtensionsTest, IsNullOrEmptyTreatsWhiteSpaceAsEmpty) {
    EXPECT_TRUE(IsNullOrEmpty(std::nullopt));
    EXPECT_TRUE(IsNullOrEmpty(""));
    EXPECT_TRUE(IsNullOrEmpty("   "));
    // The no-break space U+00A0 lies outside ASCII and still counts as white space.
    EXPECT_TRUE(IsNullOrEmpty("\t\n\u00a0"));
    EXPECT_FALSE(IsNullOrEmpty("a"));
    EXPECT_FALSE(IsNullOrEmpty(" a "));
}

TEST(ExtensionsTest, ToShortnerTrimsThenCutsAtTheLength) {
    struct Case {
        std::optional<std::string> value;
        int length;
        std::optional<std::string> expected;
    };
    // Trimming comes before the length test, so "  abc  " counts as 3. Blank text trims to
    // nothing, reaches the limit 0 and yields only the dots, while empty text gives null. An emoji
    // takes two units, so a length of 2 keeps one whole.
    const Case cases[] = {
        {"  abc  ", 5, "abc"},
        {"  abc  ", 4, "abc"},
        {"  abc  ", 3, "abc..."},  // exactly the length still gets the dots
        {"  abc  ", 2, "ab..."},
        {"   ", 0, "..."},
        {"\U0001F600\U0001F600", 2, "\U0001F600..."},  // lengths count UTF-16 units
        {"", 3, std::nullopt},
        {std::nullopt, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(null)") + " / " + std::to_string(c.length));
        EXPECT_EQ(ToShortner(c.value, c.length), c.expected);
    }
    EXPECT_THROW(ToShortner("abc", -1), std::out_of_range);
}

// The result is a position among the members sorted by value, not the value: TWENTY is 20 but
// stands at 1. A value without a member gives -1.
TEST(ExtensionsTest, IndexOfCountsDeclaredValuesInAscendingOrder) {
    EXPECT_EQ(IndexOf(Colors::aqua), 0);
    EXPECT_EQ(IndexOf(Colors::hintgreen), 25);
    EXPECT_EQ(IndexOf(static_cast<Colors>(40)), -1);
    EXPECT_EQ(IndexOf(ExtensionLibrary::CustomTextSize::TWENTY), 1);  // values 10, 20, 40, ...
    EXPECT_EQ(IndexOf(static_cast<ExtensionLibrary::CustomTextSize>(30)), -1);
}

TEST(ExtensionsTest, ToEnumReadsNamesInAnyCaseAndNumbers) {
    EXPECT_EQ(ToEnum<Colors>("boldRed"), Colors::boldRed);
    EXPECT_EQ(ToEnum<Colors>("BOLDRED"), Colors::boldRed);
    EXPECT_EQ(ToEnum<Colors>(" lime "), Colors::lime);
    EXPECT_EQ(ToEnum<Colors>("7"), Colors::green);
    EXPECT_EQ(ToEnum<Colors>("99"), static_cast<Colors>(99));  // a number needs no member
    EXPECT_EQ(ToEnum<ExtensionLibrary::CustomTextSize>(40), ExtensionLibrary::CustomTextSize::FOURTY);
    EXPECT_THROW(ToEnum<Colors>("orange"), std::invalid_argument);
    EXPECT_THROW(ToEnum<Colors>(""), std::invalid_argument);
    EXPECT_THROW(ToEnum<Colors>(std::nullopt), std::invalid_argument);
    // An integer must belong to a member, unlike the number text "99" above.
    EXPECT_THROW(ToEnum<ExtensionLibrary::CustomTextSize>(30), std::invalid_argument);
}

TEST(ExtensionsTest, SyncPlayerAppendsToTheFirstListItself) {
    std::vector<std::string> max = {"a", "b"};
    const std::vector<std::string> min = {"c"};
    std::vector<std::string>& result = SyncPlayer(max, min);
    // Equal addresses prove that the returned reference is the caller's own list.
    EXPECT_EQ(&result, &max);
    EXPECT_EQ(max, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(min, (std::vector<std::string>{"c"}));
    // The list is both source and target here. Its three elements must be added exactly once, even
    // though appending can move the storage being read.
    EXPECT_EQ(SyncPlayer(max, max), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
}

}  // namespace
}  // namespace Orvel::Library::Extensions
