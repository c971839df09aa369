#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Loopback clients for tests. Every operation waits for a real socket, bounded by a time
// limit; nothing sleeps. All clients of one test share one io_context, run only while a
// client waits.
namespace service::testing {

using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
using Verb = beast::http::verb;

constexpr std::chrono::milliseconds kWait = 5s;

// Runs `io` until `done()` holds or the limit passes; true when done.
bool RunUntil(asio::io_context& io, const std::function<bool()>& done,
              std::chrono::milliseconds limit = kWait);

std::string UrlEncode(std::string_view text);

struct HttpReply {
    unsigned status = 0;  // 0: no reply (refused, timed out, closed)
    std::string body;
    beast::http::fields headers;
    std::string reason;
};

// Plain request and reply over one kept-alive connection (reopened when the server closed it),
// from a loopback address of the caller's choice (127.0.0.2 is another client than 127.0.0.1).
class TestHttp {
public:
    TestHttp(asio::io_context& io, unsigned short port, std::string source = "127.0.0.1");

    HttpReply Send(Verb verb, const std::string& target, std::string body = {},
                   std::string contentType = "application/x-www-form-urlencoded",
                   std::chrono::milliseconds limit = kWait);
    HttpReply Get(const std::string& target) { return Send(Verb::get, target); }
    HttpReply Post(const std::string& target, std::string body) {
        return Send(Verb::post, target, std::move(body));
    }

private:
    asio::io_context& m_io;
    unsigned short m_port;
    asio::ip::address m_source;
    std::unique_ptr<beast::tcp_stream> m_stream;
    beast::flat_buffer m_buffer;
};

// A reply whose body comes in pieces: an event stream or a held poll.
class TestStream {
public:
    TestStream(asio::io_context& io, unsigned short port, Verb verb, const std::string& target,
               std::string body = {});

    // Waits for the status line and headers.
    bool ReadHeader(std::chrono::milliseconds limit = kWait);
    unsigned status() const;
    std::string header(std::string_view name) const;
    // Reads until `done(body so far)` holds, the reply ends, or the limit passes.
    bool ReadUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds limit = kWait);
    // Reads to the end of the reply.
    bool ReadToEnd(std::chrono::milliseconds limit = kWait);
    const std::string& body() const;
    bool finished() const { return m_finished; }
    void Close();

private:
    asio::io_context& m_io;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    beast::http::response_parser<beast::http::string_body> m_parser;
    bool m_headerRead = false;
    bool m_finished = false;
    bool m_failed = false;
};

class TestWebSocket {
public:
    TestWebSocket(asio::io_context& io, unsigned short port, const std::string& target,
                  std::chrono::milliseconds limit = kWait);

    bool open() const { return m_open; }
    // The next text frame; nothing on time-out or when the socket closed.
    std::optional<std::string> Read(std::chrono::milliseconds limit = kWait);
    bool Write(std::string_view text);
    // Waits for the server to close the socket, skipping frames on the way.
    bool WaitClosed(std::chrono::milliseconds limit = kWait);
    // Drops the TCP connection without a closing handshake.
    void Drop();
    ~TestWebSocket();

private:
    asio::io_context& m_io;
    beast::websocket::stream<beast::tcp_stream> m_socket;
    beast::flat_buffer m_buffer;
    bool m_open = false;
    // A read outlives a time-out (cancelling it would spoil the WebSocket): the next Read
    // goes on waiting for it.
    bool m_reading = false;
    bool m_readDone = false;
    boost::system::error_code m_readError;
};

}  // namespace service::testing
