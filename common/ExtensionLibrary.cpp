#include "common/ExtensionLibrary.h"

#include <boost/regex.hpp>
#include <stdexcept>

#include "common/Extensions.h"
#include "common/Utf16.h"

namespace ExtensionLibrary {

namespace {

std::string_view CustomColorCode(CustomColors colors) {
    switch (colors) {
        case CustomColors::RED:
            return "#C80000";
        case CustomColors::GREEN:
            return "#009900";
        case CustomColors::BLUE:
            return "#0dbec1";
        case CustomColors::YELLOW:
            return "#0067C0";
        case CustomColors::HINT_YELLOW:
            return "#FFED00";
        default:
            return "#FFFFFF";
    }
}

const boost::regex& EmailPattern() {
    // The address pattern of the original, with its end anchor spelled out: the end, or one
    // line feed before the end. Boost's own \Z would also accept several line breaks, or a
    // carriage return.
    static const boost::regex s_pattern(
        R"(\A(?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@)"
        R"((?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)(?=\n?\z))",
        boost::regex::perl | boost::regex::icase);
    return s_pattern;
}

std::string Cut(std::string_view text, int length, std::string_view ellipsis) {
    if (length < 0) throw std::out_of_range("length is negative");
    return Orvel::Library::Utf16::Prefix(text, static_cast<size_t>(length)) + std::string(ellipsis);
}

}  // namespace

std::string ToCustomFormatString(std::optional<std::string_view> value, CustomColors colors,
                                 CustomTextSize textSize) {
    std::string out = "<color=";
    out += CustomColorCode(colors);
    out += "><size=" + std::to_string(static_cast<int32_t>(textSize)) + "px>";
    if (value) out += *value;
    out += "</size></color>";
    return out;
}

bool IsNullOrEmpty(std::optional<std::string_view> value) {
    return Orvel::Library::Extensions::IsNullOrEmpty(value);
}

std::string GetEuroSymbol() {
    return "\u20AC";
}

std::string GetDollorSymbol() {
    return "$";
}

std::string GetRupeeSymbol() {
    return "\u20B9";
}

bool IsEmailValid(std::optional<std::string_view> Email) {
    if (!Email) return false;
    try {
        return boost::regex_search(Email->begin(), Email->end(), EmailPattern());
    } catch (const std::runtime_error&) {
        // The matcher gives up on pathological input instead of running for ever.
        return false;
    }
}

bool ValidatePassword(std::optional<std::string_view>) {
    return true;
}

std::string Shorten(std::string_view content, int length) {
    return Cut(content, length, "...");
}

std::string ToShorten(std::string_view msg, int length) {
    return Cut(msg, length, "..");
}

}  // namespace ExtensionLibrary
