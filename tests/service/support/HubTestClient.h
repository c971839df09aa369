#pragma once
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/service/support/TestSockets.h"

namespace service::testing {

enum class TestTransport { WebSockets, ServerSentEvents, LongPolling };
std::string TransportName(TestTransport transport);

// A small classic SignalR client for tests, one step per call so that a test can stop
// between steps: Negotiate, Connect (waits for the init message), Start, then calls and
// invocations; DropTransport and Reconnect simulate a lost link.
class HubTestClient {
public:
    HubTestClient(asio::io_context& io, unsigned short port, TestTransport transport,
                  std::string hub = "chathub", std::string base = "/signalr");

    bool Open(const std::string& protocol = "1.5") { return Negotiate(protocol) && Connect() && Start(); }
    bool Negotiate(const std::string& protocol = "1.5");
    bool Connect();
    bool Start();

    // The next client-method call ({"H","M","A"}), reading the stream or polling as needed.
    std::optional<boost::json::object> NextCall(std::chrono::milliseconds limit = kWait);
    // Calls a hub method and gives its result frame.
    std::optional<boost::json::object> Invoke(std::string_view method, boost::json::array args,
                                              std::chrono::milliseconds limit = kWait);
    // Sends raw text as an invocation (a WebSocket frame, or /send's data field).
    HttpReply SendRaw(const std::string& text);

    // Loses the live transport without a word to the server.
    void DropTransport();
    bool Reconnect();
    // Sends what follows to another server (a node of the same farm); the token stays.
    void MoveTo(unsigned short port);
    HttpReply Abort();
    // WebSockets and event streams: waits until the server ends the transport.
    bool WaitTransportClosed(std::chrono::milliseconds limit = kWait);

    std::string Url(std::string_view action, bool withToken = true) const;
    const boost::json::object& negotiation() const { return m_negotiation; }
    const std::string& token() const { return m_token; }
    const std::string& cursor() const { return m_cursor; }
    const std::string& groupsToken() const { return m_groupsToken; }

private:
    bool ReadFrames(std::chrono::milliseconds limit, const std::function<bool()>& enough);
    void Take(const boost::json::value& frame);
    bool TakeEvents();
    bool Poll(std::string_view action, std::chrono::milliseconds limit);

    asio::io_context& m_io;
    unsigned short m_port;
    TestTransport m_transport;
    std::string m_hub;
    std::string m_base;
    std::string m_protocol;
    std::unique_ptr<TestHttp> m_http;
    boost::json::object m_negotiation;
    std::string m_token;
    std::string m_cursor;
    std::string m_groupsToken;
    bool m_initialized = false;
    int m_nextId = 0;
    std::deque<boost::json::object> m_calls;
    std::map<std::string, boost::json::object> m_results;
    std::unique_ptr<TestWebSocket> m_socket;
    std::unique_ptr<TestStream> m_events;
    std::size_t m_eventsRead = 0;
};

}  // namespace service::testing
