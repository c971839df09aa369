#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Absolute URIs in their normalized form, so that two spellings of one address compare equal:
// scheme and host in lower case, the default port dropped, an empty path of an address with a
// host written as "/", dot segments resolved, and characters that may not stand in a URI
// (spaces, non-ASCII bytes, a stray '%') percent-encoded. The path, query and fragment keep
// their letter case.
class Uri {
public:
    // nullopt for a relative reference, a malformed text, or an http(s) address without a host.
    static std::optional<std::string> TryCreateAbsolute(std::string_view text);
};

}  // namespace engine
