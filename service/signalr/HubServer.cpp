/*
 * Answers a hub server's HTTP requests and manages the life of its connections. Handle picks a
 * step by path, Admit checks the request as far as that step needs, and the step replies or hands
 * over to a transport. What hubs push goes through HubContext to the backplane, or straight to
 * Deliver, which fills the buffers of the connections it is for. A connection left without a
 * transport is removed by Drop after the disconnect time-out. The maps of hubs, connections and
 * groups are shared by all this without a lock, so calls must not overlap on several threads.
 */
#include "service/signalr/HubServer.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <charconv>
#include <cmath>

#include "service/signalr/HubInvocation.h"
#include "service/signalr/LongPollingTransport.h"
#include "service/signalr/ServerSentEventsTransport.h"
#include "service/signalr/WebSocketTransport.h"

namespace service::signalr {

namespace asio = boost::asio;
namespace json = boost::json;
using http::Status;

namespace {

constexpr std::string_view kJson = "application/json; charset=UTF-8";
constexpr std::string_view kText = "text/plain; charset=UTF-8";
// OnNegotiate and Admit share this purpose, GroupsToken and RestoreGroups the next one; the
// protecting and the unprotecting side must pass the same text.
constexpr std::string_view kConnectionPurpose = "connectionToken";
constexpr std::string_view kGroupsPurpose = "groupsToken";

// Seconds as the negotiate reply writes them: 20.0, 0.5.
std::string Seconds(double value) {
    // to_chars writes the shortest text that reads back as the same value: 110 gives "110" and
    // gets ".0" added, while 100000 gives "1e+05" and stays as it is.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// clientProtocol clamped to [1.2, 2.0]; anything unreadable is 1.2.
std::pair<int, int> ProtocolVersion(std::string_view requested) {
    int major = 0, minor = 0;
    auto dot = requested.find('.');
    bool parsed = false;
    if (dot != std::string_view::npos) {
        // Both numbers must fill their side of the dot: "1.5" gives {1, 5}, while "1.5.1" stops at
        // its second dot and becomes 1.2. The parts compare as integers, so 1.10 is above 1.4.
        auto a = std::from_chars(requested.data(), requested.data() + dot, major);
        auto b = std::from_chars(requested.data() + dot + 1, requested.data() + requested.size(), minor);
        parsed = a.ec == std::errc() && a.ptr == requested.data() + dot && b.ec == std::errc() &&
                 b.ptr == requested.data() + requested.size();
    }
    std::pair<int, int> version{major, minor};
    if (!parsed || version < std::pair{1, 2}) return {1, 2};
    if (version > std::pair{2, 0}) return {2, 0};
    return version;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return ToLower(a) == ToLower(b);
}

// Both kinds of token start with the connection id and a colon: "id:" from OnNegotiate, "id:[...]"
// from GroupsToken. A text without a colon, or with nothing before it, names no connection.
std::optional<std::string> ConnectionIdOf(std::string_view plain) {
    auto colon = plain.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    return std::string(plain.substr(0, colon));
}

}  // namespace

// Pushes and groups on behalf of one hub; its groups are named "<hub>.<group>" server-wide.
class HubServer::HubContext : public HubClients {
public:
    HubContext(HubServer& server, std::string hubName)
        : m_server(server), m_hubName(std::move(hubName)), m_hubKey(ToLower(m_hubName)) {}

    void Client(const std::string& connectionId, std::string_view method, json::array args) override {
        Send(BackplaneMessage::To::Connection, connectionId, method, std::move(args));
    }

    void Group(std::string_view group, std::string_view method, json::array args) override {
        Send(BackplaneMessage::To::Group, GroupName(group), method, std::move(args));
    }

    void All(std::string_view method, json::array args) override {
        Send(BackplaneMessage::To::All, {}, method, std::move(args));
    }

    void AddToGroup(const std::string& connectionId, std::string_view group) override {
        // Only connections held by this server are found; for another id the call does nothing.
        if (auto connection = m_server.Find(connectionId)) m_server.Join(*connection, GroupName(group));
    }

    void RemoveFromGroup(const std::string& connectionId, std::string_view group) override {
        if (auto connection = m_server.Find(connectionId)) m_server.Leave(*connection, GroupName(group));
    }

private:
    // Group names keep their case: hub "ChatHub" and group "room" give "ChatHub.room".
    // RestoreGroups gets the hub back by cutting at the first dot.
    std::string GroupName(std::string_view group) const { return m_hubName + "." + std::string(group); }

