#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WebSocketState { Closed, Connecting, Open, Closing };

// A WebSocket client (ws and wss, with the peer's certificate verified) on the engine's
// IoContext. Every callback runs on the frame thread from the network pump, never inside a call
// to this class. After Open, exactly one of OnError and OnClose ends the connection, and the
// state is already Closed when it runs.
//
//     WebSocket socket;
//     socket.OnMessage = [](const std::string& text) { ... };
//     socket.Open("wss://example.org/feed", {{"Authorization", "Bearer ..."}});
class WebSocket {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;
    // Closes an open connection gracefully in the background; no callback runs afterwards.
    ~WebSocket();

    std::function<void()> OnOpen;
    std::function<void(const std::string& text)> OnMessage;
    // An orderly close by either side: the close code and reason of the closing frame.
    std::function<void(int code, const std::string& reason)> OnClose;
    // A failure: connect, TLS, handshake, a time-out, or the connection dropped.
    std::function<void(const std::string& error)> OnError;

    // Starts connecting; a malformed address is reported through OnError. Returns false, doing
    // nothing, unless the state is Closed.
    bool Open(const std::string& url, const Headers& headers = {});
    // Queues a text frame; false unless the state is Open.
    bool Send(std::string text);
    // Sends the closing frame and waits for the peer's; while connecting, gives up at once.
    void Close(int code = 1000, const std::string& reason = {});

    WebSocketState State() const { return m_state; }
    // The status of the HTTP reply to the upgrade request, 0 before it arrives: lets callers tell
    // a refusal (e.g. 400 or 503) from a network failure.
    int HandshakeStatus() const { return m_handshakeStatus; }

    // Seconds allowed for resolve, connect, TLS and the upgrade together.
    void SetOpenTimeout(double seconds) { m_openTimeout = seconds; }
    // The largest incoming message accepted; a larger one fails the connection.
    void SetMaxMessageSize(std::size_t bytes) { m_maxMessage = bytes; }

    class Session;

private:
    friend class Session;
    void HandleOpen(int handshakeStatus);
    void HandleMessage(std::string text);
    void HandleClose(int code, std::string reason);
    void HandleError(std::string error, int handshakeStatus);

    std::shared_ptr<Session> m_session;
    WebSocketState m_state = WebSocketState::Closed;
    int m_handshakeStatus = 0;
    double m_openTimeout = 20;
    std::size_t m_maxMessage = 4 * 1024 * 1024;
};

}  // namespace engine
