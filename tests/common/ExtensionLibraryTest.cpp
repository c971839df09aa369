/*
 * Checks text helpers: rich-text tags, email and password checks, currency symbols and two ways to
 * shorten a text. The tests share no state and compare exact results. Null text has no common
 * meaning here: formatting takes it as empty, the email check refuses it and the password check
 * accepts it.
 */
#include "common/ExtensionLibrary.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace ExtensionLibrary {
namespace {

TEST(ExtensionLibraryTest, ToCustomFormatStringFallsBackToWhite) {
    struct Case {
        // Kept as a number and cast at the call, so that values without a colour of their own, 0,
        // 9 and -1, can be tried as well.
        int colors;
        CustomTextSize size;
        const char* formatted;
    };
    const Case cases[] = {
        {1, CustomTextSize::TEN, "<color=#C80000><size=10px>v</size></color>"},
        {2, CustomTextSize::TWENTY, "<color=#009900><size=20px>v</size></color>"},
        {3, CustomTextSize::FOURTY, "<color=#0dbec1><size=40px>v</size></color>"},
        {4, CustomTextSize::ONE_FOURTY, "<color=#0067C0><size=140px>v</size></color>"},
        {5, CustomTextSize::TWO_HUNDRED, "<color=#FFED00><size=200px>v</size></color>"},
        {0, CustomTextSize::TEN, "<color=#FFFFFF><size=10px>v</size></color>"},
        {9, CustomTextSize::TEN, "<color=#FFFFFF><size=10px>v</size></color>"},
        {-1, CustomTextSize::TEN, "<color=#FFFFFF><size=10px>v</size></color>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToCustomFormatString("v", static_cast<CustomColors>(c.colors), c.size), c.formatted)
            << c.colors;
    }
    EXPECT_EQ(ToCustomFormatString(std::nullopt, CustomColors::RED, CustomTextSize::TEN),
              "<color=#C80000><size=10px></size></color>");
}

// Dots in the local part must stand singly between other characters. The domain needs a dot, and
// its labels may not begin or end with a hyphen. Because the whole text must match, a space at
// either end is enough to fail.
TEST(ExtensionLibraryTest, IsEmailValidMatchesTheWholeText) {
    struct Case {
        std::optional<std::string> email;
        bool valid;
    };
    const Case cases[] = {
        {"john.doe@example.com", true},
        {"JOHN.DOE@EXAMPLE.COM", true},
        {"a@b.c", true},
        {"x-1@mail.sub-domain.example.org", true},
        {"!#$%&'*+/=?^_`{|}~-@a.io", true},
        {"john@example.com\n", true},  // one final line feed is allowed
        {"john@example", false},
        {"john..doe@example.com", false},
        {".john@example.com", false},
        {"john.@example.com", false},
        {"john@-example.com", false},
        {"john@example-.com", false},
        {"john@example.com\n\n", false},
        {"john@example.com\r\n", false},
        {"john@example.com ", false},
        {" john@example.com", false},
        {"john doe@example.com", false},
        {"j\u00f6hn@example.com", false},
        {"john@@example.com", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsEmailValid(c.email), c.valid) << c.email.value_or("(null)");
}

// Empty text, one letter and null all pass, so a true result says nothing about length or
// presence.
TEST(ExtensionLibraryTest, EveryPasswordIsAccepted) {
    EXPECT_TRUE(ValidatePassword(""));
    EXPECT_TRUE(ValidatePassword("x"));
    EXPECT_TRUE(ValidatePassword(std::nullopt));
}

TEST(ExtensionLibraryTest, CurrencySymbols) {
    EXPECT_EQ(GetEuroSymbol(), "\u20AC");
    EXPECT_EQ(GetDollorSymbol(), "$");
    EXPECT_EQ(GetRupeeSymbol(), "\u20B9");
}

TEST(ExtensionLibraryTest, IsNullOrEmptyIsTheSharedTest) {
    EXPECT_TRUE(IsNullOrEmpty(std::nullopt));
    EXPECT_TRUE(IsNullOrEmpty("   "));
    EXPECT_FALSE(IsNullOrEmpty("a"));
}

// The two differ in the dots they add, three against two. The leading space counts toward the
// length. A length equal to the text's is allowed and still adds dots, while one more, or a
// negative one, throws.
TEST(ExtensionLibraryTest, ShortenAndToShortenCutWithoutTrimming) {
    EXPECT_EQ(Shorten(" abcdef", 3), " ab...");
    EXPECT_EQ(ToShorten(" abcdef", 3), " ab..");
    EXPECT_EQ(Shorten("abc", 3), "abc...");
    // Each é takes two bytes in UTF-8, so a cut counted in bytes would keep only one of them.
    EXPECT_EQ(ToShorten("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9..");
    EXPECT_THROW(Shorten("abc", 4), std::out_of_range);
    EXPECT_THROW(ToShorten("abc", -1), std::out_of_range);
}

}  // namespace
}  // namespace ExtensionLibrary
