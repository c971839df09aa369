#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for tests that need a real socket.
//
//   testsupport::LoopbackHttpServer server;
//   server.Route("/api", {.status = 200, .body = "hello"});
//   auto request = engine::HttpRequest::Get(server.Url("/api"));
//   ... pump frames until request->IsDone() ...
//   EXPECT_EQ(server.Requests().at(0).method, "GET");
//
// The server runs on its own thread; every method here may be called from the test thread.
// A route handler (the function form of Route) runs on the server thread.
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What the server answers on one route.
struct HttpReply {
    int status = 200;
    HttpHeaders headers{};
    std::string body{};
    // Waited (on the server's clock) after the request is read and before anything is sent.
    double delaySeconds = 0;
    // Reads the request and then stays silent on that connection until the server stops.
    bool neverAnswer = false;
    // Sends no Content-Length: the body ends when the server closes the connection.
    bool withoutLength = false;
    // Sends the headers and this many bytes of the body, then holds the rest until Resume()
    // (or lets it go a few bytes at a time with Drip()).
    std::size_t pauseAfterBytes = std::numeric_limits<std::size_t>::max();
};

struct RecordedRequest {
    std::string method;
    std::string target;
    HttpHeaders headers;
    std::string body;

    // The value of the first header of that name (case-insensitive), or "" when absent.
    std::string Header(std::string_view name) const;
    // The target without its query.
    std::string Path() const;
    // A field of an application/x-www-form-urlencoded body, decoded; nullopt when absent.
    std::optional<std::string> FormField(std::string_view name) const;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpReply(const RecordedRequest&)>;

    // Listens at once on a port chosen by the system. A request to an unknown path gets 404.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short Port() const;
    // "http://127.0.0.1:<port>" followed by target.
    std::string Url(std::string_view target = "/") const;

    // Routes match the request's path exactly (the query is ignored); a later Route replaces.
    void Route(std::string path, HttpReply reply);
    void Route(std::string path, Handler handler);

    // Lets every body held by pauseAfterBytes, now or later, be sent in full.
    void Resume();
    // Lets `bytes` more bytes of the held bodies go, first held first.
    void Drip(std::size_t bytes);
    // Bytes of held bodies written to their sockets so far: on loopback, in the peer's receive
    // buffer, so its next read finds them.
    std::size_t HeldBytesSent() const;

    // Every request read so far, in arrival order.
    std::vector<RecordedRequest> Requests() const;

    // Closes the listener and every connection; afterwards connections to Port() are refused.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace testsupport
