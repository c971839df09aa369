#pragma once
// Engine-private.
#include "engine/net/signalr/Transport.h"
#include "engine/net/websocket/WebSocket.h"

namespace engine {

// One text frame per JSON text each way.
class WebSocketTransport final : public Transport {
public:
    WebSocketTransport(const ConnectionContext& context, TransportListener& listener);

    void Connect(bool reconnect) override;
    bool Send(const std::string& text, const std::string& callId) override;
    void Stop() override;

private:
    WebSocket m_socket;
};

}  // namespace engine
