/*
 * Serves one long poll. A frame that is ready goes out as a plain reply; otherwise a streamed
 * reply is opened and held by a wait loop until a frame, a close, a failed write or the deadline
 * ends it. The transport stays attached to its connection during the wait and is detached before
 * the answer is written.
 */
#include "service/signalr/LongPollingTransport.h"

namespace service::signalr {

namespace {
constexpr std::string_view kJson = "application/json; charset=UTF-8";
}

boost::asio::awaitable<void> LongPollingTransport::Poll(http::HttpExchange& exchange, bool reconnect) {
    m_host.Attach(*m_connection, *this);
    if (reconnect) m_host.Reconnected(*m_connection);

    if (auto frame = TakeFrame(false, true)) {
        m_closed = true;
        m_host.Detach(*m_connection, *this);
        co_await exchange.Reply(http::Status::ok, kJson, std::move(*frame));
        co_return;
    }

    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(m_host.Settings().ConnectionTimeout));
    bool ok = co_await exchange.BeginStream(http::Status::ok, kJson);
    if (ok) exchange.WatchPeerClose([this] { Close(); });
    std::optional<std::string> frame;
    while (ok && !m_closed && std::chrono::steady_clock::now() < deadline) {
        if ((frame = TakeFrame(false, true))) break;
        if (KeepAliveDue()) {
            // JSON allows white space before a value, so these spaces leave the body parseable.
            ok = co_await exchange.WriteChunk(" ");
            KeepAliveSent();
        } else {
            co_await m_signal.Wait(std::min(deadline, NextKeepAlive()));
        }
    }
    // Whatever ended the wait, the poll gets its one response; a client that is gone
    // asks for the same messages again with its last cursor.
    if (!frame) frame = TakeFrame(true, true);
    m_closed = true;
    m_host.Detach(*m_connection, *this);
    // The frame is dereferenced unchecked, so TakeFrame(true, true) has to return one even when no
    // message waits.
    if (ok) ok = co_await exchange.WriteChunk(*frame);
    co_await exchange.EndStream();
}

}  // namespace service::signalr
