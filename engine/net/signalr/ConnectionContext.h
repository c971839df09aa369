#pragma once
// Engine-private: what the hub connection and its transports share about one connection, and
// the request addresses built from it.
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/net/signalr/ConnectionStates.h"
#include "engine/net/signalr/HttpExchange.h"
#include "engine/net/signalr/NegotiationData.h"

namespace engine {

struct ConnectionContext {
    // Reads the caller's endpoint; fails with the reason when it is no http(s) address.
    Result<void> SetEndpoint(const std::string& uri);

    std::string NegotiateUrl() const;
    // An http(s) request to `action` ("connect", "start", "send", ...) over `transport`; with
    // `cursor`, the last message id and groups token go along.
    std::string Url(std::string_view action, TransportTypes transport, bool cursor) const;
    // The same with the ws(s) scheme.
    std::string WebSocketUrl(std::string_view action, bool cursor) const;

    // Forgets what belongs to one connection: token, cursor, negotiation.
    void ClearSession();

    bool secure = false;
    std::string authority;  // host[:port]
    std::string path;       // "/signalr": no trailing slash, no repeated slashes
    std::string userQuery;  // the endpoint's own query, sent with every request
    HttpExchange::Headers headers;
    std::string connectionData;  // the hub list, JSON

    NegotiationData negotiation;
    std::string token;
    std::string messageId;
    std::string groupsToken;
};

}  // namespace engine
