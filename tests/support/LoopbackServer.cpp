/*
 * Opens a loopback listener at construction and runs a self-renewing accept loop on its own
 * thread, passing each accepted socket to the callback given to Start.
 */
#include "tests/support/LoopbackServer.h"

namespace testsupport {

namespace asio = boost::asio;
using asio::ip::tcp;

LoopbackServer::LoopbackServer() : m_acceptor(m_thread.io()) {
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.bind(endpoint);
    m_acceptor.listen();
    m_port = m_acceptor.local_endpoint().port();
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

std::string LoopbackServer::Url(std::string_view scheme, std::string_view target) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + std::string(target);
}

void LoopbackServer::Start(Accept accept) {
    m_accept = std::move(accept);
    // The callback and the first accept are in place before the thread runs, so neither races with
    // it.
    AcceptNext();
    m_thread.Start();
}

void LoopbackServer::Stop() {
    m_thread.Stop();
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
}

void LoopbackServer::AcceptNext() {
    m_acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        // An error ends the loop, since no further accept is queued.
        if (ec) return;
        m_accept(std::move(socket));
        AcceptNext();
    });
}

}  // namespace testsupport
