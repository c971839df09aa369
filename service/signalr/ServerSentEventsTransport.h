#pragma once
#include <boost/asio/awaitable.hpp>

#include "service/http/HttpExchange.h"
#include "service/signalr/Transport.h"

namespace service::signalr {

// A text/event-stream reply held open: "data: initialized", then one "data:" event per
// persistent response and "data: {}" as keep-alive.
class ServerSentEventsTransport : public Transport {
public:
    using Transport::Transport;

    boost::asio::awaitable<void> Run(http::HttpExchange& exchange, bool sendInit, bool reconnect);
};

}  // namespace service::signalr
