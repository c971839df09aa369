#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/wire/Record.h"

// The application's own helper set: log-line formatting, the standard empty-text test,
// currency symbols, input validation and text shortening. All are stateless.
namespace ExtensionLibrary {

enum class CustomColors : int32_t { WHITE = 0, RED = 1, GREEN = 2, BLUE = 3, YELLOW = 4, HINT_YELLOW = 5 };
WIRE_ENUM(CustomColors, WHITE, RED, GREEN, BLUE, YELLOW, HINT_YELLOW)

// The value is the size in pixels.
enum class CustomTextSize : int32_t {
    TEN = 10,
    TWENTY = 20,
    FOURTY = 40,
    SIXTY = 60,
    EIGHTY = 80,
    HUNDRED = 100,
    ONE_TWENTY = 120,
    ONE_FOURTY = 140,
    ONE_SIXTY = 160,
    ONE_EIGHTY = 180,
    TWO_HUNDRED = 200,
};
WIRE_ENUM(CustomTextSize, TEN, TWENTY, FOURTY, SIXTY, EIGHTY, HUNDRED, ONE_TWENTY, ONE_FOURTY, ONE_SIXTY,
          ONE_EIGHTY, TWO_HUNDRED)

// "<color=CODE><size=Npx>value</size></color>"; a value outside RED..HINT_YELLOW is white.
std::string ToCustomFormatString(std::optional<std::string_view> value, CustomColors colors,
                                 CustomTextSize textSize);

// True for null, empty or white-space-only text: the system's standard empty-text test.
bool IsNullOrEmpty(std::optional<std::string_view> value);

std::string GetEuroSymbol();
std::string GetDollorSymbol();
std::string GetRupeeSymbol();

// Whole-text match of the usual address pattern, letters in either case; one line feed may
// end the text. Null is not an address.
bool IsEmailValid(std::optional<std::string_view> Email);
// Every password is accepted.
bool ValidatePassword(std::optional<std::string_view> password);

// The first `length` UTF-16 units followed by "..." (Shorten) or ".." (ToShorten), without
// trimming. std::out_of_range when `length` is negative or longer than the text.
std::string Shorten(std::string_view content, int length);
std::string ToShorten(std::string_view msg, int length);

}  // namespace ExtensionLibrary
