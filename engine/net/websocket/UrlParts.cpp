#include "engine/net/websocket/UrlParts.h"

#include <cctype>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace engine {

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

    if (view.host_type() == boost::urls::host_type::ipv6) {
        parts.host = view.host_ipv6_address().to_string();
    } else {
        parts.host = view.host();
    }
    if (parts.host.empty()) return Failure("No host in address.");
    parts.port = view.has_port() && !view.port().empty() ? std::string(view.port()) : defaultPort;

    parts.target = view.encoded_path();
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
