/*
 * Pins down a decimal number type mostly through its text: values enter from floats, doubles,
 * integers or parsed strings, and most checks read them back with ToString, so a lost or extra
 * digit shows. Cultures are handed in explicitly, so the tests share no state and may run in any
 * order. The exception type is part of the contract: invalid_argument for text that is no number,
 * overflow_error for a value beyond the range.
 */
#include "common/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/time/CultureInfo.h"

namespace Orvel::Library {
namespace {

engine::CultureInfo CommaCulture() {
    engine::CultureInfo culture = engine::CultureInfo::InvariantCulture();
    culture.Name = std::string("de-DE");
    culture.NumberDecimalSeparator = std::string(",");
    culture.NumberGroupSeparator = std::string(".");
    return culture;
}

// A float keeps seven significant digits and a double fifteen, so 0.1 + 0.2 enters as 0.3. What
// lies below the last decimal place, such as 1e-30, becomes zero without an error.
TEST(DecimalTest, FloatsEnterAtTheirSignificantDigits) {
    struct Case {
        double value;
        // Picks FromFloat or FromDouble. The float literals widen to double in the table and are
        // cast back without loss.
        bool isFloat;
        const char* exact;
    };
    const Case cases[] = {
        {0.1f, true, "0.1"},  // a float's binary error stays beyond its seventh digit
        {1.225f, true, "1.225"},
        {16777217.0f, true, "16777220"},
        {-2.5e-7f, true, "-0.00000025"},
        {0.1 + 0.2, false, "0.3"},
        {1.005, false, "1.005"},
        {123456789012345678.0, false, "123456789012346000"},
        {1e-30, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exact);
        Decimal d =
            c.isFloat ? Decimal::FromFloat(static_cast<float>(c.value)) : Decimal::FromDouble(c.value);
        EXPECT_EQ(d.ToString(), c.exact);
    }
}

TEST(DecimalTest, FloatsOutsideTheRangeOverflow) {
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), 1e29, -8e28}) {
        EXPECT_THROW(Decimal::FromDouble(v), std::overflow_error) << v;
    }
    EXPECT_THROW(Decimal::FromFloat(3e38f), std::overflow_error);
    EXPECT_EQ(Decimal::FromDouble(7.9e28).ToString(), "79000000000000000000000000000");
}

// Outer spaces, group separators and a sign at either end are accepted. Trailing zeros survive, as
// -12.50 shows, and a half in the 29th decimal place rounds up to a one in the 28th.
TEST(DecimalTest, TextIsReadInTheGivenCulture) {
    const engine::CultureInfo& invariant = engine::CultureInfo::InvariantCulture();
    const engine::CultureInfo comma = CommaCulture();
    struct Case {
        const char* text;
        const engine::CultureInfo* culture;
        const char* exact;
    };
    const Case cases[] = {
        {"1225", &invariant, "1225"},
        {"  -12.50 ", &invariant, "-12.50"},
        {"1,234,567.5", &invariant, "1234567.5"},
        {"+.5", &invariant, "0.5"},
        {"5-", &invariant, "-5"},
        {"1.234,5", &comma, "1234.5"},
        {"0,125", &comma, "0.125"},
        {"0.00000000000000000000000000005", &invariant, "0.0000000000000000000000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decimal::Parse(c.text, *c.culture).ToString(), c.exact);
    }
}

TEST(DecimalTest, TextThatIsNoNumberIsRejected) {
    const engine::CultureInfo& invariant = engine::CultureInfo::InvariantCulture();
    for (const char* text : {"", " ", "abc", "1e5", "1.2.3", ",5", "--1", "1 2", "0x10"}) {
        EXPECT_THROW(Decimal::Parse(text, invariant), std::invalid_argument) << text;
    }
    // A dot groups digits where the comma is the decimal separator.
    EXPECT_EQ(Decimal::Parse("1.5", CommaCulture()).ToString(), "15");
    // This is 2^96, one more than 96 bits can hold. The text is well formed, so it overflows
    // instead of counting as invalid.
    EXPECT_THROW(Decimal::Parse("79228162514264337593543950336", invariant), std::overflow_error);
}

// Two decimals are the most, not a fixed width: 3.00 gives 3. A value that rounds to zero also
// loses its sign, so -0.004 gives 0, and 999.995 carries through to 1000.
TEST(DecimalTest, TwoDecimalTextRoundsHalfAwayFromZero) {
    const engine::CultureInfo& invariant = engine::CultureInfo::InvariantCulture();
    struct Case {
        const char* text;
        const char* twoDecimals;
    };
    const Case cases[] = {
        {"1.225", "1.23"}, {"-1.225", "-1.23"}, {"1.224999", "1.22"},   {"2.5", "2.5"},
        {"2.50", "2.5"},   {"3.00", "3"},       {"0.004", "0"},         {"-0.004", "0"},
        {"0.005", "0.01"}, {"999.995", "1000"}, {"1000000", "1000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decimal::Parse(c.text, invariant).ToString(2, invariant), c.twoDecimals) << c.text;
    }
    EXPECT_EQ(Decimal::Parse("1.5", invariant).ToString(2, CommaCulture()), "1,5");
}

TEST(DecimalTest, DivisionByPowersOfTenIsExact) {
    EXPECT_EQ(Decimal(1225).DivideByPowerOfTen(3).ToString(), "1.225");
    EXPECT_EQ(Decimal(-5).DivideByPowerOfTen(9).ToString(), "-0.000000005");
    Decimal tiny = Decimal::Parse("0.0000000000000000000000000001", engine::CultureInfo::InvariantCulture());
    // The result has 37 decimals, more than parsing keeps, and none may be cut.
    EXPECT_EQ(tiny.DivideByPowerOfTen(9).ToString(), "0.0000000000000000000000000000000000001");
}

TEST(DecimalTest, ComparisonLooksAtTheValueNotTheScale) {
    const engine::CultureInfo& invariant = engine::CultureInfo::InvariantCulture();
    EXPECT_EQ(Decimal::Parse("2.50", invariant), Decimal::Parse("2.5", invariant));
    EXPECT_EQ(Decimal::Parse("-0", invariant), Decimal(0));
    EXPECT_LT(Decimal::Parse("9999999.99", invariant), Decimal(10'000'000));
    EXPECT_GT(Decimal::Parse("10000000.01", invariant), Decimal(10'000'000));
    EXPECT_LT(Decimal(-3), Decimal(-2));
    EXPECT_LT(Decimal(-1), Decimal(0));
    // The smallest 64-bit integer has no positive counterpart, so negating it in 64 bits would
    // overflow.
    EXPECT_EQ(Decimal(INT64_MIN).ToString(), "-9223372036854775808");
}

}  // namespace
}  // namespace Orvel::Library
