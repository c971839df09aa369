/*
 * Builds the JSON frames that a client channel sends and tracks how far its client has got.
 * TakeFrame reads the connection's buffer after m_cursor, then moves the cursor on, so each call
 * continues where the last one ended. Wake and Close both signal m_signal, which a serving loop
 * waits on before it looks at the buffer and m_closed again.
 */
#include "service/signalr/Transport.h"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <cmath>

namespace service::signalr {

namespace {

std::string Quote(std::string_view text) {
    // Serializing adds the surrounding quotes and escapes the content, so a token with a quote or
    // backslash cannot break the frame.
    return boost::json::serialize(boost::json::string(text));
}

}  // namespace

// The connection must not be null, as its timer's executor drives the signal. Taking the groups
// version now means that only later group changes put a "G" in a frame.
Transport::Transport(TransportHost& host, std::shared_ptr<Connection> connection, std::uint64_t cursor)
    : m_host(host),
      m_connection(std::move(connection)),
      m_signal(m_connection->disconnectTimer().get_executor()),
      m_cursor(cursor),
      m_groupsVersion(m_connection->groupsVersion()) {}

Transport::~Transport() {
    // A newer transport may already be registered, and its registration must survive this one's
    // end.
    if (m_connection->transport() == this) m_connection->SetTransport(nullptr);
}

void Transport::Close() {
    // The flag is set before the signal, so a loop that wakes up sees it.
    m_closed = true;
    m_signal.Notify();
}

std::string Transport::InitFrame() const {
    return "{\"C\":" + Quote(m_connection->Cursor(m_cursor)) + ",\"S\":1,\"M\":[]}";
}

std::optional<std::string> Transport::TakeFrame(bool evenIfEmpty, bool longPoll) {
    auto payloads = m_connection->After(m_cursor);
    bool groupsChanged = m_groupsVersion != m_connection->groupsVersion();
    if (payloads.empty() && !groupsChanged && !evenIfEmpty) return std::nullopt;

    // A cursor from another node may be ahead of what this one has heard so far.
    m_cursor = std::max(m_cursor, m_connection->LastId());
    std::string frame = "{\"C\":" + Quote(m_connection->Cursor(m_cursor));
    if (groupsChanged) {
        m_groupsVersion = m_connection->groupsVersion();
        frame += ",\"G\":" + Quote(m_host.GroupsToken(*m_connection));
    }
    if (m_shuttingDown && longPoll) frame += ",\"T\":1";
    double delay = m_host.Settings().LongPollDelay;
    // The setting is in seconds and the frame in milliseconds: 0.5 becomes "L":500.
    if (longPoll && delay > 0) frame += ",\"L\":" + std::to_string(std::lround(delay * 1000));
    frame += ",\"M\":[";
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        if (i) frame += ',';
        frame += payloads[i];
    }
    frame += "]}";
    // Any frame counts as a sign of life and pushes the next keep-alive back.
    m_lastWrite = std::chrono::steady_clock::now();
    return frame;
}

std::chrono::steady_clock::time_point Transport::NextKeepAlive() const {
    const auto& keepAlive = m_host.Settings().KeepAlive;
    if (!keepAlive || *keepAlive <= 0) return std::chrono::steady_clock::time_point::max();
    return m_lastWrite + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(*keepAlive));
}

}  // namespace service::signalr
