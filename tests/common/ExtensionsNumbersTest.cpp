/*
 * Checks how numbers become display text: small ones as words, others in a short form with K, M or
 * B and at most two decimals. Integers, floats, decimals and text must all round by their decimal
 * digits, with a half going away from zero. Output and text parsing both follow the current
 * culture, a shared setting, so the fixture restores the invariant culture after each test.
 */
#include "common/ExtensionsNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/time/CultureInfo.h"

namespace Orvel::Library::Extensions {
namespace {

class ExtensionsNumbersTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::CultureInfo::SetCurrentCulture(engine::CultureInfo::InvariantCulture());
    }

    // Stays in force until TearDown. Tests call it midway, so the checks before it are invariant
    // and those after it use the comma.
    static void UseCommaCulture() {
        engine::CultureInfo culture = engine::CultureInfo::InvariantCulture();
        culture.Name = std::string("de-DE");
        culture.NumberDecimalSeparator = std::string(",");
        culture.NumberGroupSeparator = std::string(".");
        engine::CultureInfo::SetCurrentCulture(culture);
    }
};

// Numbers outside one to ten, negative ones included, come back as digits.
TEST_F(ExtensionsNumbersTest, ToWordNamesOneToTen) {
    EXPECT_EQ(ToWord(1), "One");
    EXPECT_EQ(ToWord(7), "Seven");
    EXPECT_EQ(ToWord(10), "Ten");
    EXPECT_EQ(ToWord(0), "0");
    EXPECT_EQ(ToWord(11), "11");
    EXPECT_EQ(ToWord(-3), "-3");
}

// One number with its expected text in both cultures.
struct NumberCase {
    int64_t value;
    // When false, no suffix is used at all: 1000000 stays 1000000.
    bool convert;
    // When false, thousands are not shortened: 1500 stays 1500.
    bool thousand;
    const char* invariant;
    const char* comma;
};

TEST_F(ExtensionsNumbersTest, ToNumberFormatChoosesTheSuffixAndRoundsHalfAwayFromZero) {
    // The suffix is chosen before rounding: 999999 is 999.999 thousand and becomes 1000K, not 1M.
    // Negative numbers are never shortened in these rows.
    const NumberCase cases[] = {
        {999, true, true, "999", "999"},
        {1000, true, true, "1K", "1K"},
        {1239, true, true, "1.24K", "1,24K"},
        {1225, true, true, "1.23K", "1,23K"},  // 1.225 is exact, so it rounds up
        {1500, true, false, "1500", "1500"},
        {999999, true, true, "1000K", "1000K"},
        {2500000, true, true, "2.5M", "2,5M"},
        {9999999, true, true, "10M", "10M"},
        // From ten million on, numbers are shown as fractions of a billion.
        {10000000, true, true, "0.01B", "0,01B"},
        {12345678, true, true, "0.01B", "0,01B"},
        {250000000, true, true, "0.25B", "0,25B"},
        {1000000, false, true, "1000000", "1000000"},
        {-5000, true, true, "-5000", "-5000"},
        {-20000000, true, true, "-20000000", "-20000000"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ToNumberFormat(c.value, c.convert, c.thousand), c.invariant);
    }
    // The same rows run again, so only the separator may differ.
    UseCommaCulture();
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ToNumberFormat(c.value, c.convert, c.thousand), c.comma);
    }
}

TEST_F(ExtensionsNumbersTest, FloatsRoundAsTheirDecimalText) {
    // As a binary double 1.005 lies just below 1.005 and would round down; as a decimal it is exact.
    EXPECT_EQ(ToNumberFormat(1.005, false, false), "1.01");
    EXPECT_EQ(ToNumberFormat(1.225f, false, false), "1.23");
    EXPECT_EQ(ToNumberFormat(1225.0f, true, true), "1.23K");
    EXPECT_EQ(ToNumberFormat(-1.005, false, false), "-1.01");
    EXPECT_EQ(ToNumberFormat(Decimal(1239), true, true), "1.24K");
    // NaN and 1e300 have no decimal value, so they throw instead of giving some text.
    EXPECT_THROW(ToNumberFormat(std::nan(""), true, true), std::overflow_error);
    EXPECT_THROW(ToNumberFormat(1e300, true, true), std::overflow_error);
}

TEST_F(ExtensionsNumbersTest, TextIsParsedInTheCurrentCulture) {
    EXPECT_EQ(ToNumberFormat("1225", true, true), "1.23K");
    // The comma only groups digits here: 1225.5 / 1000 = 1.2255, which rounds to 1.23.
    EXPECT_EQ(ToNumberFormat("1,225.5", true, true), "1.23K");
    // Null counts as zero, whereas empty text is no number and throws.
    EXPECT_EQ(ToNumberFormat(std::nullopt, true, true), "0");
    EXPECT_THROW(ToNumberFormat("12a", true, true), std::invalid_argument);
    EXPECT_THROW(ToNumberFormat("", true, true), std::invalid_argument);
    UseCommaCulture();
    EXPECT_EQ(ToNumberFormat("1.225,5", true, true), "1,23K");
    EXPECT_EQ(ToNumberFormat("0,125", false, false), "0,13");
}

}  // namespace
}  // namespace Orvel::Library::Extensions
