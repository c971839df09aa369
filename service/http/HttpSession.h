#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <functional>
#include <memory>

#include "service/http/HttpExchange.h"

namespace service::http {

struct HttpLimits {
    std::size_t bodyBytes = 1 << 20;
    std::chrono::steady_clock::duration idle = std::chrono::seconds(60);
    std::chrono::steady_clock::duration write = std::chrono::seconds(30);
};

using Handler = std::function<boost::asio::awaitable<void>(HttpExchange&)>;

// One accepted connection: reads requests one after another and hands each to the handler.
// Owned by shared pointers held by its own coroutine and by pending socket operations.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler,
                const HttpLimits& limits);

    boost::asio::awaitable<void> Run();
    void Close();
    // From now on every answer says "Connection: close" and the connection ends after it.
    void Drain() { m_draining = true; }
    // Closes the connection unless a request is under way.
    void CloseIfIdle() {
        if (!m_busy) Close();
    }
    bool draining() const { return m_draining; }

private:
    friend class HttpExchange;

    boost::asio::awaitable<bool> WriteResponse(Response& response);
    boost::asio::awaitable<bool> WriteStreamHeader(Status status, std::string_view contentType,
                                                   bool keepAlive);
    boost::asio::awaitable<bool> WriteChunk(std::string_view data);
    boost::asio::awaitable<bool> WriteLastChunk();
    void WatchPeerClose(std::function<void()> onClosed);
    void StopWatching();

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::shared_ptr<const Handler> m_handler;
    HttpLimits m_limits;
    boost::asio::ip::address m_remote;
    std::function<void()> m_onPeerClosed;
    bool m_closed = false;
    bool m_busy = false;  // a request is being handled
    bool m_draining = false;
};

}  // namespace service::http
