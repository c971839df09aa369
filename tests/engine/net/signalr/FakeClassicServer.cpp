/*
 * Runs a scripted SignalR endpoint for tests. Each accepted socket becomes an Exchange, which
 * reads one request, records it, copies the script under the mutex and then replies, streams
 * events, waits as a held poll or hands its stream to a SocketSession. Test-thread setters change
 * the script under that same mutex, whereas Push and DropTransports post their work to the server
 * thread, which alone touches the live transports. Sessions refer to Impl without owning it, so
 * the server must be stopped before Impl goes.
 */
#include "FakeClassicServer.h"

#include <deque>
#include <mutex>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/parse_query.hpp>

#include "tests/support/LoopbackServer.h"

namespace enginetest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {
class Exchange;
class SocketSession;
}  // namespace

struct FakeClassicServer::Impl {
    testsupport::LoopbackServer server;

    // The script and the records, shared with the test thread.
    mutable std::mutex mutex;
    std::string negotiation = Negotiation();
    int negotiationStatus = 200;
    std::string start = "{ \"Response\": \"started\" }";
    int startStatus = 200;
    // Keyed by the name in the "transport" query parameter, such as "webSockets"; the value is the
    // HTTP status to answer.
    std::map<std::string, int> refused;
    std::string initMessage = Init();
    // 0 lets reconnects through; any other value is sent as their status.
    int reconnectStatus = 0;
    std::function<std::string(const std::string&)> onInvoke;
    std::vector<Request> requests;
    std::vector<std::string> invocations;

    // Live transports: server thread only.
    std::vector<std::weak_ptr<SocketSession>> sockets;
    std::vector<std::shared_ptr<Exchange>> streams;  // nothing else holds an event stream
    // One slot: a poll that has to wait takes the place of one held before it.
    std::shared_ptr<Exchange> heldPoll;
    std::deque<std::string> pollQueue;

    std::string Invoke(const std::string& invocation) {
        std::function<std::string(const std::string&)> handler;
        {
            // The lock covers only the record and the copy of the handler. The handler then runs
            // unlocked, so it may call methods that take this mutex, such as Invocations(),
            // without deadlocking.
            std::lock_guard lock(mutex);
            invocations.push_back(invocation);
            handler = onInvoke;
        }
        return handler ? handler(invocation) : std::string();
    }
};

namespace {

// Writes queued texts one after another on any stream.
class Outbox {
public:
    using Write = std::function<void(const std::string&)>;
    void Push(std::string text, const Write& write) {
        m_queue.push_back(std::move(text));
        // A size of 1 means nothing was being written. With three quick pushes, the first starts a
        // write and the other two wait for Next, because a stream must not have two overlapping
        // writes.
        if (m_queue.size() == 1) write(m_queue.front());
    }
    // After a write completes: the next one, if any.
    void Next(const Write& write) {
        // The written text is removed only now, since the pending write's buffer points into it.
        // Appending to a deque leaves that reference valid.
        m_queue.pop_front();
        if (!m_queue.empty()) write(m_queue.front());
    }

private:
    std::deque<std::string> m_queue;
};

// Lives as long as a pending operation holds it: the handlers capture a shared_ptr, while the
// server keeps only a weak_ptr. When a read fails, no new one is issued and the session can go
// away.
class SocketSession : public std::enable_shared_from_this<SocketSession> {
public:
    SocketSession(FakeClassicServer::Impl& server, beast::tcp_stream stream)
        : m_server(server), m_ws(std::move(stream)) {}

    // A push is owed to the socket from the moment its request is read: the client may hear the
    // upgrade answer before the accept's own completion runs here, and push right away.
    void Start(const http::request<http::string_body>& request, std::string first) {
        m_server.sockets.push_back(shared_from_this());
        m_ws.async_accept(request, [self = shared_from_this(), first](error_code ec) {
            if (ec) return;
            self->m_open = true;
            if (!first.empty()) self->Send(first);
            // Early pushes follow the init message, in the order they came. m_open is already
            // true, so Send passes them to the outbox instead of back to m_early.
            for (auto& text : std::exchange(self->m_early, {})) self->Send(std::move(text));
            self->Read();
        });
    }

    void Send(std::string text) {
        if (!m_open) return m_early.push_back(std::move(text));
        m_outbox.Push(std::move(text), Writer());
    }

