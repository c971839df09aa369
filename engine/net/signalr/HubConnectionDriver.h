#pragma once
// Engine-private: drives a HubConnection without a server, for the fuzz target of what a server
// sends once connected. Connect puts the connection in Connected over a stand-in transport, as
// if negotiation and the start request had succeeded; the driver then hands that transport's
// reports to the connection as a real one would make them (a text, the transport lost, a
// reconnect accepted). Every transport the connection makes from then on, to resume, is a
// stand-in too, and a request it would send on its own (the abort) is only recorded.
//
//     HubConnection connection("http://127.0.0.1/signalr", {"Event"});
//     auto& record = HubConnectionDriver::Connect(connection, TransportTypes::LongPolling, {});
//     HubConnectionDriver::Receive(connection, R"({"C":"d-1","M":[{"H":"Event","M":"Hi","A":[]}]})");
//     NetworkPump::PollAll();  // the handler of "Hi" runs
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/signalr/ConnectionStates.h"
#include "engine/net/signalr/NegotiationData.h"

namespace engine {

class HubConnection;

class HubConnectionDriver {
public:
    // What the connection gave the stand-in network.
    struct Record {
        std::vector<std::string> sent;      // hub calls, as the transport was given them
        std::vector<std::string> requests;  // addresses of the requests sent without a transport
        std::optional<double> pollDelay;    // the last poll delay the transport was given
    };

    // From Initial: Connected over a stand-in transport of `type`. The connection's address must
    // be an http(s) one.
    static Record& Connect(HubConnection& connection, TransportTypes type,
                           const NegotiationData& negotiation);
    // The current transport's reports; each does nothing when there is no transport, and says
    // whether there was one.
    static bool Receive(HubConnection& connection, std::string_view text);
    static bool Opened(HubConnection& connection);
    static bool Lost(HubConnection& connection, const std::string& error, int refusal);
    static bool SendFailed(HubConnection& connection, const std::string& callId, const std::string& error);
    // The address the connection would resume at now, cursor and groups token included.
    static std::string ReconnectUrl(const HubConnection& connection);
    // The cursor and groups token the server gave last.
    static const std::string& MessageId(const HubConnection& connection);
    static const std::string& GroupsToken(const HubConnection& connection);
};

}  // namespace engine
