/*
 * Plays the client side of the SignalR protocol over any of the three transports. Negotiate stores
 * the token that later URLs carry, Connect opens the transport, and Start confirms it. Incoming
 * frames all end up in Take, which sorts them into queued calls, invocation results and the
 * cursor, whichever method happened to be reading. Reconnect and polling then send that cursor
 * back, so the server can go on from the last frame received. Everything runs on the calling
 * thread, with time limits on the waits.
 */
#include "tests/service/support/HubTestClient.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace service::testing {

namespace json = boost::json;

// The text goes into the URL's transport parameter, and the parameterised tests use it as their
// name suffix.
std::string TransportName(TestTransport transport) {
    switch (transport) {
        case TestTransport::WebSockets:
            return "webSockets";
        case TestTransport::ServerSentEvents:
            return "serverSentEvents";
        case TestTransport::LongPolling:
            return "longPolling";
    }
    return {};
}

// m_http is separate from the live transport, so negotiate, start, send and abort work even while
// a stream is open or after it was dropped.
HubTestClient::HubTestClient(asio::io_context& io, unsigned short port, TestTransport transport,
                             std::string hub, std::string base)
    : m_io(io),
      m_port(port),
      m_transport(transport),
      m_hub(std::move(hub)),
      m_base(std::move(base)),
      m_http(std::make_unique<TestHttp>(io, port)) {}

// An open socket or stream stays with the old server until it is dropped. Token, cursor and groups
// token are kept, so a later Reconnect presents them to the new port.
void HubTestClient::MoveTo(unsigned short port) {
    m_port = port;
    m_http = std::make_unique<TestHttp>(m_io, port);
}

// The token and the JSON are percent-encoded, since characters such as '+', '=' or '"' would not
// survive in a query as they are. For the hub "chathub" the data is [{"name":"chathub"}].
std::string HubTestClient::Url(std::string_view action, bool withToken) const {
    std::string url = m_base + "/" + std::string(action) + "?clientProtocol=" + m_protocol;
    if (action != "negotiate") url += "&transport=" + TransportName(m_transport);
    if (withToken) url += "&connectionToken=" + UrlEncode(m_token);
    url += "&connectionData=" + UrlEncode("[{\"name\":\"" + m_hub + "\"}]");
    return url;
}

bool HubTestClient::Negotiate(const std::string& protocol) {
    // Stored before the request, because Url reads it for this and all later requests.
    m_protocol = protocol;
    auto reply = m_http->Get(Url("negotiate", false));
    // TestHttp reports status 0 when no response came, so a dead server also ends here.
    if (reply.status != 200) return false;
    boost::system::error_code ec;
    auto value = json::parse(reply.body, ec);
    if (ec || !value.is_object()) return false;
    m_negotiation = value.get_object();
    m_token = std::string(m_negotiation["ConnectionToken"].as_string());
    return true;
}

// Succeeds once an init message has been taken. Long polling gets it as the complete reply to the
// connect request, while the other two open a stream and read frames until it arrives. Calls that
// come along with it are queued for NextCall.
bool HubTestClient::Connect() {
    // Cleared so that the init message of an earlier Connect cannot satisfy this one.
    m_initialized = false;
    switch (m_transport) {
        case TestTransport::WebSockets:
            m_socket = std::make_unique<TestWebSocket>(m_io, m_port, Url("connect"));
            if (!m_socket->open()) return false;
            break;
        case TestTransport::ServerSentEvents:
            m_events = std::make_unique<TestStream>(m_io, m_port, Verb::get, Url("connect"));
            // The offset counts into the body of one stream, so a new stream starts again at 0.
            m_eventsRead = 0;
            break;
        case TestTransport::LongPolling: {
            auto reply = m_http->Post(Url("connect"), "");
            if (reply.status != 200) return false;
            boost::system::error_code ec;
            auto frame = json::parse(reply.body, ec);
            if (ec) return false;
            Take(frame);
            return m_initialized;
        }
    }
    return ReadFrames(kWait, [this] { return m_initialized; });
}

