#pragma once
#include <cstddef>
#include <optional>

namespace service::signalr {

// Times in seconds, as the negotiate reply states them. The classic server's own bounds
// (a disconnect time-out of at least 6 s, keep-alive at most a third of it) are not
// enforced, so that tests can run on short ones.
struct HubServerSettings {
    // How often an idle transport hears "{}"; nothing switches keep-alive off.
    std::optional<double> KeepAlive = 10.0;
    // How long a connection without a live transport is kept before it is dropped.
    double DisconnectTimeout = 30.0;
    // How long a long poll is held before it is answered empty.
    double ConnectionTimeout = 110.0;
    double TransportConnectTimeout = 5.0;
    double LongPollDelay = 0.0;
    bool TryWebSockets = true;
    // Messages kept per connection for replay after a reconnect.
    std::size_t MessageBufferSize = 1000;
};

}  // namespace service::signalr
