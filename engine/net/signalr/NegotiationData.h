#pragma once
// Engine-private: the hub connection's reading of the negotiate reply.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

struct NegotiationData {
    std::string Url;
    std::string ConnectionToken;
    std::string ConnectionId;
    std::string ProtocolVersion;
    std::optional<double> KeepAliveTimeout;  // seconds; none: the server sends no keep-alives
    double DisconnectTimeout = 30;
    double ConnectionTimeout = 110;
    double TransportConnectTimeout = 5;
    double LongPollDelay = 0;
    bool TryWebSockets = false;

    // Asked for on every request; servers answer with the highest version they share.
    static constexpr const char* kClientProtocol = "1.5";
    // 1.4 (the first with the start request) to 2.1, written "Major.Minor".
    static bool IsSupportedProtocol(std::string_view version);

    // Accepts only a classic server's reply that this client can speak to; otherwise the reason.
    static Result<NegotiationData> Parse(std::string_view json);
};

}  // namespace engine
