// What a hub server sends the client once it is connected: persistent responses (their cursor,
// groups token, poll delay, error, init and reconnect members and their messages), hub results,
// progress and client-method calls, over any transport, mixed with calls of our own, a transport
// lost or resumed and time passing. Nothing crashes; every call of ours ends exactly once and
// hears no progress after it ended; the address the client would resume at carries the server's
// cursor and groups token unchanged and adds no parameter; a server's error ends the connection.
//
// The first byte picks the transport and whether the server sends keep-alives; the rest is lines,
// each a text from the server or one of: "#call M" (a call of M), "#opened", "#lost STATUS",
// "#sendfail ID", "#wait SECONDS", "#reconnect".
#include <boost/json/parse.hpp>
#include <boost/url/parse_query.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/signalr/HubConnection.h"
#include "engine/net/signalr/HubConnectionDriver.h"
#include "engine/net/websocket/UrlParts.h"
#include "fuzz/Fuzz.h"

namespace {

namespace json = boost::json;
using engine::ConnectionStates;
using engine::HubConnection;
using engine::HubConnectionDriver;
using engine::HubValue;

struct CallRecord {
    int endings = 0;
    bool progressAfterEnd = false;
};

int Number(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The decoded parameters of the query of `url`.
std::multimap<std::string, std::string> Parameters(const std::string& url) {
    auto parts = engine::UrlParts::Parse(url);
    fuzz::Require(parts.Ok(), "the resume address is a valid address");
    const std::string target = parts->target;
    const auto question = target.find('?');
    fuzz::Require(question != std::string::npos, "the resume address has a query");
    const std::string query = target.substr(question + 1);
    auto params = boost::urls::parse_query(query);
    fuzz::Require(params.has_value(), "the resume address's query parses");
    std::multimap<std::string, std::string> values;
    for (auto param : *params)
        values.emplace(param.key.decode(), param.has_value ? param.value.decode() : std::string());
    return values;
}

void RequireCursorCarried(const HubConnection& connection) {
    const auto params = Parameters(HubConnectionDriver::ReconnectUrl(connection));
    for (auto [name, value] : {std::pair{"messageId", HubConnectionDriver::MessageId(connection)},
                               std::pair{"groupsToken", HubConnectionDriver::GroupsToken(connection)}}) {
        const auto [first, last] = params.equal_range(name);
        if (value.empty()) {
            fuzz::Require(first == last, "an empty cursor or groups token is not sent");
        } else {
            fuzz::Require(std::distance(first, last) == 1 && first->second == value,
                          "the resume address carries the server's cursor and groups token unchanged");
        }
    }
    fuzz::Require(params.count("transport") == 1 && params.count("connectionToken") == 1,
                  "what the server sent adds no parameter to the resume address");
}

bool IsOne(const json::object& message, std::string_view key) {
    const auto* value = message.if_contains(key);
    return value && value->is_number() && value->to_number<double>() == 1;
}

// A persistent response that is an error (a text that is not empty) ends the connection; one
// that asks a long-polling client to reconnect makes a connected one reconnect.
void RequireVerdictHeeded(std::string_view text, engine::TransportTypes transport, ConnectionStates before,
                          ConnectionStates after) {
    boost::system::error_code ec;
    json::value parsed = json::parse(text, ec);
    if (ec || !parsed.is_object()) return;
    const json::object& message = parsed.get_object();
    const bool persistent = message.contains("C") || !(message.contains("I") || message.contains("P"));
    if (!persistent || message.empty()) return;
    const auto* error = message.if_contains("E");
    if (error && error->is_string() && !error->get_string().empty()) {
        fuzz::Require(after == ConnectionStates::Closed, "a server's error ends the connection");
    } else if (IsOne(message, "T") && transport == engine::TransportTypes::LongPolling &&
               before == ConnectionStates::Connected) {
        fuzz::Require(after == ConnectionStates::Reconnecting, "a server's call to reconnect is heeded");
    }
}

// One frame: what the connection owes is delivered.
void Pump(double seconds = 0) {
    engine::Engine::Tick(seconds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t options = data[0];
    const auto transport = static_cast<engine::TransportTypes>(std::min(options & 3, 2));
    engine::NegotiationData negotiation;
    negotiation.ConnectionToken = "connection-token-of-the-fuzz";
    negotiation.ConnectionId = "connection-id-of-the-fuzz";
    negotiation.ProtocolVersion = "1.5";
    if (options & 4) negotiation.KeepAliveTimeout = 20;
    negotiation.DisconnectTimeout = 30;

    std::vector<std::unique_ptr<CallRecord>> calls;
    int clientCalls = 0;
    {
        HubConnection connection("http://127.0.0.1:1/signalr", {"Event", "Other"});
        engine::Hub& hub = *connection.GetHub("Event");
        hub.On("notify", [&](engine::Hub& on, const engine::HubMethodCall& call) {
            fuzz::Require(on.HasName(call.Hub), "a client method runs on the hub the server named");
            ++clientCalls;
        });
        const auto& network = HubConnectionDriver::Connect(connection, transport, negotiation);
        Pump();

        std::string cursor, groups;
        std::string_view rest = fuzz::Text(data + 1, size - 1);
        while (!rest.empty()) {
            const std::string_view line = fuzz::NextLine(rest);

            const ConnectionStates before = connection.State();
            if (line.starts_with("#call")) {
                auto& record = *calls.emplace_back(std::make_unique<CallRecord>());
                // Method names are the app's own: letters and digits.
                std::string method(line.substr(std::min<size_t>(6, line.size())));
                std::erase_if(method, [](unsigned char c) { return !std::isalnum(c); });
                hub.Call(
                    method.empty() ? "Ping" : method, {HubValue::String("argument")},
                    [&record](const HubValue&) { ++record.endings; },
                    [&record](const engine::HubError&) { ++record.endings; },
                    [&record](const HubValue&) { record.progressAfterEnd |= record.endings > 0; });
            } else if (line == "#opened") {
                HubConnectionDriver::Opened(connection);
            } else if (line.starts_with("#lost")) {
                HubConnectionDriver::Lost(connection, "lost",
                                          Number(line.substr(std::min<size_t>(6, line.size()))));
            } else if (line.starts_with("#sendfail")) {
                HubConnectionDriver::SendFailed(
                    connection, std::string(line.substr(std::min<size_t>(10, line.size()))), "failed");
            } else if (line.starts_with("#wait")) {
                Pump(std::clamp(Number(line.substr(std::min<size_t>(6, line.size()))), 0, 100));
            } else if (line == "#reconnect") {
                // From Closed it would negotiate anew, over the network.
                if (before == ConnectionStates::Connected) connection.Reconnect();
            } else if (HubConnectionDriver::Receive(connection, line)) {
                RequireVerdictHeeded(line, transport, before, connection.State());
            }
            Pump();
            // Checked when what the server gave changed, which is rare: it costs more than the rest.
            if (connection.State() != ConnectionStates::Closed &&
                (HubConnectionDriver::MessageId(connection) != cursor ||
                 HubConnectionDriver::GroupsToken(connection) != groups)) {
                cursor = HubConnectionDriver::MessageId(connection);
                groups = HubConnectionDriver::GroupsToken(connection);
                RequireCursorCarried(connection);
            }
            fuzz::Require(!network.pollDelay || *network.pollDelay >= 0, "a poll delay is never negative");
        }
        for (const auto& sent : network.sent) {
            boost::system::error_code ec;
            json::value call = json::parse(sent, ec);
            fuzz::Require(!ec && call.is_object() && call.get_object().contains("I"),
                          "a call goes out as an invocation with its id");
        }

        const bool open = connection.State() != ConnectionStates::Closed;
        connection.Close();
        fuzz::Require(connection.State() == ConnectionStates::Closed, "a connection closed is Closed");
        if (open) {
            fuzz::Require(!network.requests.empty() && engine::UrlParts::Parse(network.requests.back()).Ok(),
                          "closing tells the server, at an address that parses");
        }
        Pump();
        Pump();
    }
    for (const auto& call : calls) {
        fuzz::Require(call->endings == 1, "every call ends exactly once");
        fuzz::Require(!call->progressAfterEnd, "no progress is heard after a call ended");
    }
    return 0;
}