    // On a backplane every push goes out through it, to whichever node holds the connections;
    // alone, the server delivers it to its own at once.
    void Send(BackplaneMessage::To to, std::string target, std::string_view method, json::array args) {
        // The id starts as 0: without a backplane Deliver does not read it, and with one the
        // number is the backplane's to give.
        BackplaneMessage message{0, to, std::move(target), m_hubKey, Payload(method, std::move(args))};
        if (m_server.m_backplane) {
            m_server.m_backplane->Publish(std::move(message));
        } else {
            m_server.Deliver(message);
        }
    }

    std::string Payload(std::string_view method, json::array args) const {
        json::object call;
        call["H"] = m_hubName;
        call["M"] = method;
        call["A"] = std::move(args);
        return json::serialize(call);
    }

    HubServer& m_server;
    // The hub's own spelling goes into group names and the H field; the lower-case key is what
    // gets compared with the hubs a connection named.
    std::string m_hubName;
    std::string m_hubKey;
};

HubServer::HubServer(asio::any_io_executor executor, HubServerSettings settings, std::string tokenKey,
                     std::string basePath)
    : m_executor(std::move(executor)),
      m_settings(settings),
      m_basePath(std::move(basePath)),
      m_protection(std::move(tokenKey)) {}

HubServer::~HubServer() = default;

// The hub gets a plain pointer to its context, so the entry owns the two together. Adding a hub
// whose name differs only in case from an earlier one replaces that one.
void HubServer::AddHub(std::shared_ptr<Hub> hub) {
    auto context = std::make_unique<HubContext>(*this, hub->Name());
    hub->m_clients = context.get();
    std::string key = ToLower(hub->Name());
    m_hubs[key] = HubEntry{std::move(hub), std::move(context)};
}

// Call this before connections are made: FindOrCreate fixes a connection's way of numbering by
// whether there is a backplane at that moment. The server must already be held by a shared_ptr, or
// the weak pointer below is empty and messages go nowhere.
void HubServer::SetBackplane(std::shared_ptr<Backplane> backplane) {
    m_backplane = std::move(backplane);
    // The server owns the backplane, so a strong pointer in a callback the backplane keeps would
    // let the two hold each other alive.
    m_backplane->Start([weakSelf = weak_from_this()](const BackplaneMessage& message) {
        if (auto self = weakSelf.lock()) self->Deliver(message);
    });
}

bool HubServer::IsFor(const Connection& connection, const BackplaneMessage& message) {
    switch (message.to) {
        case BackplaneMessage::To::Connection:
            // Knowing the id is not enough: the connection must also have named the sending hub.
            return message.target == connection.Id() && connection.hubs().count(message.hub) > 0;
        case BackplaneMessage::To::Group:  // a group's name says its hub
            return connection.groups().count(message.target) > 0;
        case BackplaneMessage::To::All:
            return connection.hubs().count(message.hub) > 0;
    }
    return false;
}

void HubServer::Deliver(const BackplaneMessage& message) {
    // The backplane's number, or alone, the connection's next.
    auto push = [&](Connection& connection) {
        if (m_backplane) {
            connection.Push(message.payload, message.id);
        } else {
            connection.Push(message.payload);
        }
    };
    switch (message.to) {
        case BackplaneMessage::To::Connection:
            if (auto connection = Find(message.target); connection && IsFor(*connection, message))
                push(*connection);
            break;
        case BackplaneMessage::To::Group:
            // Join, Leave and Drop keep m_groups in step with the connections' own sets, so IsFor
            // need not be asked again for each member.
            if (auto members = m_groups.find(message.target); members != m_groups.end()) {
                for (const auto& id : members->second) {
                    if (auto connection = Find(id)) push(*connection);
                }
            }
            break;
        case BackplaneMessage::To::All:
            for (auto& [id, connection] : m_connections) {
                if (IsFor(*connection, message)) push(*connection);
            }
            break;
    }
}

// Fetches what was published after `cursor` and adds what is for this connection. Deliver may push
// newer messages while this waits; Push sorts by number and skips repeats, so neither the order
// nor an overlap of the two matters.
asio::awaitable<void> HubServer::CatchUp(Connection& connection, std::uint64_t cursor) {
    auto recent = co_await asio::async_initiate<const asio::use_awaitable_t<>&,
                                                void(std::optional<std::vector<BackplaneMessage>>)>(
        [this, cursor](auto handler) {
            // The completion handler may be move-only, but std::function needs something it can
            // copy, so the handler goes behind a shared_ptr.
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            m_backplane->Since(cursor, [shared](std::optional<std::vector<BackplaneMessage>> messages) {
                std::move (*shared)(std::move(messages));
            });
        },
        asio::use_awaitable);
    // What the backplane no longer holds is lost: the connection goes on from here, as a fresh
    // one, and the client reads again what it shows after a reconnect.
    if (!recent) co_return;
    for (const auto& message : *recent) {
        if (IsFor(connection, message)) connection.Push(message.payload, message.id);
    }
}

// With base path "/hub" this takes "/hub" and "/HUB/send" but not "/hubs". The base path must not
// end in a slash, since the character after it has to be one. Handle relies on this check when it
// cuts the base path off.
bool HubServer::Handles(std::string_view path) const {
    if (path.size() < m_basePath.size() ||
        !EqualsIgnoringCase(path.substr(0, m_basePath.size()), m_basePath)) {
        return false;
    }
    return path.size() == m_basePath.size() || path[m_basePath.size()] == '/';
}

void HubServer::Stop() {
    if (m_backplane) m_backplane->Stop();
    // Emptied before any transport is closed: one that detaches while closing then finds its
    // connection unregistered, and Detach arms no timer. The local map keeps the connections alive
    // through the loop. Hubs get no OnDisconnected from here.
    auto connections = std::move(m_connections);
    m_connections.clear();
    m_groups.clear();
    for (auto& [id, connection] : connections) {
        connection->CancelDisconnect();
        if (Transport* transport = connection->transport()) transport->Close();
    }
}

std::size_t HubServer::TransportCount() const {
    std::size_t count = 0;
    for (const auto& [id, connection] : m_connections) count += connection->transport() != nullptr;
    return count;
}

void HubServer::Drain() {
    // From now on OnNegotiate and Connect answer 503, while the other steps go on working and
    // connections stay registered.
    m_draining = true;
    for (auto& [id, connection] : m_connections) {
        if (Transport* transport = connection->transport()) transport->Shutdown();
    }
}

// One request on its way through the steps: what Admit has read and checked so far.
struct HubServer::Request {
    explicit Request(http::HttpExchange& exchange) : exchange(exchange) {}

