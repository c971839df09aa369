#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Colors.h"
#include "engine/image/Color.h"
#include "net/wire/Record.h"

// The shared helper library: rich-text wrappers, colour arithmetic and small text helpers.
// All are stateless. Texts that may be null are taken as std::optional<std::string_view>,
// which std::string, literals and the records' std::optional<std::string> fields all convert to.
namespace Orvel::Library::Extensions {

// The code a colour tag carries for `color`: the member name for the renderer's named
// colours, the fixed code for the others, the decimal value for an undeclared one.
std::string ColorCode(Colors color);

// Rich-text wrappers. The message goes in unescaped; a null message counts as empty.
std::string Colored(std::optional<std::string_view> message, Colors color);
std::string Colored(std::optional<std::string_view> message, std::string_view colorCode);
std::string Sized(std::optional<std::string_view> message, int size);
std::string Bold(std::optional<std::string_view> message);
std::string Italics(std::optional<std::string_view> message);

// "#RRGGBB" of the channels times 255, truncated toward zero; alpha is left out.
std::string ToHex(engine::Color color);
// The channel helpers never clamp: a lighter white is brighter than 1.
engine::Color ToLighter(engine::Color color);
engine::Color ToDarker(engine::Color color);
engine::Color BrightnessOffset(engine::Color color, float offset);

// Every UTF-16 unit equal to `removeChar` becomes a space, so the length is kept.
// A null value fails with std::invalid_argument, as there is nothing to change.
std::string ToRemoveChar(std::optional<std::string_view> value, char16_t removeChar);
// Ordinal replacement of every occurrence. A null value or a null or empty `replaceValue`
// fails with std::invalid_argument; a null `replaceTo` removes the occurrences.
std::string ToReplace(std::optional<std::string_view> value, std::optional<std::string_view> replaceValue,
                      std::optional<std::string_view> replaceTo);

// Enumeration helpers, for every enumeration declared with WIRE_ENUM.
template <class E>
concept DeclaredEnum = std::is_enum_v<E> && requires {
    WireEnumMembers(static_cast<const E*>(nullptr));
};

namespace detail {
struct EnumEntry {
    std::string_view name;
    int64_t value;
};
template <DeclaredEnum E>
std::vector<EnumEntry> EnumEntries() {
    std::vector<EnumEntry> entries;
    for (const auto& m : WireEnumMembers(static_cast<const E*>(nullptr)))
        entries.push_back({m.name, static_cast<int64_t>(m.value)});
    return entries;
}
// The value a text names (member name in any case, or a decimal number); std::invalid_argument
// when it names none or is null.
int64_t ParseEnumText(std::optional<std::string_view> value, const std::vector<EnumEntry>& entries,
                      std::string_view enumName);
}  // namespace detail

// Position of `value` among all declared values in ascending order; -1 when undeclared.
template <DeclaredEnum E>
int IndexOf(E value) {
    std::vector<int64_t> values;
    for (const auto& entry : detail::EnumEntries<E>()) values.push_back(entry.value);
    std::sort(values.begin(), values.end());
    auto it = std::find(values.begin(), values.end(), static_cast<int64_t>(value));
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

// The member named by `value` without regard to case, or the value of a decimal number text.
// Null or a text naming no member fails with std::invalid_argument.
template <DeclaredEnum E>
E ToEnum(std::optional<std::string_view> value) {
    return static_cast<E>(
        detail::ParseEnumText(value, detail::EnumEntries<E>(), WireName(static_cast<const E*>(nullptr))));
}

// The member declared with this value; std::invalid_argument when none is.
template <DeclaredEnum E>
E ToEnum(int32_t value) {
    for (const auto& entry : detail::EnumEntries<E>())
        if (entry.value == value) return static_cast<E>(value);
    throw std::invalid_argument(std::to_string(value) + " is not a member of " +
                                std::string(WireName(static_cast<const E*>(nullptr))));
}

// True for null, empty or white-space-only text.
bool IsNullOrEmpty(std::optional<std::string_view> value);

// The trimmed text, cut to `length` UTF-16 units plus "..." unless it is shorter than that;
// null for null or empty input. A negative length fails with std::out_of_range.
std::optional<std::string> ToShortner(std::optional<std::string_view> value, int length);

// Appends the elements of MinPositionPlayer, in order, to MaxPositionPlayer and returns that
// same list; appending a list to itself doubles it.
template <class T>
std::vector<T>& SyncPlayer(std::vector<T>& MaxPositionPlayer, const std::vector<T>& MinPositionPlayer) {
    if (&MaxPositionPlayer == &MinPositionPlayer) {
        std::vector<T> copy = MinPositionPlayer;
        MaxPositionPlayer.insert(MaxPositionPlayer.end(), copy.begin(), copy.end());
    } else {
        MaxPositionPlayer.insert(MaxPositionPlayer.end(), MinPositionPlayer.begin(), MinPositionPlayer.end());
    }
    return MaxPositionPlayer;
}

}  // namespace Orvel::Library::Extensions
