#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "service/http/FormData.h"

namespace service::http {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;
using Status = boost::beast::http::status;

class HttpSession;

// One request on one connection, and the ways to answer it: a whole reply, a streamed
// body of unknown length (event streams, held polls), or handing the connection over to a
// WebSocket. A handler answers exactly once; the session answers 500 for one that does not.
class HttpExchange {
public:
    // A request target as path() and query() read it; nothing when it cannot be parsed.
    struct Target {
        std::string path;
        FormData query;
    };
    static std::optional<Target> ParseTarget(std::string_view target);

    HttpExchange(HttpSession& session, Request request);

    const Request& request() const { return m_request; }
    Request& request() { return m_request; }
    // Percent-decoded, with runs of slashes folded into one: "//signalr/x" reads "/signalr/x".
    const std::string& path() const { return m_path; }
    const FormData& query() const { return m_query; }
    // False when the target or its query could not be parsed; path() and query() are empty.
    bool valid() const { return m_valid; }
    bool IsWebSocketUpgrade() const;
    const boost::asio::ip::address& remoteAddress() const;
    boost::asio::any_io_executor executor() const;

    boost::asio::awaitable<void> Reply(Response response);
    boost::asio::awaitable<void> Reply(Status status, std::string_view contentType, std::string body);

    // A chunked body: the header now, chunks as they come, then EndStream. Writes return
    // false once the peer is gone.
    boost::asio::awaitable<bool> BeginStream(Status status, std::string_view contentType);
    boost::asio::awaitable<bool> WriteChunk(std::string_view data);
    boost::asio::awaitable<void> EndStream();
    // While the stream is open, calls onClosed once if the peer hangs up.
    void WatchPeerClose(std::function<void()> onClosed);

    // The connection, for a WebSocket handshake on this request; the session ends here.
    boost::beast::tcp_stream TakeStream();

    bool answered() const { return m_state != State::Open; }
    bool taken() const { return m_state == State::Taken; }
    bool keepAlive() const { return m_keepAlive; }

private:
    enum class State { Open, Streaming, Done, Taken };

    HttpSession& m_session;
    Request m_request;
    std::string m_path;
    FormData m_query;
    bool m_valid = false;
    bool m_keepAlive = false;
    State m_state = State::Open;
};

}  // namespace service::http
