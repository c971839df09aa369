#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/time/Forward.h"

namespace Orvel::Library {

// An exact decimal number: a sign, an unsigned coefficient of at most 96 bits and a power-of-ten
// scale, the way display code expects amounts to behave. Binary floats enter only through
// their decimal text at a fixed number of significant digits, so 1225 / 1000 is exactly 1.225
// and rounds half away from zero to 1.23, which binary arithmetic cannot promise.
//
// Conversions fail like the platform's decimal type: std::overflow_error for values that do
// not fit (and for NaN or infinities), std::invalid_argument for text that is not a number.
class Decimal {
public:
    // Scales up to this many fraction digits come in from text and floats.
    static constexpr int MaxInputScale = 28;

    constexpr Decimal() = default;
    Decimal(int64_t value);

    // Rounded to 7 significant digits, as a 32-bit float carries no more.
    static Decimal FromFloat(float value);
    // Rounded to 15 significant digits.
    static Decimal FromDouble(double value);
    // Leading and trailing white space, a leading or trailing sign, the culture's group
    // separators in the integer part and its decimal separator; no exponent.
    static Decimal Parse(std::string_view text, const engine::CultureInfo& culture);

    bool IsNegative() const { return m_negative; }
    bool IsZero() const { return m_coefficient == 0; }

    // The value divided by 10^power, exactly (only the scale changes).
    Decimal DivideByPowerOfTen(int power) const;

    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

    // At most `maxFractionDigits` fraction digits, rounded half away from zero, trailing zeros
    // and a bare separator dropped, no group separators: the "0.##" family of patterns.
    std::string ToString(int maxFractionDigits, const engine::CultureInfo& culture) const;
    // Every digit the value holds, with "." as separator; for diagnostics and tests.
    std::string ToString() const;

private:
    __extension__ using Coefficient = unsigned __int128;

    Decimal(Coefficient coefficient, int scale, bool negative);
    // coefficient × 10^exponent, rounded to MaxInputScale fraction digits.
    static Decimal FromScaled(Coefficient coefficient, int exponent, bool negative);
    static Decimal FromShortest(double value, int significantDigits);

    Coefficient m_coefficient = 0;
    int m_scale = 0;
    bool m_negative = false;
};

}  // namespace Orvel::Library
