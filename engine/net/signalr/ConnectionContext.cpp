/*
 * Splits a hub endpoint into its parts and builds the request addresses of one connection from
 * them. SetEndpoint has to succeed first, since the builders join scheme, authority and path
 * without checking them. Negotiation needs only the hub list, while the later requests also carry
 * the token and, on demand, the cursor.
 */
#include "engine/net/signalr/ConnectionContext.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include "engine/net/websocket/UrlParts.h"

namespace engine {

namespace {

std::string Encode(std::string_view text) {
    return boost::urls::encode(text, boost::urls::unreserved_chars);
}

void AddParameter(std::string& url, std::string_view name, std::string_view value) {
    // The value is encoded, so a token "a+b=" travels as "a%2Bb%3D"; the name goes in as it is.
    url.append(url.find('?') == std::string::npos ? "?" : "&").append(name).append("=").append(Encode(value));
}

}  // namespace

Result<void> ConnectionContext::SetEndpoint(const std::string& uri) {
    auto parts = UrlParts::Parse(uri);
    if (!parts) return Failure(parts.Error());
    // Both failures return before a member is written, so an earlier endpoint stays intact.
    if (parts->scheme != "http" && parts->scheme != "https")
        return Failure("The hub address must be http or https.");
    secure = parts->secure;
    authority = parts->HostHeader();
    std::string target = parts->target;
    auto query = target.find('?');
    userQuery = query == std::string::npos ? std::string() : target.substr(query + 1);
    // Callers build the address as host + "//signalr"; servers route on "/signalr", so repeated
    // slashes are sent as one rather than left to each server's tolerance of an empty segment.
    path.clear();
    // "//signalr/?a=1" leaves "/signalr", and a bare "/" leaves an empty path, so the builders'
    // own "/" never doubles.
    for (char c : target.substr(0, query)) {
        if (c == '/' && !path.empty() && path.back() == '/') continue;
        path.push_back(c);
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    return {};
}

std::string ConnectionContext::NegotiateUrl() const {
    std::string url = (secure ? "https://" : "http://") + authority + path + "/negotiate";
    AddParameter(url, "clientProtocol", NegotiationData::kClientProtocol);
    AddParameter(url, "connectionData", connectionData);
    // Appended unencoded, because encoding would turn its "=" and "&" into data; "&" fits since
    // parameters already precede it.
    if (!userQuery.empty()) url.append("&").append(userQuery);
    return url;
}

std::string ConnectionContext::Url(std::string_view action, TransportTypes transport, bool cursor) const {
    std::string url = (secure ? "https://" : "http://") + authority + path + "/" + std::string(action);
    AddParameter(url, "clientProtocol", NegotiationData::kClientProtocol);
    AddParameter(url, "transport", ToString(transport));
    AddParameter(url, "connectionData", connectionData);
    AddParameter(url, "connectionToken", token);
    if (!userQuery.empty()) url.append("&").append(userQuery);
    if (cursor && !messageId.empty()) AddParameter(url, "messageId", messageId);
    if (cursor && !groupsToken.empty()) AddParameter(url, "groupsToken", groupsToken);
    return url;
}

std::string ConnectionContext::WebSocketUrl(std::string_view action, bool cursor) const {
    std::string url = Url(action, TransportTypes::WebSockets, cursor);
    return (secure ? "wss" : "ws") + url.substr(url.find(':'));
}

// Endpoint, headers and hub list stay, so NegotiateUrl still works afterwards.
void ConnectionContext::ClearSession() {
    negotiation = {};
    token.clear();
    messageId.clear();
    groupsToken.clear();
}

}  // namespace engine