bool HubTestClient::Start() {
    auto reply = m_http->Get(Url("start"));
    if (reply.status != 200) return false;
    boost::system::error_code ec;
    auto value = json::parse(reply.body, ec);
    return !ec && value.is_object() && value.get_object().contains("Response") &&
           value.get_object().at("Response") == "started";
}

// Calls already queued, perhaps while Connect or Invoke was reading, are handed out first in order
// of arrival; the network is read when there are none.
std::optional<json::object> HubTestClient::NextCall(std::chrono::milliseconds limit) {
    if (m_calls.empty() && !ReadFrames(limit, [this] { return !m_calls.empty(); })) return std::nullopt;
    json::object call = std::move(m_calls.front());
    m_calls.pop_front();
    return call;
}

std::optional<json::object> HubTestClient::Invoke(std::string_view method, json::array args,
                                                  std::chrono::milliseconds limit) {
    // Ids go out as the strings "0", "1" and so on, and Take files results under the same strings.
    std::string id = std::to_string(m_nextId++);
    json::object invocation{{"H", m_hub}, {"M", method}, {"A", std::move(args)}, {"I", id}};
    std::string text = json::serialize(invocation);
    // On a WebSocket the result arrives among other frames and must be matched by id. On the other
    // transports it is the response to the send request itself.
    if (m_transport == TestTransport::WebSockets) {
        if (!m_socket || !m_socket->Write(text)) return std::nullopt;
        if (!ReadFrames(limit, [&] { return m_results.count(id) > 0; })) return std::nullopt;
        auto result = std::move(m_results[id]);
        m_results.erase(id);
        return result;
    }
    auto reply = SendRaw(text);
    boost::system::error_code ec;
    auto value = json::parse(reply.body, ec);
    if (reply.status != 200 || ec || !value.is_object()) return std::nullopt;
    return value.get_object();
}

// A WebSocket write has no response, so 200 stands for a written frame and 0 for a failed one,
// matching the 0 that TestHttp gives when nothing came back.
HttpReply HubTestClient::SendRaw(const std::string& text) {
    if (m_transport == TestTransport::WebSockets) {
        HttpReply reply;
        reply.status = m_socket && m_socket->Write(text) ? 200 : 0;
        return reply;
    }
    return m_http->Post(Url("send"), "data=" + UrlEncode(text));
}

// Neither an abort request nor a closing handshake is sent, so to the server the link just breaks.
// The cursor and tokens stay for Reconnect; the emptied pointers make reads fail until then.
void HubTestClient::DropTransport() {
    if (m_socket) m_socket->Drop();
    m_socket.reset();
    if (m_events) m_events->Close();
    m_events.reset();
}

// Does not wait for an init message, as a reconnect brings none. Success means an open socket, an
// "initialized" event in the stream, or one completed poll, which may already have queued missed
// calls.
bool HubTestClient::Reconnect() {
    std::string query = "&messageId=" + UrlEncode(m_cursor);
    if (!m_groupsToken.empty()) query += "&groupsToken=" + UrlEncode(m_groupsToken);
    switch (m_transport) {
        case TestTransport::WebSockets:
            m_socket = std::make_unique<TestWebSocket>(m_io, m_port, Url("reconnect") + query);
            return m_socket->open();
        case TestTransport::ServerSentEvents:
            m_events = std::make_unique<TestStream>(m_io, m_port, Verb::get, Url("reconnect") + query);
            // The new stream has its own body, and TakeEvents must read it from the beginning.
            m_eventsRead = 0;
            return m_events->ReadUntil(
                [](const std::string& body) { return body.find("initialized") != body.npos; });
        case TestTransport::LongPolling:
            // Poll puts the cursor and groups token into its form, so the query built above is not
            // needed here.
            return Poll("reconnect", kWait);
    }
    return false;
}

HttpReply HubTestClient::Abort() {
    return m_http->Post(Url("abort"), "");
}

bool HubTestClient::WaitTransportClosed(std::chrono::milliseconds limit) {
    if (m_socket) return m_socket->WaitClosed(limit);
    if (m_events) return m_events->ReadToEnd(limit);
    return false;
}

