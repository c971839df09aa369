/*
 * Runs WebSocket client connections over Boost.Beast, plain or TLS. WebSocket keeps the public
 * state and callbacks, while a session made by each accepted Open does the work: resolve, connect,
 * TLS handshake when secure, upgrade, then a read loop beside a queue of writes. Pending handlers
 * hold the session by shared pointer, so it can outlive its owner and finish by itself. Its raw
 * owner pointer is cleared before an ending is reported or when the owner lets go. Handlers run
 * where the shared IoContext is polled, on the frame thread, so the flags need no lock.
 */
#include "engine/net/websocket/WebSocket.h"

#include <deque>
#include <optional>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "engine/net/websocket/FrameDeadline.h"
#include "engine/net/websocket/IoContext.h"
#include "engine/net/websocket/TlsSetup.h"
#include "engine/net/websocket/UrlParts.h"

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {
// Long enough for a peer that answers at all; a close must not hang the caller's shutdown.
constexpr double kCloseTimeout = 5;
}  // namespace

// One connection attempt and its life. It outlives its WebSocket while an operation is pending
// (handlers hold it), and talks to its owner only while attached.
class WebSocket::Session {
public:
    explicit Session(WebSocket* owner) : m_owner(owner) {}
    virtual ~Session() = default;
    virtual void Start(UrlParts url, Headers headers, double openTimeout, std::size_t maxMessage) = 0;
    virtual void Send(std::string text) = 0;
    virtual void Close(int code, std::string reason) = 0;
    // The owner is going away: finish quietly, closing gracefully if open.
    void Detach() {
        // Cleared before Close, so that whatever the close sets off finds no owner to call.
        m_owner = nullptr;
        Close(websocket::close_code::going_away, {});
    }

protected:
    bool Attached() const { return m_owner != nullptr; }
    void Opened(int status) {
        if (m_owner) m_owner->HandleOpen(status);
    }
    void Received(std::string text) {
        if (m_owner) m_owner->HandleMessage(std::move(text));
    }
    // The two endings detach first, so that nothing reaches the owner afterwards.
    void Closed(int code, std::string reason) {
        if (WebSocket* owner = std::exchange(m_owner, nullptr)) owner->HandleClose(code, std::move(reason));
    }
    void Failed(std::string error, int status) {
        if (WebSocket* owner = std::exchange(m_owner, nullptr)) owner->HandleError(std::move(error), status);
    }

private:
    WebSocket* m_owner;
};

