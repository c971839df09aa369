/*
 * Accepts connections and runs a coroutine for each, with weak references to the sessions in
 * m_sessions. Listen must succeed before Start, since Accept loops only while the acceptor is
 * open. A session is kept alive by its own coroutine, whose completion removes the map entry;
 * Stop, Drain and CloseIdle reach the sessions through that map.
 */
#include "service/http/HttpServer.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace service::http {

namespace asio = boost::asio;

HttpServer::HttpServer(asio::any_io_executor executor, Handler handler, HttpLimits limits)
    : m_executor(std::move(executor)),
      m_acceptor(m_executor),
      m_handler(std::make_shared<const Handler>(std::move(handler))),
      m_limits(limits) {}

boost::system::error_code HttpServer::Listen(const asio::ip::tcp::endpoint& endpoint) {
    boost::system::error_code ec;
    // Each step runs only if those before it succeeded, so ec keeps the first error for the
    // caller.
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec) m_acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) m_acceptor.bind(endpoint, ec);
    if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
    }
    return ec;
}

asio::ip::tcp::endpoint HttpServer::LocalEndpoint() const {
    boost::system::error_code ec;
    // Gives the port actually bound when Listen was asked for port 0, and a default endpoint on
    // error.
    return m_acceptor.local_endpoint(ec);
}

void HttpServer::Start() {
    asio::co_spawn(
        m_executor, [self = shared_from_this()]() { return self->Accept(); }, asio::detached);
}

void HttpServer::Stop() {
    boost::system::error_code ec;
    m_acceptor.close(ec);
    // The map is moved out first, so that a session ending inside Close cannot erase an entry from
    // under the loop.
    auto sessions = std::move(m_sessions);
    for (auto& [key, weak] : sessions) {
        if (auto session = weak.lock()) session->Close();
    }
}

void HttpServer::Drain() {
    boost::system::error_code ec;
    // Closing also aborts the pending accept, which ends the loop in Accept.
    m_acceptor.close(ec);
    for (auto& [key, weak] : m_sessions) {
        if (auto session = weak.lock()) session->Drain();
    }
}

void HttpServer::CloseIdle() {
    auto sessions = m_sessions;  // closing one may end it, and its entry, at once
    for (auto& [key, weak] : sessions) {
        if (auto session = weak.lock()) session->CloseIfIdle();
    }
}

asio::awaitable<void> HttpServer::Accept() {
    auto self = shared_from_this();
    while (m_acceptor.is_open()) {
        auto [ec, socket] = co_await m_acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
        if (ec) {
            if (ec == asio::error::operation_aborted || !m_acceptor.is_open()) break;
            // Out of descriptors and the like: keep serving the connections we have and try
            // again a little later rather than spinning.
            asio::steady_timer pause(m_executor, std::chrono::milliseconds(100));
            co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
            continue;
        }
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
        auto session = std::make_shared<HttpSession>(std::move(socket), m_handler, m_limits);
        // Keys are not reused, so a completion cannot erase another session's entry.
        std::uint64_t key = ++m_nextSession;
        m_sessions.emplace(key, session);
        // The first lambda holds the session while Run is under way; the completion holds the
        // server weakly and does nothing once it is gone.
        asio::co_spawn(
            m_executor, [session]() { return session->Run(); },
            [weakSelf = weak_from_this(), key](std::exception_ptr) {
                if (auto server = weakSelf.lock()) server->m_sessions.erase(key);
            });
    }
}

}  // namespace service::http
