/*
 * Keeps a number as coefficient / 10^scale plus a sign and computes with unsigned 128-bit
 * integers. Floats are first printed as decimal text, and FromShortest turns those digits into a
 * coefficient and an exponent for FromScaled; Parse builds the same fields straight from text.
 * RoundDivide cuts surplus digits and Format prints the result. Comparison relies on two rules:
 * zero carries no minus sign, and 10^scale fits the working type.
 */
#include "common/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/time/CultureInfo.h"

namespace Orvel::Library {

namespace {

__extension__ using U128 = unsigned __int128;

// 2^96 - 1, the largest coefficient the platform's decimal type holds.
constexpr U128 MaxCoefficient = (U128(1) << 96) - 1;
// Divisions only move the scale; 10^37 still fits the 128-bit working type.
constexpr int MaxScale = 37;

U128 Pow10(int n) {
    U128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// value / divisor, the remainder rounded half away from zero (magnitudes only).
U128 RoundDivide(U128 value, int powerOfTen) {
    if (powerOfTen <= 0) return value;
    // A 128-bit value is below 3.41 × 10^38, less than half of 10^39, so from that power on the
    // quotient rounds to 0. Pow10 could not hold such a divisor anyway.
    if (powerOfTen > 38) return 0;
    U128 divisor = Pow10(powerOfTen);
    U128 q = value / divisor;
    U128 r = value % divisor;
    // The remainder is at least half when it is no smaller than what is missing to the next
    // multiple: 1225 by one power gives q 122 and r 5, and 5 >= 10 - 5 makes it 123.
    return r >= divisor - r ? q + 1 : q;
}

std::string Digits(U128 value) {
    std::string s;
    do {
        s.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    std::reverse(s.begin(), s.end());
    return s;
}

std::string Format(U128 coefficient, int scale, bool negative, std::string_view separator) {
    std::string digits = Digits(coefficient);
    size_t fraction = static_cast<size_t>(scale);
    // Zeros in front leave at least one digit before the separator: coefficient 5 at scale 2
    // becomes "005" and prints as 0.05.
    if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
    std::string out;
    if (negative) out.push_back('-');
    out.append(digits, 0, digits.size() - fraction);
    if (fraction > 0) {
        out.append(separator);
        out.append(digits, digits.size() - fraction);
    }
    return out;
}

bool IsParseWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An empty separator counts as no match; with an empty group separator Parse would otherwise
// advance by zero characters and loop for ever.
bool StartsWith(std::string_view text, size_t at, const std::string& what) {
    return !what.empty() && text.substr(at, what.size()) == what;
}

}  // namespace

// Adding 1 before negating keeps the smallest int64 in range: -(value + 1) is then 2^63 - 1, and
// the missing 1 is added back in 128 bits.
Decimal::Decimal(int64_t value)
    : m_coefficient(value < 0 ? U128(static_cast<uint64_t>(-(value + 1))) + 1 : U128(value)),
      m_negative(value < 0) {}

// Dropping the sign of zero lets operator<=> decide on signs first without telling 0 and -0 apart.
Decimal::Decimal(Coefficient coefficient, int scale, bool negative)
    : m_coefficient(coefficient), m_scale(scale), m_negative(negative && coefficient != 0) {}

Decimal Decimal::FromScaled(Coefficient coefficient, int exponent, bool negative) {
    int scale = 0;
    if (exponent >= 0) {
        for (int i = 0; i < exponent && coefficient != 0; ++i) {
            if (coefficient > MaxCoefficient / 10)
                throw std::overflow_error("Value was either too large or too small for a Decimal.");
            coefficient *= 10;
        }
    } else {
        scale = -exponent;
        if (scale > MaxInputScale) {
            coefficient = RoundDivide(coefficient, scale - MaxInputScale);
            scale = coefficient == 0 ? 0 : MaxInputScale;
        }
    }
    if (coefficient > MaxCoefficient)
        throw std::overflow_error("Value was either too large or too small for a Decimal.");
    return Decimal(coefficient, scale, negative);
}

Decimal Decimal::FromShortest(double value, int significantDigits) {
    if (!std::isfinite(value))
        throw std::overflow_error("Value was either too large or too small for a Decimal.");
    // The scientific form with a fixed precision is the correctly rounded decimal text of
    // the value; from here on only decimal digits are handled.
    char buffer[64];
    // The precision counts digits after the point, hence one less than the significant digits. For
    // 1.225 at 15 digits the text is 1.22500000000000e+00, the coefficient 122500000000000 and the
    // exponent 0 - 14; stripping eleven zeros leaves 1225 and -3.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                   significantDigits - 1);
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    bool negative = !text.empty() && text.front() == '-';
    U128 coefficient = 0;
    size_t i = negative ? 1 : 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.') coefficient = coefficient * 10 + static_cast<unsigned>(text[i] - '0');
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(i + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    exponent -= significantDigits - 1;
    // The test for zero is needed because 0 % 10 is 0 as well and the loop would not end.
    while (coefficient != 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        ++exponent;
    }
    return FromScaled(coefficient, exponent, negative);
}

Decimal Decimal::FromFloat(float value) {
    return FromShortest(value, 7);
}

Decimal Decimal::FromDouble(double value) {
    return FromShortest(value, 15);
}

Decimal Decimal::Parse(std::string_view text, const engine::CultureInfo& culture) {
    auto formatError = [] { return std::invalid_argument("Input string was not in a correct format."); };
    size_t i = 0;
    while (i < text.size() && IsParseWhite(text[i])) ++i;
    bool negative = false;
    bool signSeen = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        signSeen = true;
        ++i;
    }

    U128 coefficient = 0;
    int scale = 0;
    bool anyDigit = false;
    bool inFraction = false;
    bool dropping = false;  // fraction digits beyond what the type holds are rounded away
    while (i < text.size()) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            unsigned digit = static_cast<unsigned>(c - '0');
            anyDigit = true;
            ++i;
            if (!inFraction) {
                // With the coefficient at most 96 bits long, ten times it plus a digit still fits
                // 128, so the check can follow the step.
                coefficient = coefficient * 10 + digit;
                if (coefficient > MaxCoefficient)
                    throw std::overflow_error("Value was either too large or too small for a Decimal.");
            } else if (dropping) {
                continue;
            } else if (scale < MaxInputScale && coefficient <= (MaxCoefficient - digit) / 10) {
                coefficient = coefficient * 10 + digit;
                ++scale;
            } else {
                dropping = true;
                if (digit >= 5) {
                    ++coefficient;
                    if (coefficient > MaxCoefficient) {
                        coefficient = RoundDivide(coefficient, 1);
                        --scale;
                    }
                }
            }
        } else if (!inFraction && StartsWith(text, i, culture.NumberDecimalSeparator)) {
            inFraction = true;
            i += culture.NumberDecimalSeparator.size();
        } else if (!inFraction && anyDigit && StartsWith(text, i, culture.NumberGroupSeparator)) {
            // Group sizes are not checked, so with a comma as group separator 1,2,3 reads as 123.
            i += culture.NumberGroupSeparator.size();
        } else {
            break;
        }
    }
    // A trailing sign has to follow the number directly and counts only without a leading one; "5
    // -" and "-5-" are format errors.
    if (!signSeen && i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    while (i < text.size() && IsParseWhite(text[i])) ++i;
    if (!anyDigit || i != text.size()) throw formatError();
    return Decimal(coefficient, scale, negative);
}

Decimal Decimal::DivideByPowerOfTen(int power) const {
    int scale = m_scale + power;
    U128 coefficient = m_coefficient;
    if (scale > MaxScale) {
        // Beyond 37 fraction digits the coefficient is rounded, so that operator<=> can form
        // 10^scale in 128 bits.
        coefficient = RoundDivide(coefficient, scale - MaxScale);
        scale = MaxScale;
    }
    return Decimal(coefficient, scale, m_negative);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    if (m_negative != other.m_negative)
        return m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    // Compare integer parts, then fraction parts brought to a common scale: no product of a
    // coefficient with a power of ten can overflow that way.
    U128 unitA = Pow10(m_scale), unitB = Pow10(other.m_scale);
    U128 intA = m_coefficient / unitA, intB = other.m_coefficient / unitB;
    int common = std::max(m_scale, other.m_scale);
    // Each fraction is below its own unit, so scaled up it stays below 10^common. For 1.5 and 1.25
    // the integer parts tie and the fractions become 50 and 25.
    U128 fracA = m_coefficient % unitA * Pow10(common - m_scale);
    U128 fracB = other.m_coefficient % unitB * Pow10(common - other.m_scale);
    std::strong_ordering magnitude =
        intA != intB     ? (intA < intB ? std::strong_ordering::less : std::strong_ordering::greater)
        : fracA != fracB ? (fracA < fracB ? std::strong_ordering::less : std::strong_ordering::greater)
                         : std::strong_ordering::equal;
    if (!m_negative) return magnitude;
    // Among negatives the larger magnitude is the smaller number; comparing 0 with the result
    // reverses it.
    return 0 <=> magnitude;
}

std::string Decimal::ToString(int maxFractionDigits, const engine::CultureInfo& culture) const {
    U128 coefficient = m_coefficient;
    int scale = m_scale;
    if (scale > maxFractionDigits) {
        coefficient = RoundDivide(coefficient, scale - maxFractionDigits);
        scale = maxFractionDigits;
    }
    // Trimming comes after the rounding, which can create new zeros: 1.999 at two digits becomes
    // 200 at scale 2, then 2. Stopping at scale 0 keeps the zeros of 100.
    while (scale > 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        --scale;
    }
    // A value that rounds to zero is shown as a plain 0, without a sign.
    if (coefficient == 0) return "0";
    return Format(coefficient, scale, m_negative, culture.NumberDecimalSeparator);
}

std::string Decimal::ToString() const {
    return Format(m_coefficient, m_scale, m_negative, ".");
}

}  // namespace Orvel::Library
