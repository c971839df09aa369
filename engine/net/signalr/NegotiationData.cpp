/*
 * Reads the JSON reply to the negotiate request into a NegotiationData, or fails with a reason.
 * Parse turns away, in this order, a non-object, an ASP.NET Core reply, an error named by the
 * server, a missing token and an unsupported protocol version. The fields read after those checks
 * cannot fail the reply: an unusable value leaves the struct's default in place.
 */
#include "engine/net/signalr/NegotiationData.h"

#include <charconv>
#include <cmath>
#include <utility>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

namespace engine {

namespace {

// Seconds as the server wrote them (integer or not); nullopt for anything else or a negative.
std::optional<double> Seconds(const boost::json::value* value) {
    if (!value || !value->is_number()) return std::nullopt;
    boost::system::error_code ec;
    double seconds = value->to_number<double>(ec);
    // Zero passes: -1 gives nullopt but 0 gives 0, so a caller for which zero is special has to
    // test for it.
    if (ec || !std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

// A missing key and a value of another type both read as empty text, so callers need to test for
// empty alone.
std::string Text(const boost::json::object& reply, std::string_view key) {
    const auto* value = reply.if_contains(key);
    return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

}  // namespace

bool NegotiationData::IsSupportedProtocol(std::string_view version) {
    auto dot = version.find('.');
    if (dot == std::string_view::npos) return false;
    int major = -1, minor = -1;
    auto majorText = version.substr(0, dot), minorText = version.substr(dot + 1);
    auto [majorEnd, majorError] =
        std::from_chars(majorText.data(), majorText.data() + majorText.size(), major);
    auto [minorEnd, minorError] =
        std::from_chars(minorText.data(), minorText.data() + minorText.size(), minor);
    // Both numbers must use up their whole text: "1.5" gives 1 and 5, while "1.5.0" leaves ".0"
    // behind and "2." has no minor number, so both are refused.
    if (majorError != std::errc() || minorError != std::errc() || majorText.empty() || minorText.empty() ||
        majorEnd != majorText.data() + majorText.size() || minorEnd != minorText.data() + minorText.size()) {
        return false;
    }
    const std::pair given = {major, minor};
    // Pairs compare the major number first: 1.10 and 2.0 lie inside the range, 1.3 and 2.2
    // outside.
    return given >= std::pair{1, 4} && given <= std::pair{2, 1};
}

Result<NegotiationData> NegotiationData::Parse(std::string_view json) {
    boost::system::error_code ec;
    boost::json::value parsed = boost::json::parse(json, ec);
    if (ec || !parsed.is_object()) return Failure("The negotiate reply is not a JSON object.");
    const boost::json::object& reply = parsed.get_object();

    // Tested before the token, because keys are case-sensitive and a Core reply would otherwise
    // fail below with the less helpful message about a missing token.
    if (reply.contains("availableTransports") || reply.contains("negotiateVersion")) {
        return Failure(
            "Detected a connection attempt to an ASP.NET Core SignalR Server. This client only supports "
            "connecting to an ASP.NET SignalR Server.");
    }
    if (std::string failure = Text(reply, "Error"); !failure.empty()) return Failure(failure);

    NegotiationData data;
    data.Url = Text(reply, "Url");
    data.ConnectionToken = Text(reply, "ConnectionToken");
    data.ConnectionId = Text(reply, "ConnectionId");
    data.ProtocolVersion = Text(reply, "ProtocolVersion");
    if (data.ConnectionToken.empty()) return Failure("The negotiate reply has no connection token.");
    if (!IsSupportedProtocol(data.ProtocolVersion)) {
        return Failure(
            std::string("You are using a version of the client that isn't compatible with the server. "
                        "Client version ") +
            kClientProtocol + ", server version " + data.ProtocolVersion + ".");
    }

    // A zero keep-alive would mean "silent at once"; like null, it means none is sent.
    if (auto keepAlive = Seconds(reply.if_contains("KeepAliveTimeout")); keepAlive && *keepAlive > 0) {
        data.KeepAliveTimeout = keepAlive;
    }
    // A missing, null, negative or non-numeric value keeps the default already in data, so an
    // absent DisconnectTimeout stays at 30; a zero is taken as given.
    data.DisconnectTimeout = Seconds(reply.if_contains("DisconnectTimeout")).value_or(data.DisconnectTimeout);
    data.ConnectionTimeout = Seconds(reply.if_contains("ConnectionTimeout")).value_or(data.ConnectionTimeout);
    data.TransportConnectTimeout =
        Seconds(reply.if_contains("TransportConnectTimeout")).value_or(data.TransportConnectTimeout);
    data.LongPollDelay = Seconds(reply.if_contains("LongPollDelay")).value_or(data.LongPollDelay);
    const auto* tryWebSockets = reply.if_contains("TryWebSockets");
    data.TryWebSockets = tryWebSockets && tryWebSockets->is_bool() && tryWebSockets->get_bool();
    return data;
}

}  // namespace engine
