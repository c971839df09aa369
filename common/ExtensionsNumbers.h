#pragma once
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Decimal.h"

// Number words and compact number texts of the shared helper library. Every number is first
// made an exact Decimal, so the two-decimal rounding is decimal rounding, half away from zero,
// in the current culture (engine::CultureInfo::CurrentCulture()).
namespace Orvel::Library::Extensions {

// "One" to "Ten" for 1 to 10; any other value as its decimal text.
std::string ToWord(int32_t value);

// Compact text of `number`: plain, or in billions ("B", from ten million up), millions ("M")
// or, with IsCharEnableOnThousand, thousands ("K"); at most two fraction digits. Negative
// numbers never take a suffix.
std::string ToCharDigit(const Decimal& number, bool IsConvertToChar, bool IsCharEnableOnThousand);

// ToCharDigit of the value made a Decimal. Text is parsed in the current culture (null is 0)
// and fails with std::invalid_argument when it is not a number; values beyond the decimal
// range, NaN and infinities fail with std::overflow_error.
std::string ToNumberFormat(std::optional<std::string_view> value, bool IsConvertToChar,
                           bool IsCharEnableOnThousand);
std::string ToNumberFormat(int64_t value, bool IsConvertToChar, bool IsCharEnableOnThousand);
std::string ToNumberFormat(float value, bool IsConvertToChar, bool IsCharEnableOnThousand);
std::string ToNumberFormat(const Decimal& value, bool IsConvertToChar, bool IsCharEnableOnThousand);
std::string ToNumberFormat(double value, bool IsConvertToChar, bool IsCharEnableOnThousand);
// Every integer type goes through the 64-bit form, as integer literals would otherwise be
// ambiguous between the float and integer overloads.
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, int64_t>) std::string
    ToNumberFormat(T value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    return ToNumberFormat(static_cast<int64_t>(value), IsConvertToChar, IsCharEnableOnThousand);
}

}  // namespace Orvel::Library::Extensions