    // A field of the query, else of the form body: long polling and /send carry fields in a
    // form body whatever the content type says, and the query wins where both have one.
    std::string Field(std::string_view name) const {
        // Presence decides, so an empty value in the query still hides one in the form. The form
        // is empty until Admit has accepted the token.
        if (const std::string* value = exchange.query().Find(name)) return *value;
        return form.Get(name);
    }

    http::HttpExchange& exchange;
    std::set<std::string> hubs;  // named by connectionData, lower case
    TransportKind transport = TransportKind::LongPolling;
    std::string connectionId;
    http::FormData form;
    std::shared_ptr<Connection> connection;
    bool known = false;  // the connection was known before this request
};

// What a step needs checked before it runs; each stage includes the ones before it.
enum class HubServer::Needs {
    HubNames,    // no JSONP, and connectionData names hubs this server has
    Token,       // a known transport and a connection token of this server
    Connection,  // the connection, found or made, with its hubs and restored groups
    Transport,   // a WebSocket request is an upgrade
};

struct HubServer::Route {
    std::string_view path;  // after the base path, lower case
    Needs needs;
    asio::awaitable<void> (HubServer::*step)(Request&);
};

const HubServer::Route& HubServer::RouteFor(std::string_view path) {
    static const Route kRoutes[] = {
        {"/negotiate", Needs::HubNames, &HubServer::OnNegotiate},
        {"/ping", Needs::HubNames, &HubServer::OnPing},
        {"/abort", Needs::Token, &HubServer::OnAbort},
        {"/start", Needs::Connection, &HubServer::OnStart},
        {"/send", Needs::Transport, &HubServer::OnSend},
        {"/connect", Needs::Transport, &HubServer::OnConnect},
        {"/reconnect", Needs::Transport, &HubServer::OnReconnect},
    };
    // Long polling takes any other path as a poll.
    static const Route kPoll{{}, Needs::Transport, &HubServer::OnPoll};
    // The match is exact, on a path Handle has already lower-cased, so an empty path or "/send/"
    // falls through to the poll.
    for (const Route& route : kRoutes) {
        if (route.path == path) return route;
    }
    return kPoll;
}

asio::awaitable<void> HubServer::Handle(http::HttpExchange& exchange) {
    auto self = shared_from_this();  // the server stays while one of its steps is pending
    const Route& route = RouteFor(ToLower(std::string_view(exchange.path()).substr(m_basePath.size())));
    // Lives in this coroutine's frame until the step has ended, which is why Admit and the steps
    // can take it by reference.
    Request request(exchange);
    if (co_await Admit(request, route.needs)) co_await (this->*route.step)(request);
    // A connection that only ever sent /start or /send, or whose long poll just ended,
    // still goes after the disconnect time-out.
    const std::shared_ptr<Connection>& connection = request.connection;
    // An armed wait is left alone, so a client that does nothing but send does not push its
    // deadline back. The Find test leaves out a connection dropped in the meantime, and a
    // transport attached later cancels the wait through Attach.
    if (connection && !connection->transport() && !connection->disconnectArmed() &&
        Find(connection->Id()) == connection)
        ArmDisconnect(connection);
}

// Fills the request stage by stage, in the order of Needs, and returns true as soon as the step's
// stage is reached. When it returns false the refusal has already been sent, so the caller must
// not reply again.
asio::awaitable<bool> HubServer::Admit(Request& request, Needs needs) {
    http::HttpExchange& exchange = request.exchange;
    const auto& query = exchange.query();
    if (query.Contains("callback")) {
        http::Response forbidden{Status::forbidden, 11};
        forbidden.reason("Forbidden: JSONP is disabled.");
        co_await exchange.Reply(std::move(forbidden));
        co_return false;
    }
    // connectionData names the hubs; it is checked on every request, negotiate included.
    auto hubs = ReadHubNames(query.Get("connectionData"));
    if (!hubs) {
        co_await exchange.Reply(Status::internal_server_error, kText, hubs.Error());
        co_return false;
    }
    request.hubs = std::move(*hubs);
    if (needs == Needs::HubNames) co_return true;

    // Transport and token are read from the query alone; the form body is parsed only after the
    // token has been accepted.
    std::string transportName = ToLower(query.Get("transport"));
    if (transportName == "websockets") {
        request.transport = TransportKind::WebSockets;
    } else if (transportName == "serversentevents") {
        request.transport = TransportKind::ServerSentEvents;
    } else if (transportName == "longpolling") {
        request.transport = TransportKind::LongPolling;
    } else {
        co_await exchange.Reply(Status::bad_request, kText, "Protocol error: Unknown transport.");
        co_return false;
    }
    const std::string* token = query.Find("connectionToken");
    if (!token || token->empty()) {
        co_await exchange.Reply(Status::bad_request, kText, "Protocol error: Missing connection token.");
        co_return false;
    }
    auto plain = m_protection.Unprotect(*token, kConnectionPurpose);
    std::optional<std::string> connectionId = plain ? ConnectionIdOf(*plain) : std::nullopt;
    if (!connectionId) {
        co_await exchange.Reply(Status::bad_request, kText, "The ConnectionId is in the incorrect format.");
        co_return false;
    }
    request.connectionId = std::move(*connectionId);
    // A body that does not parse as a form counts as an empty form instead of failing the request.
    request.form = http::FormData::Parse(exchange.request().body()).value_or(http::FormData());
    if (needs == Needs::Token) co_return true;

    // Must be read before FindOrCreate, which registers the id. Connect and OnPoll use it to tell
    // a connection held here from one just made for this request.
    request.known = Find(request.connectionId) != nullptr;
    request.connection = FindOrCreate(request.connectionId);
    // A request that names no hubs keeps those named earlier.
    if (!request.hubs.empty()) request.connection->SetHubs(request.hubs);
    if (std::string groupsToken = request.Field("groupsToken"); !groupsToken.empty())
        RestoreGroups(*request.connection, groupsToken);
    if (needs == Needs::Connection) co_return true;

    // The connection is registered by now even if the request is refused; Handle then arms its
    // time-out, so it does not stay for good.
    if (request.transport == TransportKind::WebSockets && !exchange.IsWebSocketUpgrade()) {
        co_await exchange.Reply(Status::bad_request, kText, "Not a valid web socket request.");
        co_return false;
    }
    co_return true;
}

// Turns [{"Name":"ChatHub"}] into {"chathub"}. Empty text is accepted and names no hubs; the first
// bad item ends the reading with an error. Keys are lower case, so "ChatHub" beside "chathub"
// counts as a duplicate.
wire::Result<std::set<std::string>> HubServer::ReadHubNames(std::string_view connectionData) const {
    using wire::Failure;
    std::set<std::string> hubs;
    if (connectionData.empty()) return hubs;
    boost::system::error_code ec;
    json::value parsed = json::parse(connectionData, ec);
    if (ec || !parsed.is_array()) return Failure("Invalid connection data.");
    for (const auto& item : parsed.get_array()) {
        const json::value* name = nullptr;
        if (const json::object* object = item.if_object()) {
            for (const auto& member : *object) {
                // Of several members that spell "name" in different cases, the last one counts.
                if (EqualsIgnoringCase(member.key(), "name")) name = &member.value();
            }
        }
        if (!name || !name->is_string()) return Failure("Invalid connection data.");
        std::string key = ToLower(json::string_view(name->get_string()));
        if (!m_hubs.count(key))
            return Failure("'" + std::string(name->get_string()) + "' Hub could not be resolved.");
        if (!hubs.insert(key).second) return Failure("Duplicate hub names found.");
    }
    return hubs;
}

// -- the steps -------------------------------------------------------------------------------

asio::awaitable<void> HubServer::OnNegotiate(Request& request) {
    http::HttpExchange& exchange = request.exchange;
    if (m_draining) {
        co_await exchange.Reply(Status::service_unavailable, kText, "The server is shutting down.");
        co_return;
    }
    // Nothing is registered here: the id travels in the token until a later request brings it back
    // and FindOrCreate makes the connection.
    std::string id = NewGuid();
    auto [major, minor] = ProtocolVersion(exchange.query().Get("clientProtocol"));
    // "/hub/negotiate" becomes "/hub". RouteFor has matched the ending, so the subtraction cannot
    // go below zero.
    std::string url =
        exchange.path().substr(0, exchange.path().size() - std::string_view("/negotiate").size());
    auto quote = [](std::string_view text) { return json::serialize(json::string(text)); };
    const auto& s = m_settings;
    // Assembled as text, which keeps numbers in the form Seconds gives them. A keep-alive of 10 is
    // announced as 20.0, twice the setting, and a missing one as null.
    std::string reply = "{\"Url\":" + quote(url) +
                        ",\"ConnectionToken\":" + quote(m_protection.Protect(id + ":", kConnectionPurpose)) +
                        ",\"ConnectionId\":" + quote(id) +
                        ",\"KeepAliveTimeout\":" + (s.KeepAlive ? Seconds(*s.KeepAlive * 2) : "null") +
                        ",\"DisconnectTimeout\":" + Seconds(s.DisconnectTimeout) +
                        ",\"ConnectionTimeout\":" + Seconds(s.ConnectionTimeout) +
                        ",\"TryWebSockets\":" + (s.TryWebSockets ? "true" : "false") +
                        ",\"ProtocolVersion\":" + quote(std::to_string(major) + "." + std::to_string(minor)) +
                        ",\"TransportConnectTimeout\":" + Seconds(s.TransportConnectTimeout) +
                        ",\"LongPollDelay\":" + Seconds(s.LongPollDelay) + "}";
    co_await exchange.Reply(Status::ok, kJson, std::move(reply));
}

asio::awaitable<void> HubServer::OnPing(Request& request) {
    co_await request.exchange.Reply(Status::ok, kJson, "{ \"Response\": \"pong\" }");
}

// Needs only the token stage, so no connection is made just to be aborted. An id unknown here gets
// the same empty 200.
asio::awaitable<void> HubServer::OnAbort(Request& request) {
    if (auto connection = Find(request.connectionId)) Drop(connection, true);
    co_await request.exchange.Reply(Status::ok, "text/plain", "");
}

asio::awaitable<void> HubServer::OnStart(Request& request) {
    // Connected acts once per connection, so a repeated /start just gets the reply again.
    Connected(*request.connection);
    co_await request.exchange.Reply(Status::ok, kJson, "{ \"Response\": \"started\" }");
}

asio::awaitable<void> HubServer::OnSend(Request& request) {
    // Here the form wins over the query, the other way round from Field.
    const std::string data =
        request.form.Contains("data") ? request.form.Get("data") : request.exchange.query().Get("data");
    std::string result = Invoke(*request.connection, data);
    // Only text that is no invocation leaves the result empty; an unknown hub or a failing method
    // is answered with 200 and an error inside the frame.
    if (result.empty()) {
        co_await request.exchange.Reply(Status::bad_request, kText, "Invalid hub invocation.");
    } else {
        co_await request.exchange.Reply(Status::ok, kJson, std::move(result));
    }
}

// Not a coroutine itself: it passes Connect's awaitable on to Handle, whose frame holds the
// request.
asio::awaitable<void> HubServer::OnConnect(Request& request) {
    return Connect(request, false);
}

asio::awaitable<void> HubServer::OnReconnect(Request& request) {
    return Connect(request, true);
}

asio::awaitable<void> HubServer::Connect(Request& request, bool reconnect) {
    http::HttpExchange& exchange = request.exchange;
    if (m_draining) {
        co_await exchange.Reply(Status::service_unavailable, kText, "The server is shutting down.");
        co_return;
    }
    const std::shared_ptr<Connection>& connection = request.connection;
    // A fresh connect starts after the newest message. A message id moves the start to what the
    // client saw last, and a reconnect without a readable one gets 0, hence the whole buffer.
    std::uint64_t cursor = connection->LastId();
    if (std::string messageId = request.Field("messageId"); !messageId.empty() || reconnect) {
        cursor = connection->ParseCursor(messageId);
        // Another node held the connection until now (it stopped, or the front sent the client
        // elsewhere): what was sent to it meanwhile is on the backplane.
        if (m_backplane && !request.known && !messageId.empty()) co_await CatchUp(*connection, cursor);
    }
    bool sendInit = !reconnect;
    // Before delayed start the hubs learn of the connection on connect; what they push then
    // follows the init message, whose cursor is already fixed.
    if (sendInit && ProtocolVersion(exchange.query().Get("clientProtocol")) < std::pair{1, 4})
        Connected(*connection);
    switch (request.transport) {
        case TransportKind::LongPolling:
            if (!reconnect) {
                // This connect is answered at once, with the cursor and no messages; messages
                // follow when the client polls with that cursor as its messageId.
                std::string frame = "{\"C\":" + json::serialize(json::string(connection->Cursor(cursor))) +
                                    ",\"S\":1,\"M\":[]}";
                co_await exchange.Reply(Status::ok, kJson, std::move(frame));
            } else {
                LongPollingTransport poll(Host(), connection, cursor);
                co_await poll.Poll(exchange, true);
            }
            break;
        case TransportKind::ServerSentEvents: {
            ServerSentEventsTransport events(Host(), connection, cursor);
            co_await events.Run(exchange, sendInit, reconnect);
            break;
        }
        case TransportKind::WebSockets: {
            // The other two transports live in this coroutine's frame, but a WebSocket goes on
            // after the request has ended. So it takes the stream and the request out of the
            // exchange, is held by a shared_ptr, and runs in a coroutine of its own that also
            // keeps the server alive.
            auto socket =
                std::make_shared<WebSocketTransport>(Host(), connection, cursor, exchange.TakeStream());
            http::Request upgrade = std::move(exchange.request());
            asio::co_spawn(
                m_executor,
                [self = shared_from_this(), socket, upgrade = std::move(upgrade), sendInit,
                 reconnect]() mutable { return socket->Run(std::move(upgrade), sendInit, reconnect); },
                asio::detached);
            break;
        }
    }
}

asio::awaitable<void> HubServer::OnPoll(Request& request) {
    http::HttpExchange& exchange = request.exchange;
    const std::shared_ptr<Connection>& connection = request.connection;
    // RouteFor sends unknown paths here too, so with another transport named this is a path that
    // does not exist.
    if (request.transport != TransportKind::LongPolling) {
        co_await exchange.Reply(Status::not_found, kText, "");
    } else if (!request.known) {
        // A poll for a connection this server has forgotten (it restarted, or dropped it after
        // the disconnect time-out): its hubs never heard of it, so the client is asked to
        // reconnect, which they do hear of, as a server shutting down asks it.
        std::string frame =
            "{\"C\":" + json::serialize(json::string(connection->Cursor(connection->LastId()))) +
            ",\"T\":1,\"M\":[]}";
        co_await exchange.Reply(Status::ok, kJson, std::move(frame));
    } else {
        // Without a readable messageId the cursor is 0, and the poll starts from the oldest
        // buffered message.
        LongPollingTransport poll(Host(), connection, connection->ParseCursor(request.Field("messageId")));
        co_await poll.Poll(exchange, false);
    }
}

void HubServer::Connected(Connection& connection) {
    if (connection.started()) return;
    // The mark also makes Drop report the end, so hubs get OnDisconnected only for connections
    // that were announced to them.
    connection.SetStarted();
    for (const auto& key : connection.hubs()) {
        auto it = m_hubs.find(key);
        if (it != m_hubs.end()) it->second.hub->OnConnected(connection.Id());
    }
}

// Unlike Connected, this tells the hubs each time it is called. Setting the mark matters for a
// connection this server did not hold before: a later /start will not call OnConnected, and Drop
// will call OnDisconnected.
void HubServer::Reconnected(Connection& connection) {
    connection.SetStarted();
    for (const auto& key : connection.hubs()) {
        auto it = m_hubs.find(key);
        if (it != m_hubs.end()) it->second.hub->OnReconnected(connection.Id());
    }
}

// Runs the method to its end before returning the frame, so without a backplane what the method
// pushes is in the buffers before its result goes back.
std::string HubServer::Invoke(Connection& connection, std::string_view text) {
    auto invocation = HubInvocation::Parse(text);
    if (!invocation) return {};
    // Measured on the state serialized anew, not as the client spaced it: 4096 bytes pass, 4097 do
    // not.
    if (json::serialize(invocation->State).size() > HubInvocation::kMaxStateLength) {
        return invocation->ErrorFrame("State has exceeded the maximum length of 4096 characters.");
    }
    // A hub name with a dot is refused without a lookup; in group names the first dot separates
    // hub from group.
    auto hub =
        invocation->Hub.find('.') == std::string::npos ? m_hubs.find(ToLower(invocation->Hub)) : m_hubs.end();
    if (hub == m_hubs.end())
        return invocation->ErrorFrame("'" + invocation->Hub + "' Hub could not be resolved.");
    const HubMethod* method = hub->second.hub->FindMethod(invocation->Method, invocation->Args.size());
    if (!method) return invocation->ErrorFrame("'" + invocation->Method + "' method could not be resolved.");

    // The method changes this copy, and ResultFrame compares it with the untouched original to
    // find what to send back.
    json::object state = invocation->State;
    HubCall call{connection.Id(), state};
    try {
        HubOutcome outcome = (*method)(call, invocation->Args);
        return invocation->ResultFrame(outcome, state, true);
    } catch (const std::exception&) {
        // The client learns which method failed but not the exception's text, and state changes
        // made before the throw are not sent.
        return invocation->ErrorFrame("There was an error invoking Hub method '" + invocation->Hub + "." +
                                      invocation->Method + "'.");
    }
}

// Protects a text such as id:["ChatHub.room"]. RestoreGroups compares the id in it, so the token
// works for this connection alone.
std::string HubServer::GroupsToken(const Connection& connection) const {
    json::array groups;
    for (const auto& group : connection.groups()) groups.emplace_back(group);
    return m_protection.Protect(connection.Id() + ":" + json::serialize(groups), kGroupsPurpose);
}

void HubServer::RestoreGroups(Connection& connection, std::string_view groupsToken) {
    // A token names the groups a connection had before this server forgot it; one that is
    // not ours, or another connection's, changes nothing.
    if (!connection.groups().empty()) return;
    auto plain = m_protection.Unprotect(groupsToken, kGroupsPurpose);
    if (!plain || ConnectionIdOf(*plain) != connection.Id()) return;
    boost::system::error_code ec;
    // The id was found in front of the first colon, so skipping its length plus one lands on the
    // array.
    json::value groups = json::parse(std::string_view(*plain).substr(connection.Id().size() + 1), ec);
    if (ec || !groups.is_array()) return;
    for (const auto& group : groups.get_array()) {
        if (!group.is_string()) continue;
        std::string name(group.get_string());
        auto dot = name.find('.');
        // "ChatHub.room" is joined if hub "chathub" exists here; names without a dot or of unknown
        // hubs are passed over.
        if (dot != std::string::npos && m_hubs.count(ToLower(name.substr(0, dot)))) Join(connection, name);
    }
}

void HubServer::Join(Connection& connection, const std::string& group) {
    // Membership is kept twice, in the connection and in m_groups, and the two must change
    // together. The transport is woken though no message came, because the connection's groups
    // version has changed.
    if (!connection.AddGroup(group)) return;
    m_groups[group].insert(connection.Id());
    if (Transport* transport = connection.transport()) transport->Wake();
}

void HubServer::Leave(Connection& connection, const std::string& group) {
    if (!connection.RemoveGroup(group)) return;
    auto members = m_groups.find(group);
    if (members != m_groups.end()) {
        members->second.erase(connection.Id());
        // Empty groups are removed, so m_groups does not keep names without members.
        if (members->second.empty()) m_groups.erase(members);
    }
    if (Transport* transport = connection.transport()) transport->Wake();
}

// The owning pointer keeps the connection alive for the caller even if Drop removes it from the
// map meanwhile.
std::shared_ptr<Connection> HubServer::Find(const std::string& id) const {
    auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : it->second;
}

std::shared_ptr<Connection> HubServer::FindOrCreate(const std::string& id) {
    auto& slot = m_connections[id];
    if (!slot) {
        std::optional<std::uint64_t> position;
        // A connection made on a backplane starts at the newest number heard, so older messages do
        // not count as new to it. Alone, position stays empty and its first message gets number 1.
        if (m_backplane) position = m_backplane->Position();
        slot = std::make_shared<Connection>(id, m_executor, m_settings.MessageBufferSize, position);
    }
    return slot;
}

void HubServer::Attach(Connection& connection, Transport& transport) {
    Transport* older = connection.transport();
    if (older == &transport) return;
    // The newcomer is set before the older transport is closed: if the older one then detaches,
    // Detach sees that it is no longer current and leaves the pointer and the timer alone.
    connection.SetTransport(&transport);
    if (older) older->Close();
    connection.CancelDisconnect();
}

void HubServer::Detach(Connection& connection, Transport& transport) {
    if (connection.transport() != &transport) return;
    connection.SetTransport(nullptr);
    // Only a connection still registered gets a time-out. Drop and Stop unregister it before they
    // close its transport, so closing does not arm a new wait.
    auto registered = Find(connection.Id());
    if (registered.get() == &connection) ArmDisconnect(registered);
}

void HubServer::ArmDisconnect(const std::shared_ptr<Connection>& connection) {
    // Cancelling a timer cannot recall a wait that has already expired and is queued to run; that
    // one arrives without an error, and only its old generation gives it away.
    std::uint64_t generation = connection->ArmDisconnect();
    // With a time-out of 30 and a poll delay of 2, the wait is 32 seconds.
    double seconds = m_settings.DisconnectTimeout + m_settings.LongPollDelay;
    auto& timer = connection->disconnectTimer();
    timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds)));
    // Weak pointers let a pending wait keep neither the server nor the connection alive; the timer
    // itself belongs to the connection.
    timer.async_wait([weakSelf = weak_from_this(), weakConnection = std::weak_ptr<Connection>(connection),
                      generation](boost::system::error_code ec) {
        if (ec) return;
        auto self = weakSelf.lock();
        auto connection = weakConnection.lock();
        if (!self || !connection || connection->disconnectGeneration() != generation ||
            connection->transport())
            return;
        self->Drop(connection, false);
    });
}

void HubServer::Drop(const std::shared_ptr<Connection>& connection, bool stopCalled) {
    auto it = m_connections.find(connection->Id());
    // The object is compared as well as the id, since the id may have been registered afresh for a
    // new connection. A second Drop of the same one does nothing.
    if (it == m_connections.end() || it->second != connection) return;
    m_connections.erase(it);
    connection->CancelDisconnect();
    if (Transport* transport = connection->transport()) transport->Close();
    // Leave is not used here, because it would erase from the very set this loop walks.
    for (const auto& group : connection->groups()) {
        auto members = m_groups.find(group);
        if (members == m_groups.end()) continue;
        members->second.erase(connection->Id());
        if (members->second.empty()) m_groups.erase(members);
    }
    if (!connection->started()) return;
    for (const auto& key : connection->hubs()) {
        auto hub = m_hubs.find(key);
        if (hub != m_hubs.end()) hub->second.hub->OnDisconnected(connection->Id(), stopCalled);
    }
}

}  // namespace service::signalr
