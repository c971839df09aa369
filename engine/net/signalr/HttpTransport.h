#pragma once
// Engine-private.
#include <list>
#include <memory>

#include "engine/net/signalr/Transport.h"

namespace engine {

// The transports that receive over HTTP and send each hub call as a form post to "send", whose
// reply carries the call's result.
class HttpTransport : public Transport {
public:
    using Transport::Transport;

    bool Send(const std::string& text, const std::string& callId) override;
    void Stop() override;

protected:
    // A request to `action` with the connection's headers and the given time-out.
    HttpExchange::Request MakeRequest(std::string method, std::string_view action, bool cursor,
                                      double timeout) const;
    bool m_stopped = false;

private:
    std::list<HttpExchange> m_sends;
};

}  // namespace engine
