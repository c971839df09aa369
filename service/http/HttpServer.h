#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <unordered_map>

#include "service/http/HttpSession.h"

namespace service::http {

// Accepts connections on one endpoint and runs an HttpSession for each. Everything runs on
// the executor given at construction; call Start and Stop from there (or before it runs).
class HttpServer : public std::enable_shared_from_this<HttpServer> {
public:
    HttpServer(boost::asio::any_io_executor executor, Handler handler, HttpLimits limits = {});

    boost::system::error_code Listen(const boost::asio::ip::tcp::endpoint& endpoint);
    boost::asio::ip::tcp::endpoint LocalEndpoint() const;
    void Start();
    // Closes the acceptor and every session still reading; connections handed to a
    // WebSocket belong to whoever took them.
    void Stop();
    // Stops accepting (new connections are refused); each session ends after its next answer,
    // which says so.
    void Drain();
    // Ends the sessions that wait for a request (after Drain, once a front had time to hear).
    void CloseIdle();
    // Sessions still open, WebSockets taken from them aside.
    std::size_t SessionCount() const { return m_sessions.size(); }

private:
    boost::asio::awaitable<void> Accept();

    boost::asio::any_io_executor m_executor;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::shared_ptr<const Handler> m_handler;
    HttpLimits m_limits;
    std::unordered_map<std::uint64_t, std::weak_ptr<HttpSession>> m_sessions;
    std::uint64_t m_nextSession = 0;
};

}  // namespace service::http