// Reads until `enough` holds, testing it first so that frames already taken cost no reading. One
// deadline covers all rounds: with a limit of 100 ms and 60 ms spent on a first frame, the next
// read gets 40.
bool HubTestClient::ReadFrames(std::chrono::milliseconds limit, const std::function<bool()>& enough) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!enough()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left <= 0ms) return false;
        switch (m_transport) {
            case TestTransport::WebSockets: {
                if (!m_socket) return false;
                auto text = m_socket->Read(left);
                if (!text) return false;
                boost::system::error_code ec;
                auto frame = json::parse(*text, ec);
                if (!ec) Take(frame);
                break;
            }
            case TestTransport::ServerSentEvents:
                if (!m_events) return false;
                // TakeEvents serves as the stop condition, so the read returns after each batch of
                // new frames and `enough` is asked again. Keep-alives do not count as new.
                m_events->ReadUntil([this](const std::string&) { return TakeEvents(); }, left);
                // An ended stream brings nothing more, but its last event may still have been the
                // one wanted.
                if (m_events->finished() && !enough()) return false;
                break;
            case TestTransport::LongPolling:
                // A poll can come back without the awaited call; the loop then polls again with
                // the time left.
                if (!Poll("poll", left)) return false;
                break;
        }
    }
    return true;
}

// For example {"C":"x","S":1,"M":[]} moves the cursor to "x" and marks the client initialized but
// queues nothing.
void HubTestClient::Take(const json::value& value) {
    if (!value.is_object()) return;
    const json::object& frame = value.get_object();
    // A frame with "I" and no "P" is an invocation result and holds nothing else to take. Any
    // other object is handled as a push frame below.
    if (const auto* id = frame.if_contains("I"); id && !frame.contains("P")) {
        m_results[std::string(id->as_string())] = frame;
        return;
    }
    // Fields missing from a frame leave the stored values as they were.
    if (const auto* cursor = frame.if_contains("C")) m_cursor = std::string(cursor->as_string());
    if (const auto* groups = frame.if_contains("G")) m_groupsToken = std::string(groups->as_string());
    if (const auto* initialized = frame.if_contains("S"); initialized && *initialized == 1)
        m_initialized = true;
    if (const auto* messages = frame.if_contains("M")) {
        for (const auto& message : messages->as_array()) m_calls.push_back(message.as_object());
    }
}

// Takes every complete "data:" event not yet seen; true when one brought something new.
bool HubTestClient::TakeEvents() {
    // m_eventsRead points just past the last complete event, so a half-received one waits for its
    // blank line. With "data: initialized", "data: {}" and their blank lines in the body, it moves
    // to 19 and then 29, and the result is still false.
    const std::string& body = m_events->body();
    bool taken = false;
    for (;;) {
        auto end = body.find("\n\n", m_eventsRead);
        if (end == std::string::npos) break;
        std::string event = body.substr(m_eventsRead, end - m_eventsRead);
        m_eventsRead = end + 2;
        if (event.rfind("data: ", 0) != 0) continue;
        std::string data = event.substr(6);
        if (data == "initialized" || data == "{}") continue;
        boost::system::error_code ec;
        auto frame = json::parse(data, ec);
        if (!ec) {
            Take(frame);
            taken = true;
        }
    }
    return taken;
}

// Each poll uses a connection of its own and reads the response to its end. Leaving early on a
// timeout destroys the stream and with it the connection.
bool HubTestClient::Poll(std::string_view action, std::chrono::milliseconds limit) {
    std::string form = "messageId=" + UrlEncode(m_cursor);
    if (!m_groupsToken.empty()) form += "&groupsToken=" + UrlEncode(m_groupsToken);
    TestStream poll(m_io, m_port, Verb::post, Url(action), form);
    if (!poll.ReadToEnd(limit) || poll.status() != 200) return false;
    std::string body = poll.body();
    // Padding spaces may precede the JSON. If the body is nothing but spaces the search gives
    // npos, the whole body is erased, and parsing fails.
    body.erase(0, body.find_first_not_of(' '));
    boost::system::error_code ec;
    auto frame = json::parse(body, ec);
    if (ec) return false;
    Take(frame);
    return true;
}

}  // namespace service::testing
