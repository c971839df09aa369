// What a client puts in a hub request's address, read by the service before any hub hears of
// it: the request target (path and query), the connection and groups tokens, connectionData and
// the message cursor. The first byte picks which; the rest is the text. Nothing crashes, and:
// the path is absolute and its query reads as the form reader reads it, fields that come back
// as they went; a token unprotects only when it is exactly what the server made, and only under
// its purpose; connectionData gives only hubs the server has; a groups token joins only groups
// of the server's hubs that it named, and only for its own connection; a cursor names no
// message past the last, and one the connection made names its message.
#include <boost/asio/io_context.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include <memory>
#include <set>
#include <string>

#include "fuzz/Fuzz.h"
#include "service/http/FormData.h"
#include "service/http/HttpExchange.h"
#include "service/signalr/Connection.h"
#include "service/signalr/Hub.h"
#include "service/signalr/HubServer.h"
#include "service/signalr/ProtectedData.h"

namespace {

namespace json = boost::json;
using service::http::FormData;
using service::signalr::Connection;
using service::signalr::HubServer;
using service::signalr::ProtectedData;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kGroupsPurpose = "groupsToken";
constexpr std::string_view kConnectionPurpose = "connectionToken";

boost::asio::io_context& Io() {
    static boost::asio::io_context io;
    return io;
}

std::unique_ptr<HubServer> MakeServer() {
    auto server = std::make_unique<HubServer>(Io().get_executor(), service::signalr::HubServerSettings{},
                                              std::string(kKey));
    server->AddHub(std::make_shared<service::signalr::Hub>("Event"));
    server->AddHub(std::make_shared<service::signalr::Hub>("Chat"));
    return server;
}

std::string Encode(std::string_view text) {
    return boost::urls::encode(text, boost::urls::unreserved_chars);
}

void Target(std::string_view text) {
    auto target = service::http::HttpExchange::ParseTarget(text);
    if (!target) return;
    fuzz::Require(target->path.starts_with('/'), "a request path is absolute");

    // Written out again, encoded, the path and the fields read back as they were.
    std::string encodedPath;
    for (char c : target->path)
        encodedPath.append(c == '/' ? std::string("/") : Encode(std::string_view(&c, 1)));
    std::string encodedQuery;
    for (const auto& [name, value] : target->query.Fields())
        encodedQuery.append(encodedQuery.empty() ? "" : "&")
            .append(Encode(name))
            .append("=")
            .append(Encode(value));
    auto again = service::http::HttpExchange::ParseTarget(encodedPath + "?" + encodedQuery);
    fuzz::Require(again.has_value(), "an encoded path and query parse");
    fuzz::Require(again->query.Fields() == target->query.Fields(), "query fields come back as they went");
    if (target->path.find("//") == std::string::npos)
        fuzz::Require(again->path == target->path, "a path comes back as it went");
}

void Token(std::string_view text) {
    const ProtectedData protection{std::string(kKey)};
    for (auto purpose : {kConnectionPurpose, kGroupsPurpose}) {
        if (auto plain = protection.Unprotect(text, purpose)) {
            fuzz::Require(protection.Protect(*plain, purpose) == text,
                          "only the token the server made unprotects");
            auto other = purpose == kGroupsPurpose ? kConnectionPurpose : kGroupsPurpose;
            fuzz::Require(!protection.Unprotect(text, other), "a token serves its own purpose only");
        }
    }
    const std::string token = protection.Protect(text, kConnectionPurpose);
    auto back = protection.Unprotect(token, kConnectionPurpose);
    fuzz::Require(back && *back == text, "a token made unprotects to its text");
    fuzz::Require(!ProtectedData(std::string(kKey.substr(1)) + "!").Unprotect(token, kConnectionPurpose),
                  "another key's server refuses the token");
}

void HubNames(std::string_view text) {
    auto server = MakeServer();
    auto hubs = server->ReadHubNames(text);
    if (!hubs) {
        fuzz::Require(!hubs.Error().empty(), "a refusal says why");
        return;
    }
    for (const auto& hub : *hubs)
        fuzz::Require(hub == "event" || hub == "chat", "only hubs the server has are named");
}

// The groups a JSON text names that belong to the server's hubs.
std::set<std::string> HubGroups(std::string_view text) {
    std::set<std::string> groups;
    boost::system::error_code ec;
    json::value parsed = json::parse(text, ec);
    if (ec || !parsed.is_array()) return groups;
    for (const auto& item : parsed.get_array()) {
        if (!item.is_string()) continue;
        std::string name(item.get_string());
        std::string hub = service::signalr::ToLower(name.substr(0, name.find('.')));
        if (name.find('.') != std::string::npos && (hub == "event" || hub == "chat")) groups.insert(name);
    }
    return groups;
}

void Groups(std::string_view text) {
    const ProtectedData protection{std::string(kKey)};
    {
        auto server = MakeServer();
        Connection connection("connection-one", Io().get_executor(), 16);
        server->RestoreGroups(connection, text);
        auto plain = protection.Unprotect(text, kGroupsPurpose);
        if (!plain || !plain->starts_with("connection-one:")) {
            fuzz::Require(connection.groups().empty(), "a token not made for the connection joins nothing");
        }
    }
    // The same text as the groups of a token the server made: for its connection, another's,
    // and under the other purpose.
    const std::string mine = protection.Protect("connection-one:" + std::string(text), kGroupsPurpose);
    auto server = MakeServer();
    Connection connection("connection-one", Io().get_executor(), 16);
    Connection other("connection-two", Io().get_executor(), 16);
    server->RestoreGroups(other, mine);
    fuzz::Require(other.groups().empty(), "another connection's token joins nothing");
    server->RestoreGroups(connection,
                          protection.Protect("connection-one:" + std::string(text), kConnectionPurpose));
    fuzz::Require(connection.groups().empty(), "a connection token is no groups token");
    server->RestoreGroups(connection, mine);
    fuzz::Require(connection.groups() == HubGroups(text), "a token joins exactly the hubs' groups it names");
    const auto joined = connection.groups();
    server->RestoreGroups(connection, protection.Protect(R"(connection-one:["Event.more"])", kGroupsPurpose));
    fuzz::Require(joined.empty() || connection.groups() == joined, "a connection with groups keeps them");
}

void Cursor(const uint8_t* data, size_t size) {
    if (size == 0) return;
    Connection connection("connection-one", Io().get_executor(), 1 + data[0] % 8);
    const int pushes = data[0] / 8;
    for (int i = 0; i < pushes; ++i) connection.Push("{}");
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    const auto id = connection.ParseCursor(text);
    fuzz::Require(id <= connection.LastId(), "a cursor names no message past the last");
    fuzz::Require(connection.After(id).size() <= static_cast<size_t>(1 + data[0] % 8),
                  "what follows a cursor is what the buffer holds");
    for (std::uint64_t known = 0; known <= connection.LastId(); ++known)
        fuzz::Require(connection.ParseCursor(connection.Cursor(known)) == known,
                      "a cursor of ours names its message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            Target(text);
            break;
        case 1:
            Token(text);
            break;
        case 2:
            HubNames(text);
            break;
        case 3:
            Groups(text);
            break;
        default:
            Cursor(data + 1, size - 1);
            break;
    }
    return 0;
}
