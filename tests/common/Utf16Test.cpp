#include "common/Utf16.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Orvel::Library::Utf16 {
namespace {

TEST(Utf16Test, LengthCountsUnitsNotBytes) {
    EXPECT_EQ(Length(""), 0u);
    EXPECT_EQ(Length("abc"), 3u);
    EXPECT_EQ(Length("\u00e9\u20b9"), 2u);  // two and three bytes, one unit each
    EXPECT_EQ(Length("\U0001F600x"), 3u);   // a surrogate pair and one more
    EXPECT_EQ(Length("\xff\xfe"), 2u);      // malformed bytes count one each
}

TEST(Utf16Test, PrefixCutsAtUnits) {
    EXPECT_EQ(Prefix("h\u00e9llo", 2), "h\u00e9");
    EXPECT_EQ(Prefix("\U0001F600x", 2), "\U0001F600");
    EXPECT_EQ(Prefix("\U0001F600x", 1), "\ufffd");
    EXPECT_EQ(Prefix("abc", 0), "");
    EXPECT_THROW(Prefix("abc", 4), std::out_of_range);
}

TEST(Utf16Test, TrimRemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(Trim(" \t\u00a0abc d\u3000\n"), "abc d");
    EXPECT_EQ(Trim("\u200babc"), "\u200babc");  // a zero-width space is no white space
    EXPECT_TRUE(IsWhiteSpace("  \u2028"));
    EXPECT_FALSE(IsWhiteSpace(" x "));
}

TEST(Utf16Test, ReplacingAUnitKeepsTheLength) {
    EXPECT_EQ(ReplaceUnitWithSpace("a-b-c", u'-'), "a b c");
    EXPECT_EQ(ReplaceUnitWithSpace("\u00e9-\u00e9", u'\u00e9'), " - ");
    EXPECT_EQ(ReplaceUnitWithSpace("\U0001F600", u'\xD83D'), " \ufffd");
}

}  // namespace
}  // namespace Orvel::Library::Utf16