    // Closes the TCP socket without a WebSocket close frame, so the client sees a broken
    // connection rather than an orderly end.
    void Drop() {
        error_code ignored;
        beast::get_lowest_layer(m_ws).socket().close(ignored);
    }

private:
    Outbox::Write Writer() {
        return [self = shared_from_this()](const std::string& text) {
            self->m_ws.text(true);
            self->m_ws.async_write(asio::buffer(text), [self](error_code ec, std::size_t) {
                // After a failed write the queue is left as it is: its front stays, so later
                // pushes pile up without starting another write.
                if (!ec) self->m_outbox.Next(self->Writer());
            });
        };
    }

    void Read() {
        m_ws.async_read(m_buffer, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return;
            std::string text = beast::buffers_to_string(self->m_buffer.data());
            // Without this the next frame would be appended to the one just handled, and both
            // would be passed to Invoke as one text.
            self->m_buffer.consume(self->m_buffer.size());
            if (std::string reply = self->m_server.Invoke(text); !reply.empty()) self->Send(reply);
            self->Read();
        });
    }

    FakeClassicServer::Impl& m_server;
    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_buffer;
    Outbox m_outbox;
    bool m_open = false;
    std::vector<std::string> m_early;
};

// Keeps the path encoded but decodes the query; a repeated parameter keeps its last value. If the
// target doesn't parse, path, action and query stay empty.
FakeClassicServer::Request Record(const http::request<http::string_body>& request) {
    FakeClassicServer::Request record;
    record.method = std::string(request.method_string());
    std::string_view target = request.target();
    record.target = std::string(target);
    auto parsed = boost::urls::parse_origin_form(target);
    if (parsed) {
        record.path = std::string(parsed->encoded_path());
        for (auto param : parsed->params()) record.query[param.key] = param.value;
    }
    // "/signalr/poll" gives "poll". With no slash, rfind returns npos, which wraps to 0 when 1 is
    // added, so the whole path is taken.
    record.action = record.path.substr(record.path.rfind('/') + 1);
    record.body = request.body();
    return record;
}

// Returns the first field of that name, or an empty string if it is missing or the body doesn't
// parse. Form rules apply: "a+b" decodes to "a b", and "%2B" to "+".
std::string FormField(const std::string& body, const std::string& name) {
    auto params = boost::urls::parse_query(body);
    if (!params) return {};
    boost::urls::encoding_opts form;
    form.space_as_plus = true;
    for (auto param : *params) {
        if (param.key.decode(form) == name) return param.value.decode(form);
    }
    return {};
}

// One HTTP request, answered at once, held (a poll), streamed (events) or upgraded.
class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(FakeClassicServer::Impl& server, tcp::socket socket)
        : m_server(server), m_stream(std::move(socket)) {}

    // The handler's shared_ptr keeps the exchange alive until the request is read. Afterwards it
    // lives through a pending write, the streams list or heldPoll; otherwise the connection ends
    // with it.
    void Start() {
        http::async_read(m_stream, m_buffer, m_request,
                         [self = shared_from_this()](error_code ec, std::size_t) {
                             if (!ec) self->Handle();
                         });
    }

    void Reply(int status, std::string body) {
        // Shared with the completion handler because async_write needs the message to exist until
        // it is done. The socket is then closed, so each connection serves one request.
        auto response =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
        response->set(http::field::content_type, "application/json; charset=UTF-8");
        response->body() = std::move(body);
        response->keep_alive(false);
        response->prepare_payload();
        http::async_write(m_stream, *response,
                          [self = shared_from_this(), response](error_code, std::size_t) { self->Drop(); });
    }

    void Event(std::string text, const std::string& ending) {
        m_outbox.Push("data: " + text + ending, Writer());
    }

    void Drop() {
        error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.socket().close(ignored);
    }

