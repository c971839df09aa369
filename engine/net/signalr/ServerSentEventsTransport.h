/*
 * Declares the transport that receives over one streamed GET, keeping the parser's state between
 * chunks.
 */
#pragma once
// Engine-private.
#include "engine/net/signalr/EventStreamParser.h"
#include "engine/net/signalr/HttpTransport.h"

namespace engine {

// Receives over one long text/event-stream reply.
class ServerSentEventsTransport final : public HttpTransport {
public:
    ServerSentEventsTransport(const ConnectionContext& context, TransportListener& listener);

    void Connect(bool reconnect) override;
    void Stop() override;

private:
    // Does nothing once stopped, so a loss is reported a single time.
    void Lose(const std::string& error, int refusal);

    HttpExchange m_stream;
    EventStreamParser m_parser;
    // Reset by Connect, so TransportOpened is reported once per stream.
    bool m_opened = false;
};

}  // namespace engine
