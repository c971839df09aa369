#pragma once
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

// The pieces of an http, https, ws or wss address that a socket needs.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // without brackets for IPv6
    std::string port;    // explicit or the scheme's default
    std::string target;  // path and query, at least "/"
    bool secure = false;

    // Fails for other schemes, a missing host or a malformed address. The reason never repeats
    // the address: it may carry a token.
    static Result<UrlParts> Parse(std::string_view url);

    // The Host header: the host, with the port when it is not the scheme's default.
    std::string HostHeader() const;
};

}  // namespace engine
