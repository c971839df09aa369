/*
 * Maps connection states and transports to text with switches that have no default, so a value
 * outside the listed enumerators falls through to "?". The results are string literals, valid for
 * the whole run and not to be freed.
 */
#include "engine/net/signalr/ConnectionStates.h"

namespace engine {

const char* ToString(ConnectionStates state) {
    switch (state) {
        case ConnectionStates::Initial:
            return "Initial";
        case ConnectionStates::Authenticating:
            return "Authenticating";
        case ConnectionStates::Negotiating:
            return "Negotiating";
        case ConnectionStates::Connecting:
            return "Connecting";
        case ConnectionStates::Connected:
            return "Connected";
        case ConnectionStates::Reconnecting:
            return "Reconnecting";
        case ConnectionStates::Closed:
            return "Closed";
    }
    return "?";
}

// The lower-case first letter matters, unlike in the state names above.
const char* ToString(TransportTypes transport) {
    switch (transport) {
        case TransportTypes::WebSockets:
            return "webSockets";
        case TransportTypes::ServerSentEvents:
            return "serverSentEvents";
        case TransportTypes::LongPolling:
            return "longPolling";
    }
    return "?";
}

}  // namespace engine