private:
    Outbox::Write Writer() {
        return [self = shared_from_this()](const std::string& text) {
            asio::async_write(self->m_stream, asio::buffer(text), [self](error_code ec, std::size_t) {
                if (!ec) self->m_outbox.Next(self->Writer());
            });
        };
    }

    void Handle() {
        auto record = Record(m_request);
        std::string transport = record.Query("transport");
        int refusal = 0, negotiationStatus, startStatus, reconnectStatus;
        std::string negotiation, start, init;
        {
            // Everything needed from the script is copied in one locked block, so a request sees
            // one consistent state. The lock must be released before "send" is handled, because
            // Invoke takes the same mutex.
            std::lock_guard lock(m_server.mutex);
            // Recorded before any answer goes out, so a test that has seen the reply will find the
            // request in Requests().
            m_server.requests.push_back(record);
            if (auto found = m_server.refused.find(transport); found != m_server.refused.end()) {
                refusal = found->second;
            }
            negotiationStatus = m_server.negotiationStatus;
            negotiation = m_server.negotiation;
            startStatus = m_server.startStatus;
            start = m_server.start;
            reconnectStatus = m_server.reconnectStatus;
            init = m_server.initMessage;
        }
        const std::string& action = record.action;
        // These four are answered before the refusal check, so refusing a transport affects only
        // its connect and reconnect requests.
        if (action == "negotiate") return Reply(negotiationStatus, negotiation);
        if (action == "start") return Reply(startStatus, start);
        if (action == "abort") return Reply(200, "");
        if (action == "send") return Reply(200, m_server.Invoke(FormField(m_request.body(), "data")));
        bool reconnect = action == "reconnect";
        if (action != "connect" && !reconnect && action != "poll") return Reply(404, "");
        // Comes before the reconnect status, so for a refused transport this status wins.
        if (refusal && action != "poll") return Reply(refusal, "refused");
        if (reconnect && reconnectStatus) return Reply(reconnectStatus, "");
        std::string first = action == "connect" ? init : std::string();

        if (transport == "webSockets") {
            if (!websocket::is_upgrade(m_request)) return Reply(400, "Not a valid web socket request.");
            // The stream moves to the session, so this exchange must not use m_stream again.
            // m_request stays valid for the call because the read handler still holds the
            // exchange.
            std::make_shared<SocketSession>(m_server, std::move(m_stream))->Start(m_request, first);
            return;
        }
        if (transport == "serverSentEvents") {
            m_server.streams.push_back(shared_from_this());
            // The response head goes through the outbox like the events, which keeps it ahead of
            // them. It has no content length: the body lasts until the connection closes.
            m_outbox.Push("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n",
                          Writer());
            Event("initialized", "\n\n");
            if (!first.empty()) Event(first, "\n\n");
            return;
        }
        if (transport == "longPolling") {
            if (!first.empty()) return Reply(200, first);
            if (action == "connect") {
                // With no init message the connect request itself waits, without looking at
                // pollQueue, and the next Push becomes its answer.
                m_server.heldPoll = shared_from_this();  // withheld init
                return;
            }
            if (!m_server.pollQueue.empty()) {
                // One queued text answers one poll, oldest first; a long-polling reconnect takes
                // this path too.
                std::string next = std::move(m_server.pollQueue.front());
                m_server.pollQueue.pop_front();
                return Reply(200, "   " + next);  // with keep-alive spaces before it, as servers send
            }
            m_server.heldPoll = shared_from_this();
            return;
        }
        Reply(400, "Protocol error: Unknown transport.");
    }

    FakeClassicServer::Impl& m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    http::request<http::string_body> m_request;
    Outbox m_outbox;
};

}  // namespace

