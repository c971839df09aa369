#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/http/AsyncSignal.h"
#include "service/signalr/Connection.h"
#include "service/signalr/TransportHost.h"

namespace service::signalr {

// A live channel to one connection's client. Each transport keeps its position in the
// connection's message buffer and turns what follows it into persistent responses.
class Transport {
public:
    // `cursor` is the last message id the client has; the first frame follows it.
    Transport(TransportHost& host, std::shared_ptr<Connection> connection, std::uint64_t cursor);
    virtual ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Something new is waiting in the buffer.
    void Wake() { m_signal.Notify(); }
    // End now: aborted, replaced by a newer transport, or the server is stopping.
    virtual void Close();
    // End now and tell the client to reconnect (to another node): the server is draining. A long
    // poll is answered with "T":1, an event stream ends, a WebSocket closes as "going away".
    void Shutdown() {
        m_shuttingDown = true;
        Close();
    }

protected:
    // {"C":…,"S":1,"M":[]}: the first frame of a new connection.
    std::string InitFrame() const;
    // The next persistent response, or nothing when the client has everything (and the
    // groups it knows are current). With `evenIfEmpty` an empty response is made instead.
    // Long polls also say how long to wait before the next poll, when that is not zero.
    std::optional<std::string> TakeFrame(bool evenIfEmpty, bool longPoll = false);
    // When the next keep-alive is due; far in the future when keep-alive is off.
    std::chrono::steady_clock::time_point NextKeepAlive() const;
    bool KeepAliveDue() const { return std::chrono::steady_clock::now() >= NextKeepAlive(); }
    void KeepAliveSent() { m_lastWrite = std::chrono::steady_clock::now(); }

    TransportHost& m_host;
    std::shared_ptr<Connection> m_connection;
    http::AsyncSignal m_signal;
    std::uint64_t m_cursor;
    std::uint64_t m_groupsVersion;
    bool m_closed = false;
    bool m_shuttingDown = false;
    std::chrono::steady_clock::time_point m_lastWrite = std::chrono::steady_clock::now();
};

}  // namespace service::signalr
