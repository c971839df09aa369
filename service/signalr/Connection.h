#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace service::signalr {

class Transport;

// The server side of one logical connection: it outlives the transports that come and go
// over it (a WebSocket, an event stream, a series of polls). Messages wait in a numbered
// buffer; every transport keeps its own position in it, so a reconnect that names the last
// message it saw gets the rest, each message exactly once.
//
// Alone, a server numbers a connection's messages itself, and a cursor names this incarnation of
// the connection. On a backplane the numbers are the backplane's, the same on every node, and a
// cursor names one of them: a client resumes with it through any node.
class Connection {
public:
    // With `backplanePosition`, numbered by the backplane from that message on.
    Connection(std::string id, const boost::asio::any_io_executor& executor, std::size_t bufferLimit,
               std::optional<std::uint64_t> backplanePosition = std::nullopt);

    const std::string& Id() const { return m_id; }

    // Messages: payloads are JSON texts (client-method calls).
    void Push(std::string payload);
    // A message of the backplane under its number: kept in order of number, and once.
    void Push(std::string payload, std::uint64_t id);
    std::uint64_t LastId() const { return m_lastId; }
    std::string Cursor(std::uint64_t id) const;
    // The message id a cursor names; one from another connection or from a dropped
    // incarnation of this one names nothing, so everything buffered follows it.
    std::uint64_t ParseCursor(std::string_view cursor) const;
    // Payloads after the given id, oldest first.
    std::vector<std::string_view> After(std::uint64_t id) const;

    // The transport currently attached, if any.
    Transport* transport() const { return m_transport; }
    void SetTransport(Transport* transport) { m_transport = transport; }

    // Groups, by their server-wide names; the version changes with every change.
    const std::set<std::string>& groups() const { return m_groups; }
    std::uint64_t groupsVersion() const { return m_groupsVersion; }
    bool AddGroup(const std::string& group);
    bool RemoveGroup(const std::string& group);

    // Hubs named in connectionData (lower case): only their messages reach this connection.
    const std::set<std::string>& hubs() const { return m_hubs; }
    void SetHubs(std::set<std::string> hubs) { m_hubs = std::move(hubs); }
    bool started() const { return m_started; }
    void SetStarted() { m_started = true; }

    // The disconnect time-out runs while no transport is attached. Each arming has its own
    // generation, so a wait that completes after a re-arm or a cancel knows it is stale.
    boost::asio::steady_timer& disconnectTimer() { return m_disconnectTimer; }
    std::uint64_t ArmDisconnect() {
        m_disconnectArmed = true;
        return ++m_disconnectGeneration;
    }
    void CancelDisconnect() {
        m_disconnectArmed = false;
        ++m_disconnectGeneration;
        m_disconnectTimer.cancel();
    }
    bool disconnectArmed() const { return m_disconnectArmed; }
    std::uint64_t disconnectGeneration() const { return m_disconnectGeneration; }

private:
    struct Message {
        std::uint64_t id;
        std::string payload;
    };
    // "b-" on a backplane, else this incarnation's "d-…-".
    std::string CursorPrefix() const;

    std::string m_id;
    std::string m_incarnation;
    std::size_t m_bufferLimit;
    std::deque<Message> m_buffer;
    std::uint64_t m_lastId = 0;
    bool m_onBackplane = false;
    Transport* m_transport = nullptr;
    std::set<std::string> m_groups;
    std::uint64_t m_groupsVersion = 0;
    std::set<std::string> m_hubs;
    bool m_started = false;
    boost::asio::steady_timer m_disconnectTimer;
    std::uint64_t m_disconnectGeneration = 0;
    bool m_disconnectArmed = false;
};

}  // namespace service::signalr
