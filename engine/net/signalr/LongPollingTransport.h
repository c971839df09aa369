#pragma once
// Engine-private.
#include "engine/net/signalr/HttpTransport.h"
#include "engine/net/websocket/FrameDeadline.h"

namespace engine {

// Receives through a chain of held requests, each answered with one persistent response.
class LongPollingTransport final : public HttpTransport {
public:
    LongPollingTransport(const ConnectionContext& context, TransportListener& listener);

    void Connect(bool reconnect) override;
    void Stop() override;
    bool HasKeepAlive() const override { return false; }
    void SetPollDelay(double seconds) override { m_pollDelay = seconds; }

private:
    void Request(std::string_view action);
    void OnReply(const HttpExchange::Result& result);
    void Opened();

    HttpExchange m_poll;
    FrameDeadline m_wait;
    double m_pollDelay = 0;
    bool m_opened = false;
};

}  // namespace engine