namespace {

template <class NextLayer>
class SocketSession final : public WebSocket::Session,
                            public std::enable_shared_from_this<SocketSession<NextLayer>> {
public:
    explicit SocketSession(WebSocket* owner)
        : Session(owner), m_resolver(IoContext::Get().Native()), m_ws(MakeStream()) {
        m_response.result(0u);  // no reply yet; a default response would read 200
    }

    void Start(UrlParts url, WebSocket::Headers headers, double openTimeout,
               std::size_t maxMessage) override {
        m_url = std::move(url);
        m_headers = std::move(headers);
        m_ws.read_message_max(maxMessage);
        // The deadline is a member, so a strong pointer in its callback would make the session
        // keep itself alive. This one deadline spans every step from resolving to the upgrade, and
        // OnUpgrade stops it.
        std::weak_ptr<SocketSession> weak = this->shared_from_this();
        m_deadline.Start(openTimeout, [weak] {
            if (auto self = weak.lock()) self->Finish("WebSocket open timed out");
        });
        m_resolver.async_resolve(
            m_url.host, m_url.port,
            [self = this->shared_from_this()](error_code ec, tcp::resolver::results_type r) {
                self->OnResolve(ec, r);
            });
    }

    void Send(std::string text) override {
        // Once a close was asked for, further texts are dropped without a report.
        if (m_finished || m_closeCode) return;
        m_outbox.push_back(std::move(text));
        // Beast allows one write at a time on a stream, so a text given during a write waits in
        // the queue until OnWrite gets to it.
        if (!m_writing) Write();
    }

    void Close(int code, std::string reason) override {
        if (m_finished || m_closeCode) return;
        // The code doubles as the flag that a close was asked for: from here on Send drops its
        // text, OnRead delivers nothing and Finish reports a close instead of an error.
        m_closeCode = code;
        m_closeReason = std::move(reason);
        // The attempt is not finished here: the cancelled step's handler runs later and finds the
        // code through Abandoned, so the owner hears of the close from the pump and not inside its
        // own call.
        if (!m_open) {
            // Nothing to say goodbye to yet: abandon the attempt; the pending step then ends it.
            m_resolver.cancel();
            error_code ignored;
            beast::get_lowest_layer(m_ws).socket().close(ignored);
            return;
        }
        // A closing frame may not overtake a frame being written; OnWrite starts it then.
        if (!m_writing) SendClose();
    }

private:
    auto MakeStream() {
        // The TLS stream takes the shared TLS settings as a further constructor argument, so the
        // choice has to be made at compile time.
        if constexpr (std::is_same_v<NextLayer, TlsStream>) {
            return websocket::stream<NextLayer>(IoContext::Get().Native(), IoContext::Get().Tls());
        } else {
            return websocket::stream<NextLayer>(IoContext::Get().Native());
        }
    }

    // A step that completed just before Close() abandoned the attempt must not carry on.
    bool Abandoned() {
        // An open session is not abandoned; it ends through the closing handshake instead.
        if (!m_closeCode || m_open) return false;
        Finish(std::nullopt);
        return true;
    }

    void OnResolve(error_code ec, const tcp::resolver::results_type& results) {
        if (Abandoned()) return;
        if (ec) return Fail("WebSocket resolve", ec);
        // The resolved endpoints are tried in turn, so a host whose first address does not answer
        // can still be reached within the open deadline.
        beast::get_lowest_layer(m_ws).async_connect(
            results,
            [self = this->shared_from_this()](error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
    }

    void OnConnect(error_code ec) {
        if (Abandoned()) return;
        if (ec) return Fail("WebSocket connect", ec);
        if constexpr (std::is_same_v<NextLayer, TlsStream>) {
            // The server name and the certificate check have to be in place before the handshake
            // that uses them. Finish takes the message as it is, since there is no error code for
            // Fail to describe.
            if (auto tls = PrepareTls(m_ws.next_layer(), m_url.host); !tls) return Finish(tls.Error());
            m_ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                                              [self = this->shared_from_this()](error_code ec) {
                                                  if (self->Abandoned()) return;
                                                  if (ec) return self->Fail("WebSocket TLS handshake", ec);
                                                  self->Upgrade();
                                              });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        // The decorator runs later, when the request is built, so it holds its own copy of the
        // headers. Setting a field replaces one of the same name: a caller's User-Agent wins over
        // the default, and of two equal names the last one stays.
        m_ws.set_option(
            websocket::stream_base::decorator([headers = m_headers](websocket::request_type& request) {
                request.set(beast::http::field::user_agent, "engine-websocket");
                for (const auto& [name, value] : headers) request.set(name, value);
            }));
        // The response is a member because it must live until the handler runs, and because Fail
        // and Finish read the server's status from it.
        m_ws.async_handshake(m_response, m_url.HostHeader(), m_url.target,
                             [self = this->shared_from_this()](error_code ec) { self->OnUpgrade(ec); });
    }

    void OnUpgrade(error_code ec) {
        if (Abandoned()) return;
        if (ec) return Fail("WebSocket handshake", ec);
        // Without this the open time-out would later end a healthy connection; SendClose uses the
        // same deadline again.
        m_deadline.Stop();
        // Set before the owner is told, so that a Close() from OnOpen takes the closing handshake
        // and does not cut the socket.
        m_open = true;
        Opened(m_response.result_int());
        // A Close() from OnOpen has already started the closing handshake, which reads for itself.
        if (!m_finished && !m_closeCode) Read();
    }

    void Read() {
        m_ws.async_read(m_buffer,
                        [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(error_code ec) {
        // This error means that the closing handshake is complete, which is an orderly end and no
        // failure.
        if (ec == websocket::error::closed) return Finish(std::nullopt);
        if (ec) return Fail("WebSocket read", ec);
        std::string text = beast::buffers_to_string(m_buffer.data());
        // A read appends to the buffer, so without this the next message would begin with the text
        // of this one.
        m_buffer.consume(m_buffer.size());
        // Messages that arrive after Close() are still read, but dropped.
        if (!m_closeCode) Received(std::move(text));
        if (!m_finished) Read();
    }

    void Write() {
        m_writing = true;
        m_ws.text(true);
        // The buffer refers to the queued string without copying it, so the text stays at the
        // front until OnWrite removes it. A deque leaves that element in place while Send appends
        // others behind it.
        m_ws.async_write(
            asio::buffer(m_outbox.front()),
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnWrite(ec); });
    }

    void OnWrite(error_code ec) {
        m_writing = false;
        if (m_finished) return;
        if (ec) return Fail("WebSocket write", ec);
        m_outbox.pop_front();
        // A close asked for during this write was held back and goes out now, ahead of the texts
        // still waiting.
        if (m_closeCode) return SendClose();
        if (!m_outbox.empty()) Write();
    }

    void SendClose() {
        // Clearing is allowed because both callers get here with no write pending, so no operation
        // still refers to the front text. Queued texts are discarded, not flushed.
        m_outbox.clear();
        std::weak_ptr<SocketSession> weak = this->shared_from_this();
        // Bounds the wait for the peer's answer: after kCloseTimeout the session ends with the
        // close that was asked for.
        m_deadline.Start(kCloseTimeout, [weak] {
            if (auto self = weak.lock()) self->Finish(std::nullopt);
        });
        websocket::close_reason reason(static_cast<websocket::close_code>(*m_closeCode), m_closeReason);
        m_ws.async_close(reason,
                         [self = this->shared_from_this()](error_code) { self->Finish(std::nullopt); });
    }

    void Fail(const char* step, error_code ec) {
        std::string error = std::string(step) + ": " + ec.message();
        // Status 0 means that no reply came, so a failed resolve gets no suffix, while an upgrade
        // answered with 403 ends in "(HTTP 403)".
        if (int status = m_response.result_int(); status != 0 && !m_open) {
            error += " (HTTP " + std::to_string(status) + ")";
        }
        Finish(error);
    }

    // Ends the session once. Once a close was asked for, every ending is that close.
    void Finish(std::optional<std::string> error) {
        // The deadline and the handlers of every step can get here. The first call wins; closing
        // the socket makes pending operations complete with errors, and those that come back here
        // are ignored.
        if (m_finished) return;
        m_finished = true;
        m_deadline.Stop();
        m_resolver.cancel();
        error_code ignored;
        beast::get_lowest_layer(m_ws).socket().close(ignored);
        if (!Attached()) return;
        // An error counts just when the owner had not asked to close: a read that fails after
        // Close(1000) is reported as close 1000.
        if (error && !m_closeCode) return Failed(std::move(*error), m_response.result_int());
        int code = m_closeCode.value_or(websocket::close_code::none);
        std::string reason = m_closeReason;
        // The peer's own closing frame, when it sent one, is the better account.
        if (m_ws.reason().code != websocket::close_code::none) {
            code = m_ws.reason().code;
            reason = std::string(m_ws.reason().reason.c_str());
        }
        // A peer may close without giving a code; if the owner gave none either, the close is
        // reported as normal, 1000.
        if (code == websocket::close_code::none) code = websocket::close_code::normal;
        Closed(code, std::move(reason));
    }

    tcp::resolver m_resolver;
    websocket::stream<NextLayer> m_ws;
    UrlParts m_url;
    WebSocket::Headers m_headers;
    beast::flat_buffer m_buffer;
    // Holds status 0 until the server answers the upgrade.
    websocket::response_type m_response;
    std::deque<std::string> m_outbox;
    FrameDeadline m_deadline;
    std::optional<int> m_closeCode;
    std::string m_closeReason;
    bool m_open = false;
    bool m_writing = false;
    bool m_finished = false;
};

// An address that cannot be opened, reported like any other failure: from the pump, never inside
// the call to Open.
class RefusedSession final : public WebSocket::Session, public std::enable_shared_from_this<RefusedSession> {
public:
    RefusedSession(WebSocket* owner, std::string error) : Session(owner), m_error(std::move(error)) {}

    void Start(UrlParts, WebSocket::Headers, double, std::size_t) override {
        // Posting moves the report to a later poll, and the handler keeps the session alive until
        // then. A Close() made in between turns the failure into that close; after Detach neither
        // reaches the owner.
        asio::post(IoContext::Get().Native(), [self = shared_from_this()] {
            if (self->m_closeCode) return self->Closed(*self->m_closeCode, self->m_closeReason);
            self->Failed(self->m_error, 0);
        });
    }
    void Send(std::string) override {}
    void Close(int code, std::string reason) override {
        m_closeCode = code;
        m_closeReason = std::move(reason);
    }

private:
    std::string m_error;
    std::optional<int> m_closeCode;
    std::string m_closeReason;
};

}  // namespace

WebSocket::WebSocket() = default;

WebSocket::~WebSocket() {
    if (m_session) m_session->Detach();
}

bool WebSocket::Open(const std::string& url, const Headers& headers) {
    // Refused while the last connection is still connecting, open or closing.
    if (m_state != WebSocketState::Closed) return false;
    // Open may be called from OnClose or OnError while the old session is still on the call stack.
    // The running handler holds that session, so replacing m_session does not destroy it there.
    if (m_session) m_session->Detach();
    m_state = WebSocketState::Connecting;
    m_handshakeStatus = 0;
    auto parts = UrlParts::Parse(url);
    if (parts && parts->scheme != "ws" && parts->scheme != "wss") parts = Failure("Not a WebSocket address.");
    // A bad address still returns true: its failure arrives through OnError, as that of a failed
    // connect does.
    if (!parts) {
        m_session = std::make_shared<RefusedSession>(this, parts.Error());
        m_session->Start({}, {}, 0, 0);
        return true;
    }
    if (parts->secure) {
        m_session = std::make_shared<SocketSession<TlsStream>>(this);
    } else {
        m_session = std::make_shared<SocketSession<beast::tcp_stream>>(this);
    }
    m_session->Start(std::move(*parts), headers, m_openTimeout, m_maxMessage);
    return true;
}

bool WebSocket::Send(std::string text) {
    // True means that the text was handed to the session, not that it was delivered.
    if (m_state != WebSocketState::Open) return false;
    m_session->Send(std::move(text));
    return true;
}

void WebSocket::Close(int code, const std::string& reason) {
    if (m_state != WebSocketState::Connecting && m_state != WebSocketState::Open) return;
    // Closed follows later, from HandleClose; until then Open and Send return false.
    m_state = WebSocketState::Closing;
    if (m_session) m_session->Close(code, reason);
}

void WebSocket::HandleOpen(int handshakeStatus) {
    m_handshakeStatus = handshakeStatus;
    if (m_state == WebSocketState::Connecting) m_state = WebSocketState::Open;
    // Copied: the callback may destroy this object.
    if (auto callback = OnOpen) callback();
}

void WebSocket::HandleMessage(std::string text) {
    // Copied here too: the callback may clear OnMessage, as WebSocketTransport::Stop does, or
    // destroy this object.
    if (auto callback = OnMessage) callback(text);
}

void WebSocket::HandleClose(int code, std::string reason) {
    // Set before the callback, so that OnClose may call Open again at once.
    m_state = WebSocketState::Closed;
    if (auto callback = OnClose) callback(code, reason);
}

void WebSocket::HandleError(std::string error, int handshakeStatus) {
    m_state = WebSocketState::Closed;
    // Stored before the callback, because an OnError handler may ask for HandshakeStatus(), as
    // WebSocketTransport does to tell a refusal from a network failure.
    m_handshakeStatus = handshakeStatus;
    if (auto callback = OnError) callback(error);
}

}  // namespace engine
