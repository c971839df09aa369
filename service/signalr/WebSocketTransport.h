#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <string>

#include "service/http/HttpExchange.h"
#include "service/signalr/Transport.h"

namespace service::signalr {

// One WebSocket: persistent responses, keep-alives and invocation results go out as text
// frames; invocations come in as raw JSON frames. It owns itself through the coroutines
// that run it.
class WebSocketTransport : public Transport, public std::enable_shared_from_this<WebSocketTransport> {
public:
    WebSocketTransport(TransportHost& host, std::shared_ptr<Connection> connection, std::uint64_t cursor,
                       boost::beast::tcp_stream stream);

    // Completes the handshake on `upgrade` and serves until either side closes. A new
    // connection's first frame is the init message; a reconnect sends what was missed.
    boost::asio::awaitable<void> Run(http::Request upgrade, bool sendInit, bool reconnect);

private:
    boost::asio::awaitable<void> ReadLoop();
    boost::asio::awaitable<bool> Send(const std::string& text);

    boost::beast::websocket::stream<boost::beast::tcp_stream> m_socket;
    std::deque<std::string> m_results;
};

}  // namespace service::signalr
