/*
 * Serves one WebSocket with two coroutines on the socket's executor. ReadLoop takes invocations
 * in, runs them through the host and queues the answers in m_results; Run does all the writing.
 * That split matters because a Beast stream allows one write at a time. They meet in m_results,
 * m_closed and m_signal: either one ending sets m_closed, and the other then stops.
 */
#include "service/signalr/WebSocketTransport.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>

namespace service::signalr {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
// Errors come back as the first tuple element instead of being thrown, so a dropped socket is an
// ordinary branch.
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kMaxIncomingMessage = 64 * 1024;

WebSocketTransport::WebSocketTransport(TransportHost& host, std::shared_ptr<Connection> connection,
                                       std::uint64_t cursor, boost::beast::tcp_stream stream)
    : Transport(host, std::move(connection), cursor), m_socket(std::move(stream)) {}

asio::awaitable<void> WebSocketTransport::Run(http::Request upgrade, bool sendInit, bool reconnect) {
    // Holds the object until this coroutine returns, even if the caller lets go of it.
    auto self = shared_from_this();
    // The TCP stream's own timer must be off, or it would compete with the WebSocket time-outs set
    // next.
    boost::beast::get_lowest_layer(m_socket).expires_never();
    // Liveness is the keep-alive's business; only the opening and closing handshakes get a
    // time limit.
    m_socket.set_option(
        websocket::stream_base::timeout{std::chrono::seconds(10), websocket::stream_base::none(), false});
    m_socket.read_message_max(kMaxIncomingMessage);
    m_socket.text(true);
    auto [acceptError] = co_await m_socket.async_accept(upgrade, kNoThrow);
    // Nothing has been attached yet, so a failed handshake has nothing to detach.
    if (acceptError) co_return;

    m_host.Attach(*m_connection, *this);
    if (reconnect) m_host.Reconnected(*m_connection);
    asio::co_spawn(
        m_socket.get_executor(), [self]() { return self->ReadLoop(); }, asio::detached);

    bool ok = true;
    if (sendInit) ok = co_await Send(InitFrame());
    // One item goes out per round: invocation results first, then buffered messages, and a
    // keep-alive when neither is waiting. The loop sleeps only when all three have nothing to
    // send.
    while (ok && !m_closed) {
        if (!m_results.empty()) {
            std::string result = std::move(m_results.front());
            m_results.pop_front();
            ok = co_await Send(result);
        } else if (auto frame = TakeFrame(false)) {
            ok = co_await Send(*frame);
        } else if (KeepAliveDue()) {
            ok = co_await Send("{}");
            KeepAliveSent();
        } else {
            co_await m_signal.Wait(NextKeepAlive());
        }
    }
    // After a failed write or a close by the client the stream is no longer open, and the closing
    // handshake is skipped.
    if (m_socket.is_open()) {
        co_await m_socket.async_close(
            m_shuttingDown ? websocket::close_code::going_away : websocket::close_code::normal, kNoThrow);
    }
    m_closed = true;
    m_host.Detach(*m_connection, *this);
}

asio::awaitable<void> WebSocketTransport::ReadLoop() {
    auto self = shared_from_this();
    boost::beast::flat_buffer buffer;
    for (;;) {
        auto [ec, bytes] = co_await m_socket.async_read(buffer, kNoThrow);
        if (ec) break;
        std::string text = boost::beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        // A message that arrives after closing began is dropped without being invoked.
        if (m_closed) break;
        std::string result = m_host.Invoke(*m_connection, text);
        if (!result.empty()) {
            m_results.push_back(std::move(result));
            m_signal.Notify();
        }
    }
    // Wakes Run, which may be asleep with nothing to send, so that it can finish and detach.
    Close();
}

// The text is held by reference, so callers must keep it alive until the awaited write ends.
asio::awaitable<bool> WebSocketTransport::Send(const std::string& text) {
    auto [ec, bytes] = co_await m_socket.async_write(asio::buffer(text), kNoThrow);
    co_return !ec;
}

}  // namespace service::signalr
