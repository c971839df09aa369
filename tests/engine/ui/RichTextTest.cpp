/*
 * Pins down how RichText reads markup: which tags drop out of the visible text, how wide and high
 * the rest measures, and what ReadTag reports about a tag. Two tables carry most cases, one of
 * whole strings and one of single tags. The expected sizes rest on a fixed advance of half the
 * font size per character.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <optional>

namespace engine {
namespace {

struct MarkupCase {
    const char* text;
    const char* visible;
    float width;  // at font size 20
};

class RichTextMarkup : public testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextMarkup, StripsKnownTagsAndMeasuresWhatIsLeft) {
    const MarkupCase& c = GetParam();
    EXPECT_EQ(RichText::StripTags(c.text), c.visible);
    EXPECT_FLOAT_EQ(RichText::MeasureWidth(c.text, 20), c.width);
}

// At size 20 a character is 10 wide. In the size=40 case a and c give 10 each and bb gives 2 * 20,
// so 60. Of several lines the widest counts: lines! has 6 characters, so 60. The accented case is
// 5 bytes but 3 characters, so 30.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextMarkup,
    testing::Values(MarkupCase{"Hello", "Hello", 50}, MarkupCase{"<b>Hi</b> <i>you</i>", "Hi you", 60},
                    MarkupCase{"<color=#FF0000>red</color>", "red", 30},
                    MarkupCase{"<color=red><b>x</b></color>", "x", 10},
                    MarkupCase{"a<size=40>bb</size>c", "abbc", 60},
                    MarkupCase{"<u>under</u>", "<u>under</u>", 120},  // not a tag of labels
                    MarkupCase{"<size=big>x</size>", "<size=big>x", 110}, MarkupCase{"1 < 2", "1 < 2", 50},
                    MarkupCase{"two\nlines!", "two\nlines!", 60},
                    MarkupCase{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 30}, MarkupCase{"", "", 0}));

TEST(RichText, ReadsOnlyTheTagItsTextStartsWith) {
    using Kind = RichText::Tag::Kind;
    struct Case {
        const char* text;
        std::optional<Kind> kind;  // none: not a tag
        bool closing = false;
        size_t length = 0;
        int size = 0;
        const char* color = "";
    } cases[] = {
        {"<b>x", Kind::Bold, false, 3},
        {"</i>", Kind::Italic, true, 4},
        {"<size=14>x</size>", Kind::Size, false, 9, 14},
        {"</size>", Kind::Size, true, 7},
        {"<color='#FF0000'>", Kind::Color, false, 17, 0, "'#FF0000'"},
        {"</color>", Kind::Color, true, 8},
        {"<color=>", std::nullopt},
        {"<size=0>", std::nullopt},
        {"<size=4x>", std::nullopt},
        {"<size>", std::nullopt},
        {"<color>", std::nullopt},
        {"</u>", std::nullopt},
        {"x<b>", std::nullopt},
        {"<b", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto tag = RichText::ReadTag(c.text);
        // An assertion that ends the test, because *c.kind below must not be read when the table
        // row holds no kind.
        ASSERT_EQ(tag.has_value(), c.kind.has_value()) << c.text;
        if (!tag) continue;
        EXPECT_EQ(tag->kind, *c.kind) << c.text;
        EXPECT_EQ(tag->closing, c.closing) << c.text;
        EXPECT_EQ(tag->length, c.length) << c.text;
        EXPECT_EQ(tag->size, c.size) << c.text;
        EXPECT_EQ(tag->color, c.color) << c.text;
    }
}

TEST(RichText, MeasuresHeightByLines) {
    EXPECT_FLOAT_EQ(RichText::MeasureHeight("one", 20), 20);
    // Two lines * 20 * 1.5 = 60.
    EXPECT_FLOAT_EQ(RichText::MeasureHeight("one\ntwo", 20, 1.5f), 60);
    EXPECT_FLOAT_EQ(RichText::MeasureHeight("", 20), 0);
}

TEST(RichText, TreatsTagsAsTextWhenRichTextIsOff) {
    // The markup counts too: 8 characters * 5 = 40.
    EXPECT_FLOAT_EQ(RichText::MeasureWidth("<b>x</b>", 10, false), 40);
}

}  // namespace
}  // namespace engine
