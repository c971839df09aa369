#pragma once
// The scaffold of a fake server: a listener on 127.0.0.1 at a port the system chose, served on
// a thread of its own. The fake says what becomes of each connection.
//
//   testsupport::LoopbackServer server;                     // listening from here on
//   server.Start([&](tcp::socket socket) { /* serve it on server.io() */ });
//   socket.Open(server.Url("ws", "/echo"));
#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>

#include "tests/support/ServerThread.h"

namespace testsupport {

class LoopbackServer {
public:
    using Accept = std::function<void(boost::asio::ip::tcp::socket socket)>;

    // Connections wait in the backlog until Start.
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    boost::asio::io_context& io() { return m_thread.io(); }
    unsigned short Port() const { return m_port; }
    // "<scheme>://127.0.0.1:<port>" followed by target.
    std::string Url(std::string_view scheme, std::string_view target) const;

    // Hands every connection to `accept`, on the server's thread.
    void Start(Accept accept);
    // Ends the thread, then closes the listener: connections to Port() are refused from then
    // on. Safe to repeat.
    void Stop();
    // Runs `step` on the server's thread later, without waiting.
    void Post(std::function<void()> step) { m_thread.Post(std::move(step)); }

private:
    void AcceptNext();

    ServerThread m_thread;
    boost::asio::ip::tcp::acceptor m_acceptor;
    unsigned short m_port = 0;
    Accept m_accept;
};

}  // namespace testsupport
