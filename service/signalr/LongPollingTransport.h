#pragma once
#include <boost/asio/awaitable.hpp>

#include "service/http/HttpExchange.h"
#include "service/signalr/Transport.h"

namespace service::signalr {

// One poll: answered at once when messages wait, otherwise held (with a space now and then
// as keep-alive) until messages arrive, the poll is replaced or aborted, or the connection
// time-out passes; then answered with exactly one persistent response.
class LongPollingTransport : public Transport {
public:
    using Transport::Transport;

    boost::asio::awaitable<void> Poll(http::HttpExchange& exchange, bool reconnect);
};

}  // namespace service::signalr