std::string FakeClassicServer::Request::Query(const std::string& name) const {
    auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

// Defaults are replaced in place and unknown names are appended. Values are inserted unescaped, so
// a string needs its own quotes: {"KeepAliveTimeout", "6"} gives "KeepAliveTimeout":6, a number.
std::string FakeClassicServer::Negotiation(const std::vector<std::pair<std::string, std::string>>& members) {
    std::vector<std::pair<std::string, std::string>> reply = {
        {"Url", "\"/signalr\""},
        {"ConnectionToken", std::string("\"") + kToken + "\""},
        {"ConnectionId", "\"conn-1\""},
        {"KeepAliveTimeout", "null"},
        {"DisconnectTimeout", "30.0"},
        {"ConnectionTimeout", "110.0"},
        {"TryWebSockets", "true"},
        {"ProtocolVersion", "\"1.5\""},
        {"TransportConnectTimeout", "5.0"},
        {"LongPollDelay", "0.0"},
    };
    for (const auto& [name, value] : members) {
        auto found = std::find_if(reply.begin(), reply.end(), [&](const auto& m) { return m.first == name; });
        if (found != reply.end()) {
            found->second = value;
        } else {
            reply.emplace_back(name, value);
        }
    }
    std::string text = "{";
    for (const auto& [name, value] : reply) {
        // A length above 1 means that a member already follows the opening brace.
        if (text.size() > 1) text.append(",");
        text.append("\"").append(name).append("\":").append(value);
    }
    return text.append("}");
}

FakeClassicServer::FakeClassicServer() : m_impl(std::make_shared<Impl>()) {
    // Captures a plain pointer, since a shared_ptr kept by the server that Impl itself owns would
    // form a cycle.
    m_impl->server.Start([impl = m_impl.get()](tcp::socket socket) {
        std::make_shared<Exchange>(*impl, std::move(socket))->Start();
    });
}

FakeClassicServer::~FakeClassicServer() {
    // Must come before m_impl is released: the accept handler, posted tasks and sessions all reach
    // Impl by plain pointer or reference.
    m_impl->server.Stop();
}

std::string FakeClassicServer::Url(const std::string& path) const {
    return m_impl->server.Url("http", path);
}

void FakeClassicServer::SetNegotiation(std::string body, int status) {
    // As with the other setters, the change applies to requests handled from now on; one that has
    // already copied the script keeps the old values.
    std::lock_guard lock(m_impl->mutex);
    m_impl->negotiation = std::move(body);
    m_impl->negotiationStatus = status;
}

void FakeClassicServer::SetStart(std::string body, int status) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->start = std::move(body);
    m_impl->startStatus = status;
}

void FakeClassicServer::RefuseTransport(const std::string& transport, int status) {
    std::lock_guard lock(m_impl->mutex);
    // A second call for the same transport replaces the status, and 0 lifts the refusal, as Handle
    // tests it as a flag.
    m_impl->refused[transport] = status;
}

void FakeClassicServer::SetInitMessage(std::string message) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->initMessage = std::move(message);
}

void FakeClassicServer::RefuseReconnects(int status) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->reconnectStatus = status;
}

// The handler runs on the server thread, so state it shares with the test needs its own
// synchronization. An empty function turns replies off.
void FakeClassicServer::OnInvoke(std::function<std::string(const std::string&)> handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->onInvoke = std::move(handler);
}

void FakeClassicServer::Push(const std::string& text, const std::string& sseEnding) {
    // Posted because the transport lists have no lock and belong to the server thread. The call
    // may return before anything is sent.
    m_impl->server.Post([impl = m_impl.get(), text, sseEnding] {
        for (auto& weak : impl->sockets) {
            if (auto socket = weak.lock()) socket->Send(text);
        }
        for (auto& stream : impl->streams) stream->Event(text, sseEnding);
        // Emptying the slot first means one poll gets one text. With no poll held the text is
        // queued, even if a socket or stream has just taken it, so a later poll would receive it
        // too.
        if (auto poll = std::exchange(impl->heldPoll, nullptr)) {
            poll->Reply(200, text);
        } else {
            impl->pollQueue.push_back(text);
        }
    });
}

void FakeClassicServer::DropTransports() {
    m_impl->server.Post([impl = m_impl.get()] {
        for (auto& weak : impl->sockets) {
            if (auto socket = weak.lock()) socket->Drop();
        }
        for (auto& stream : impl->streams) stream->Drop();
        // Forgetting the transports keeps later pushes from reaching them. Texts in pollQueue are
        // left, so they survive the drop.
        impl->sockets.clear();
        impl->streams.clear();
        if (auto poll = std::exchange(impl->heldPoll, nullptr)) poll->Drop();
    });
}

std::vector<FakeClassicServer::Request> FakeClassicServer::Requests() const {
    // Returns a copy, so the caller can go through it while the server thread records more.
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

std::vector<FakeClassicServer::Request> FakeClassicServer::Requests(const std::string& action) const {
    std::vector<Request> matching;
    for (auto& request : Requests()) {
        // Moving is harmless to the records, because the loop runs over the copy made by
        // Requests().
        if (request.action == action) matching.push_back(std::move(request));
    }
    return matching;
}

std::vector<std::string> FakeClassicServer::Invocations() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->invocations;
}

}  // namespace enginetest
