#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/wire/Result.h"
#include "service/http/HttpExchange.h"
#include "service/signalr/Backplane.h"
#include "service/signalr/Connection.h"
#include "service/signalr/Hub.h"
#include "service/signalr/HubServerSettings.h"
#include "service/signalr/ProtectedData.h"
#include "service/signalr/TransportHost.h"

namespace service::signalr {

// A classic ASP.NET SignalR server (protocol 1.2 to 2.0) for the hubs added to it:
// negotiate, ping, the WebSocket, server-sent-events and long-polling transports, start,
// send, poll, reconnect with replay from the client's message id, abort, keep-alives,
// groups and their token, and the disconnect time-out; alone, or as one node of several on a
// backplane.
//
// It runs on one executor and is used only from its thread: requests arrive through
// Handle, called by an HTTP server for paths under the base path; hubs push through their
// Clients(). Connection and groups tokens are protected with the key given at construction,
// or one made then: tokens under another key (another server, or this one restarted with a
// key of its own) are refused as malformed, as the classic server refuses tokens of another
// machine key.
//
//     auto hubs = std::make_shared<HubServer>(executor, HubServerSettings{});
//     hubs->AddHub(std::make_shared<ChatHub>());
//     // in the HTTP handler: if (hubs->Handles(ex.path())) co_await hubs->Handle(ex);
class HubServer : public std::enable_shared_from_this<HubServer>, private TransportHost {
public:
    // An empty `tokenKey` makes one for this instance only.
    HubServer(boost::asio::any_io_executor executor, HubServerSettings settings, std::string tokenKey = {},
              std::string basePath = "/signalr");
    ~HubServer() override;

    void AddHub(std::shared_ptr<Hub> hub);
    // From here on every push of the hubs goes through the backplane, and what it brings (from
    // this server and the others on it) reaches this server's connections; connections' message
    // ids are the backplane's. Set it before the first connection.
    void SetBackplane(std::shared_ptr<Backplane> backplane);
    // Whether a (slash-folded) request path lies under the base path, in any case.
    bool Handles(std::string_view path) const;
    boost::asio::awaitable<void> Handle(http::HttpExchange& exchange);
    // Ends every transport and forgets every connection.
    void Stop();
    // The server is going away: every live transport ends telling its client to reconnect, and
    // negotiate is refused (503) from now on, so that clients move to other nodes.
    void Drain();

    std::size_t ConnectionCount() const { return m_connections.size(); }
    // Connections with a live transport.
    std::size_t TransportCount() const;

    // What a request's checks read from the client, one piece at a time (public for fuzzing):
    // the hubs connectionData names (lower case), or what is wrong with it; and the groups a
    // groups token names, which the connection joins unless it has groups already. A token
    // that is not this server's, or is another connection's, changes nothing.
    wire::Result<std::set<std::string>> ReadHubNames(std::string_view connectionData) const;
    void RestoreGroups(Connection& connection, std::string_view groupsToken);
    const HubServerSettings& Settings() const override { return m_settings; }

private:
    class HubContext;
    enum class TransportKind { WebSockets, ServerSentEvents, LongPolling };
    struct HubEntry {
        std::shared_ptr<Hub> hub;
        std::unique_ptr<HubContext> context;
    };

    // Handle routes each request by its path to one step, after the checks that step needs.
    struct Request;
    enum class Needs;
    struct Route;
    static const Route& RouteFor(std::string_view path);
    // Replies and answers false when the request fails a check `needs`.
    boost::asio::awaitable<bool> Admit(Request& request, Needs needs);

    boost::asio::awaitable<void> OnNegotiate(Request& request);
    boost::asio::awaitable<void> OnPing(Request& request);
    boost::asio::awaitable<void> OnAbort(Request& request);
    boost::asio::awaitable<void> OnStart(Request& request);
    boost::asio::awaitable<void> OnSend(Request& request);
    boost::asio::awaitable<void> OnConnect(Request& request);
    boost::asio::awaitable<void> OnReconnect(Request& request);
    boost::asio::awaitable<void> Connect(Request& request, bool reconnect);
    boost::asio::awaitable<void> OnPoll(Request& request);

    // A hub's message to the connections here it is for: what the backplane brought, or, alone,
    // what a hub here sent.
    void Deliver(const BackplaneMessage& message);
    static bool IsFor(const Connection& connection, const BackplaneMessage& message);
    // A connection this server did not hold, resumed from a cursor of another node: gets what the
    // backplane still holds after the cursor.
    boost::asio::awaitable<void> CatchUp(Connection& connection, std::uint64_t cursor);

    std::shared_ptr<Connection> Find(const std::string& id) const;
    std::shared_ptr<Connection> FindOrCreate(const std::string& id);
    void Drop(const std::shared_ptr<Connection>& connection, bool stopCalled);
    void ArmDisconnect(const std::shared_ptr<Connection>& connection);
    void Join(Connection& connection, const std::string& group);
    void Leave(Connection& connection, const std::string& group);
    void Connected(Connection& connection);

    TransportHost& Host() { return *this; }
    // TransportHost
    void Attach(Connection& connection, Transport& transport) override;
    void Detach(Connection& connection, Transport& transport) override;
    void Reconnected(Connection& connection) override;
    std::string Invoke(Connection& connection, std::string_view invocation) override;
    std::string GroupsToken(const Connection& connection) const override;

    boost::asio::any_io_executor m_executor;
    HubServerSettings m_settings;
    std::string m_basePath;
    ProtectedData m_protection;
    std::shared_ptr<Backplane> m_backplane;
    bool m_draining = false;
    std::map<std::string, HubEntry, std::less<>> m_hubs;  // by lower-case name
    std::unordered_map<std::string, std::shared_ptr<Connection>> m_connections;
    std::unordered_map<std::string, std::set<std::string>> m_groups;  // group -> connection ids
};

}  // namespace service::signalr
