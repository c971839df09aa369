#pragma once
// Engine-private: the transports of the hub connection.
#include <string>
#include <string_view>

#include "engine/net/signalr/ConnectionContext.h"

namespace engine {

class Transport;

// What a transport reports to its connection, always from the pump.
class TransportListener {
public:
    virtual ~TransportListener() = default;
    // A reconnect request was accepted (the socket or stream is open again).
    virtual void TransportOpened(Transport& transport) = 0;
    // One JSON text from the server: a persistent response, a keep-alive or a hub result.
    virtual void TransportMessage(Transport& transport, std::string_view text) = 0;
    // The transport cannot go on; it reports nothing more. `refusal` is the HTTP status with
    // which the server refused the transport's request, 0 when it refused none (a network
    // failure, a time-out, a stream or socket that ended).
    virtual void TransportLost(Transport& transport, const std::string& error, int refusal) = 0;
    // A hub call could not be delivered.
    virtual void TransportSendFailed(Transport& transport, const std::string& callId,
                                     const std::string& error) = 0;
};

class Transport {
public:
    Transport(TransportTypes type, const ConnectionContext& context, TransportListener& listener)
        : m_type(type), m_context(context), m_listener(listener) {}
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    virtual ~Transport() = default;

    TransportTypes Type() const { return m_type; }

    // Opens "connect", or "reconnect" with the cursor of the context.
    virtual void Connect(bool reconnect) = 0;
    // Sends one hub invocation; false when it cannot even be attempted.
    virtual bool Send(const std::string& text, const std::string& callId) = 0;
    // Ends quietly: nothing is reported afterwards.
    virtual void Stop() = 0;
    // Whether the server's keep-alives arrive over it, so that silence means a lost connection.
    virtual bool HasKeepAlive() const { return true; }
    // The server's "L": the wait before the next poll.
    virtual void SetPollDelay(double /*seconds*/) {}

protected:
    TransportTypes m_type;
    const ConnectionContext& m_context;
    TransportListener& m_listener;
};

}  // namespace engine
