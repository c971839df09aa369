/*
 * Streams a connection's frames as server-sent events until a write fails or the transport is
 * closed. Each pass of the loop does one thing: send a waiting frame, else a due keep-alive, else
 * wait for the signal or the next keep-alive time. The blank line after the data ends each event.
 */
#include "service/signalr/ServerSentEventsTransport.h"

namespace service::signalr {

boost::asio::awaitable<void> ServerSentEventsTransport::Run(http::HttpExchange& exchange, bool sendInit,
                                                            bool reconnect) {
    bool ok = co_await exchange.BeginStream(http::Status::ok, "text/event-stream");
    if (ok) ok = co_await exchange.WriteChunk("data: initialized\n\n");
    // Nothing is attached yet, so this exit needs no Detach.
    if (!ok) co_return;
    exchange.WatchPeerClose([this] { Close(); });

    m_host.Attach(*m_connection, *this);
    if (reconnect) m_host.Reconnected(*m_connection);
    if (sendInit) ok = co_await exchange.WriteChunk("data: " + InitFrame() + "\n\n");
    while (ok && !m_closed) {
        if (auto frame = TakeFrame(false)) {
            ok = co_await exchange.WriteChunk("data: " + *frame + "\n\n");
        } else if (KeepAliveDue()) {
            ok = co_await exchange.WriteChunk("data: {}\n\n");
            KeepAliveSent();
        } else {
            co_await m_signal.Wait(NextKeepAlive());
        }
    }
    m_closed = true;
    co_await exchange.EndStream();
    m_host.Detach(*m_connection, *this);
}

}  // namespace service::signalr
