#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One HTTP/1.1 request and its reply over a connection of its own, on the engine's IoContext.
// The hub transports need what a plain request client does not give: a body read as it arrives
// (server-sent events) and the same loop as the WebSocket. Callbacks run from the pump, never
// inside a call to this class; destroying it cancels the exchange silently.
class HttpExchange {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string method = "GET";
        std::string url;
        Headers headers;
        std::string body;
        // Seconds for the whole exchange on the engine's clock; 0 waits for ever.
        double timeout = 0;
        // Seconds to make the connection, and without a byte of the reply once the request is
        // out; 0 switches one off (a long poll, which the server holds silent on purpose, and a
        // stream, which keep-alives watch). Both start as the defaults.
        double connectTimeout = DefaultTimeouts().connect;
        double stallTimeout = DefaultTimeouts().stall;
        // Larger collected bodies fail the exchange; a streamed body has no limit.
        std::size_t maxBody = 4 * 1024 * 1024;
    };

    struct Result {
        int status = 0;     // 0 when no reply arrived
        std::string body;   // empty when the body was streamed to OnData
        std::string error;  // a network failure or time-out; an error status is not one
        bool Succeeded() const { return error.empty() && status >= 200 && status < 300; }
    };

    struct Timeouts {
        double connect = 5;
        double stall = 10;
    };
    // For every request made from now on.
    static void SetDefaultTimeouts(Timeouts timeouts);
    static Timeouts DefaultTimeouts();

    HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange();

    // The request has been written in full.
    std::function<void()> OnSent;
    // The status line and headers have arrived.
    std::function<void(int status)> OnResponse;
    // When set, the body is handed over piece by piece instead of being collected.
    std::function<void(std::string_view data)> OnData;
    // The exchange is over, one way or the other. Runs once per Start.
    std::function<void(const Result& result)> OnDone;

    // Starts a new exchange, silently abandoning one still running.
    void Start(Request request);
    void Cancel();
    // Stops listening but lets the exchange run to its end or its time-out: for requests whose
    // answer nobody needs, such as telling a server goodbye.
    void Detach();
    bool IsRunning() const { return m_running; }

    class Session;

private:
    friend class Session;
    void HandleSent();
    void HandleResponse(int status);
    void HandleData(std::string_view data);
    void HandleDone(Result result);

    std::shared_ptr<Session> m_session;
    bool m_running = false;
};

}  // namespace engine
