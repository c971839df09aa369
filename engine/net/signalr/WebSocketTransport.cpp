#include "engine/net/signalr/WebSocketTransport.h"

namespace engine {

namespace {
// A backstop only: the connection gives a transport its own, shorter time to open.
constexpr double kOpenTimeout = 60;
}  // namespace

WebSocketTransport::WebSocketTransport(const ConnectionContext& context, TransportListener& listener)
    : Transport(TransportTypes::WebSockets, context, listener) {
    m_socket.SetOpenTimeout(kOpenTimeout);
}

void WebSocketTransport::Connect(bool reconnect) {
    m_socket.OnOpen = [this] { m_listener.TransportOpened(*this); };
    m_socket.OnMessage = [this](const std::string& text) { m_listener.TransportMessage(*this, text); };
    m_socket.OnClose = [this](int code, const std::string& reason) {
        m_listener.TransportLost(
            *this,
            "The WebSocket was closed (" + std::to_string(code) + (reason.empty() ? "" : " " + reason) + ").",
            0);
    };
    m_socket.OnError = [this](const std::string& error) {
        // Any status but the upgrade's own is the server's answer instead of a WebSocket.
        int status = m_socket.HandshakeStatus();
        m_listener.TransportLost(*this, error, status == 101 ? 0 : status);
    };
    m_socket.Open(m_context.WebSocketUrl(reconnect ? "reconnect" : "connect", true), m_context.headers);
}

bool WebSocketTransport::Send(const std::string& text, const std::string&) {
    return m_socket.Send(text);
}

void WebSocketTransport::Stop() {
    m_socket.OnOpen = nullptr;
    m_socket.OnMessage = nullptr;
    m_socket.OnClose = nullptr;
    m_socket.OnError = nullptr;
    m_socket.Close();
}

}  // namespace engine
