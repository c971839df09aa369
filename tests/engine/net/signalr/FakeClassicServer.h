#pragma once
// A scripted classic SignalR server on 127.0.0.1 that lets a test force each reply and each
// turn of a connection: refuse a transport, withhold the init message, push frames, drop the
// transport, refuse reconnects. It runs on its own thread; every method may be called from the
// test thread.
//
//   enginetest::FakeClassicServer server;
//   server.SetNegotiation(enginetest::FakeClassicServer::Negotiation({{"KeepAliveTimeout", "6"}}));
//   engine::HubConnection connection(server.Url(), {"Event"});
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

class FakeClassicServer {
public:
    struct Request {
        std::string method;
        std::string action;  // the last path segment: "negotiate", "connect", "poll", ...
        std::string target;  // as sent, still encoded
        std::string path;
        std::map<std::string, std::string> query;  // decoded
        std::string body;
        std::string Query(const std::string& name) const;
    };

    // The token every connection gets: Base64 with the characters that need encoding.
    static constexpr const char* kToken = "tok+en/1==";
    // A negotiate reply with defaults (keep-alive off) and these members replaced or added,
    // values as JSON text: {{"TryWebSockets", "false"}}.
    static std::string Negotiation(const std::vector<std::pair<std::string, std::string>>& members = {});
    static std::string Init(const std::string& cursor = "c-0") {
        return "{\"C\":\"" + cursor + "\",\"S\":1,\"M\":[]}";
    }

    FakeClassicServer();
    ~FakeClassicServer();
    FakeClassicServer(const FakeClassicServer&) = delete;
    FakeClassicServer& operator=(const FakeClassicServer&) = delete;

    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path = "/signalr") const;

    void SetNegotiation(std::string body, int status = 200);
    void SetStart(std::string body, int status = 200);
    // A transport ("webSockets", ...) answered with this status instead of being opened.
    void RefuseTransport(const std::string& transport, int status = 400);
    // What "connect" sends first: Init() unless changed; empty sends nothing.
    void SetInitMessage(std::string message);
    // Reconnect requests answered with this status; 0 accepts them again.
    void RefuseReconnects(int status);
    // The reply to each hub invocation (a WebSocket frame or the body of "send"); empty: none.
    void OnInvoke(std::function<std::string(const std::string& invocation)> handler);

    // To every live transport: a WebSocket frame, an event ("data: " + text + ending), or the
    // reply to the pending poll (queued until one arrives).
    void Push(const std::string& text, const std::string& sseEnding = "\n\n");
    // Ends every live transport abruptly.
    void DropTransports();

    std::vector<Request> Requests() const;
    std::vector<Request> Requests(const std::string& action) const;
    // Hub invocations received, over any transport, in order.
    std::vector<std::string> Invocations() const;

    struct Impl;  // named by the sessions in the .cpp

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace enginetest
