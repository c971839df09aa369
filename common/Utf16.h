#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Texts are held as UTF-8, but their lengths and positions count UTF-16 units, as the rest of
// the system (and the service) counts them. These helpers measure and cut UTF-8 text in those
// units. Malformed bytes count as one unit each; a cut through a surrogate pair leaves its
// first half, which UTF-8 can only write as U+FFFD.
namespace Orvel::Library::Utf16 {

size_t Length(std::string_view text);
// The first `units` units; std::out_of_range when the text is shorter.
std::string Prefix(std::string_view text, size_t units);
// Every unit equal to `unit` becomes a space; the length in units stays the same.
std::string ReplaceUnitWithSpace(std::string_view text, char16_t unit);
// Without leading and trailing white space (the Unicode white-space characters).
std::string_view Trim(std::string_view text);
bool IsWhiteSpace(std::string_view text);

}  // namespace Orvel::Library::Utf16
