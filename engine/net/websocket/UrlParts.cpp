#include "engine/net/websocket/UrlParts.h"

#include <algorithm>
#include <cctype>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace engine {

namespace {

// What a registered name may hold unescaped: unreserved characters and sub-delimiters.
bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

}  // namespace

Result<UrlParts> UrlParts::Parse(std::string_view url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) return Failure("Malformed address.");
    const boost::urls::url_view& view = *parsed;

    UrlParts parts;
    parts.scheme = view.scheme();
    for (char& c : parts.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string defaultPort;
    if (parts.scheme == "http" || parts.scheme == "ws") {
        defaultPort = "80";
    } else if (parts.scheme == "https" || parts.scheme == "wss") {
        defaultPort = "443";
        parts.secure = true;
    } else {
        return Failure("Unsupported scheme in address.");
    }

    switch (view.host_type()) {
        case boost::urls::host_type::ipv6:
            parts.host = view.host_ipv6_address().to_string();
            break;
        case boost::urls::host_type::ipv4:
        case boost::urls::host_type::name:
            parts.host = view.host();
            // The host goes to the resolver and into the Host header as it reads decoded, so
            // escapes may not make it what a host name cannot be (a line break, a space, UTF-8).
            if (!std::all_of(parts.host.begin(), parts.host.end(), IsHostCharacter))
                return Failure("Malformed host in address.");
            break;
        case boost::urls::host_type::none:
            return Failure("No host in address.");
        default:
            return Failure("Unsupported host in address.");
    }
    if (parts.host.empty()) return Failure("No host in address.");
    parts.port = view.has_port() && !view.port().empty() ? std::string(view.port()) : defaultPort;

    parts.target = view.encoded_path();
    // After a host the path is empty or absolute; Boost.URL 1.81 also takes "host:80.x" as port
    // 80 and the path ".x", which no request line could carry.
    if (!parts.target.empty() && parts.target.front() != '/') return Failure("Malformed address.");
    if (parts.target.empty()) parts.target.push_back('/');
    if (view.has_query()) parts.target.append("?").append(view.encoded_query());
    return parts;
}

std::string UrlParts::HostHeader() const {
    std::string name;
    if (host.find(':') != std::string::npos) {
        name.append("[").append(host).append("]");
    } else {
        name = host;
    }
    bool defaultPort = (secure && port == "443") || (!secure && port == "80");
    if (!defaultPort) name.append(":").append(port);
    return name;
}

}  // namespace engine
