#pragma once
#include <string>
#include <string_view>

#include "service/signalr/HubServerSettings.h"

namespace service::signalr {

class Connection;
class Transport;

// What transports need of the server that runs them.
class TransportHost {
public:
    virtual ~TransportHost() = default;

    virtual const HubServerSettings& Settings() const = 0;
    // Makes the transport the connection's live one, closing any older one.
    virtual void Attach(Connection& connection, Transport& transport) = 0;
    // The transport is gone; the disconnect time-out starts if it was the live one.
    virtual void Detach(Connection& connection, Transport& transport) = 0;
    // The hubs' reconnect step, once a reconnecting transport is up.
    virtual void Reconnected(Connection& connection) = 0;
    // Runs one hub invocation (JSON text) and gives the result's JSON text; empty when the
    // text is no invocation at all.
    virtual std::string Invoke(Connection& connection, std::string_view invocation) = 0;
    virtual std::string GroupsToken(const Connection& connection) const = 0;
};

}  // namespace service::signalr
