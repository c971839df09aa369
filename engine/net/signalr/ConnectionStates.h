#pragma once

namespace engine {

// The hub connection's states, numbered as callers store and compare them.
enum class ConnectionStates {
    Initial = 0,
    Authenticating = 1,
    Negotiating = 2,
    Connecting = 3,
    Connected = 4,
    Reconnecting = 5,
    Closed = 6,
};

const char* ToString(ConnectionStates state);

// The ways the hub connection can reach its server, in the order it tries them.
enum class TransportTypes { WebSockets, ServerSentEvents, LongPolling };

// The protocol's own name of a transport ("webSockets", ...).
const char* ToString(TransportTypes transport);

}  // namespace engine
