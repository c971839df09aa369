/*
 * Turns numbers into short display text. Each ToNumberFormat overload only makes a Decimal of its
 * argument and passes it to ToCharDigit, which picks the scale and the suffix and leaves rounding
 * and formatting to TwoDecimals. No state is kept between calls, but the text depends on the
 * culture that is current at the time of the call.
 */
#include "common/ExtensionsNumbers.h"

#include <array>

#include "engine/time/CultureInfo.h"

namespace Orvel::Library::Extensions {

namespace {

// "{0:0.##}" in the current culture.
std::string TwoDecimals(const Decimal& value) {
    return value.ToString(2, engine::CultureInfo::CurrentCulture());
}

}  // namespace

std::string ToWord(int32_t value) {
    static constexpr std::array<std::string_view, 10> Words = {"One", "Two",   "Three", "Four", "Five",
                                                               "Six", "Seven", "Eight", "Nine", "Ten"};
    // The range test keeps the index inside the table: 1 reads slot 0 and 10 reads slot 9.
    if (value >= 1 && value <= 10) return std::string(Words[static_cast<size_t>(value - 1)]);
    return std::to_string(value);
}

// The thresholds are tested from the largest down and the first match wins, so their order
// matters. 2,500,000 gives 2.5M; 1,500 gives 1.5K with IsCharEnableOnThousand and 1500 without it.
// Negative numbers pass none of the tests and reach the last line.
std::string ToCharDigit(const Decimal& number, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    if (!IsConvertToChar) return TwoDecimals(number);
    // From ten million on, values are shown as fractions of a billion (12,345,678 is 0.01B):
    // that is the threshold the app has always used.
    if (number >= Decimal(10'000'000)) return TwoDecimals(number.DivideByPowerOfTen(9)) + "B";
    if (number >= Decimal(1'000'000)) return TwoDecimals(number.DivideByPowerOfTen(6)) + "M";
    if (number >= Decimal(1'000) && IsCharEnableOnThousand)
        return TwoDecimals(number.DivideByPowerOfTen(3)) + "K";
    return TwoDecimals(number);
}

std::string ToNumberFormat(std::optional<std::string_view> value, bool IsConvertToChar,
                           bool IsCharEnableOnThousand) {
    // Only a null text stands for 0; an empty one still goes to the parser.
    Decimal number = value ? Decimal::Parse(*value, engine::CultureInfo::CurrentCulture()) : Decimal();
    return ToCharDigit(number, IsConvertToChar, IsCharEnableOnThousand);
}

std::string ToNumberFormat(int64_t value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    return ToCharDigit(Decimal(value), IsConvertToChar, IsCharEnableOnThousand);
}

std::string ToNumberFormat(float value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    return ToCharDigit(Decimal::FromFloat(value), IsConvertToChar, IsCharEnableOnThousand);
}

std::string ToNumberFormat(const Decimal& value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    return ToCharDigit(value, IsConvertToChar, IsCharEnableOnThousand);
}

std::string ToNumberFormat(double value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    return ToCharDigit(Decimal::FromDouble(value), IsConvertToChar, IsCharEnableOnThousand);
}

}  // namespace Orvel::Library::Extensions
