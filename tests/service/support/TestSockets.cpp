/*
 * Wraps asynchronous Boost.Asio and Beast operations into blocking calls with time limits for use
 * on a test's own thread. RunUntil pumps the io_context until a condition holds, and Step starts
 * one operation and waits for it that way. TestHttp exchanges whole requests over a kept
 * connection, TestStream reads one response piece by piece, and TestWebSocket can leave a read
 * pending between calls. Objects sharing an io_context run each other's handlers while they wait.
 */
#include "tests/service/support/TestSockets.h"

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

namespace service::testing {

namespace http = beast::http;
namespace websocket = beast::websocket;

// Returns true as soon as the condition holds, even with a limit of zero, since it is tested
// before the clock.
bool RunUntil(asio::io_context& io, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    io.restart();
    while (!done()) {
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // An io_context that ran out of work counts as stopped, and run_one_for would return at
        // once without this.
        io.restart();
        // One handler at a time, so the condition is tested after each and no more is run than
        // needed.
        io.run_one_for(deadline - now);
    }
    return true;
}

std::string UrlEncode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so bytes from 0x80 up stay positive: isalnum requires that, and the shift must
    // give an index from 0 to 15. '+' is 0x2B, giving the digits 2 and 11 and so "%2B".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kDigits[c >> 4];
            encoded += kDigits[c & 15];
        }
    }
    return encoded;
}

namespace {

asio::ip::tcp::endpoint Loopback(unsigned short port) {
    return {asio::ip::make_address("127.0.0.1"), port};
}

// Runs one asynchronous step to completion or cancels it at the limit.
template <class Stream, class Start>
bool Step(asio::io_context& io, Stream& stream, std::chrono::milliseconds limit, Start start,
          boost::system::error_code& error) {
    bool done = false;
    // The trailing pack swallows whatever else an operation reports, such as a byte count.
    start([&](boost::system::error_code ec, auto&&...) {
        error = ec;
        done = true;
    });
    if (!RunUntil(
            io, [&] { return done; }, limit)) {
        // The handler refers to locals of this function, so it has to run before the return.
        // Cancelling makes the operation complete early, and the second wait lets that happen.
        beast::get_lowest_layer(stream).cancel();
        RunUntil(
            io, [&] { return done; }, 1s);
        // Replaces the error the cancelled operation reported, so callers can tell a timeout from
        // a broken connection.
        error = asio::error::timed_out;
    }
    return !error;
}

}  // namespace

// `source` becomes the local address of each connection; text that is not an IP address makes this
// throw.
TestHttp::TestHttp(asio::io_context& io, unsigned short port, std::string source)
    : m_io(io), m_port(port), m_source(asio::ip::make_address(source)) {}

// Reuses the connection of the previous call when there is one. A reply with status 0 means that
// no complete response arrived.
HttpReply TestHttp::Send(Verb verb, const std::string& target, std::string body, std::string contentType,
                         std::chrono::milliseconds limit) {
    HttpReply reply;
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(m_port));
    if (verb == Verb::post) request.set(http::field::content_type, contentType);
    request.body() = std::move(body);
    request.keep_alive(true);
    // Sets Content-Length from the body, so the body has to be assigned before this.
    request.prepare_payload();

    for (int attempt = 0; attempt < 2; ++attempt) {
        boost::system::error_code ec;
        if (!m_stream) {
            m_stream = std::make_unique<beast::tcp_stream>(m_io);
            // Bytes left from an earlier connection would otherwise be parsed as the start of the
            // next response.
            m_buffer.clear();
            // A socket must be open before it can be bound. Port 0 in the bind leaves the local
            // port to the system.
            m_stream->socket().open(asio::ip::tcp::v4(), ec);
            if (!ec) m_stream->socket().bind({m_source, 0}, ec);
            if (ec || !Step(
                          m_io, *m_stream, limit,
                          [&](auto handler) { m_stream->async_connect(Loopback(m_port), handler); }, ec)) {
                m_stream.reset();
                return reply;
            }
        }
        if (!Step(
                m_io, *m_stream, limit, [&](auto handler) { http::async_write(*m_stream, request, handler); },
                ec)) {
            m_stream.reset();
            continue;  // the server closed the kept connection: one fresh try
        }
        http::response_parser<http::string_body> parser;
        // 64 << 20 is 67108864 bytes, set here in place of the parser's default limit.
        parser.body_limit(64 << 20);
        if (!Step(
                m_io, *m_stream, limit,
                [&](auto handler) { http::async_read(*m_stream, m_buffer, parser, handler); }, ec)) {
            m_stream.reset();
            // end_of_stream means the connection closed before any response began, as happens when
            // a kept one has expired. That is tried once more on a new connection, whereas a
            // timeout or a broken response returns at once.
            if (ec == http::error::end_of_stream && attempt == 0) continue;
            return reply;
        }
        auto response = parser.release();
        reply.status = response.result_int();
        reply.body = std::move(response.body());
        reply.reason = std::string(response.reason());
        for (const auto& field : response) reply.headers.set(field.name_string(), field.value());
        // The server announced that it will close, so the next call must connect afresh.
        if (!response.keep_alive()) m_stream.reset();
        return reply;
    }
    return reply;
}

// Returns once the request is written, without reading anything. A failure is remembered in
// m_failed, and the first read then reports it.
TestStream::TestStream(asio::io_context& io, unsigned short port, Verb verb, const std::string& target,
                       std::string body)
    : m_io(io), m_stream(io) {
    m_parser.body_limit(64 << 20);
    boost::system::error_code ec;
    if (!Step(
            m_io, m_stream, kWait, [&](auto handler) { m_stream.async_connect(Loopback(port), handler); },
            ec)) {
        m_failed = true;
        return;
    }
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    if (verb == Verb::post) request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.body() = std::move(body);
    request.prepare_payload();
    if (!Step(
            m_io, m_stream, kWait, [&](auto handler) { http::async_write(m_stream, request, handler); },
            ec)) {
        m_failed = true;
    }
}

bool TestStream::ReadHeader(std::chrono::milliseconds limit) {
    // The header is parsed once; later reads go straight on with the body.
    if (m_headerRead) return true;
    if (m_failed) return false;
    boost::system::error_code ec;
    if (!Step(
            m_io, m_stream, limit,
            [&](auto handler) { http::async_read_header(m_stream, m_buffer, m_parser, handler); }, ec)) {
        m_failed = true;
        return false;
    }
    m_headerRead = true;
    // A response without a body is already complete here.
    m_finished = m_parser.is_done();
    return true;
}

unsigned TestStream::status() const {
    return m_headerRead ? m_parser.get().result_int() : 0;
}

std::string TestStream::header(std::string_view name) const {
    if (!m_headerRead) return {};
    auto it = m_parser.get().find(name);
    return it == m_parser.get().end() ? std::string() : std::string(it->value());
}

// The string grows as reads go on, so a reference kept by a caller sees the later text too.
const std::string& TestStream::body() const {
    return m_parser.get().body();
}

// Tests the condition on what has already arrived before reading more. The deadline is set after
// the header, so a first call may take the limit once for the header and again for the body.
bool TestStream::ReadUntil(const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds limit) {
    if (!ReadHeader(limit)) return false;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done(body())) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (m_finished || m_failed || left <= 0ms) return false;
        boost::system::error_code ec;
        if (!Step(
                m_io, m_stream, left,
                [&](auto handler) { http::async_read_some(m_stream, m_buffer, m_parser, handler); }, ec)) {
            // A timeout just means that nothing came yet, so the stream stays usable for later
            // calls; other errors end it.
            if (ec != asio::error::timed_out) m_failed = true;
            return done(body());
        }
        // Even when this completes the response, the loop tests the condition once more on the
        // last bytes before giving up.
        m_finished = m_parser.is_done();
    }
    return true;
}

// The parser's verdict counts, not the result of the read, so a response cut short or still open
// at the limit gives false.
bool TestStream::ReadToEnd(std::chrono::milliseconds limit) {
    ReadUntil([this](const std::string&) { return m_parser.is_done(); }, limit);
    return m_parser.is_done();
}

void TestStream::Close() {
    boost::system::error_code ec;
    m_stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    m_stream.close();
    // Makes later reads fail at once instead of starting on a closed socket.
    m_failed = true;
}

// Connects and then upgrades. open() turns true when both succeed, and the limit applies to each
// step separately.
TestWebSocket::TestWebSocket(asio::io_context& io, unsigned short port, const std::string& target,
                             std::chrono::milliseconds limit)
    : m_io(io), m_socket(io) {
    boost::system::error_code ec;
    if (!Step(
            m_io, m_socket, limit,
            [&](auto handler) { beast::get_lowest_layer(m_socket).async_connect(Loopback(port), handler); },
            ec)) {
        return;
    }
    websocket::response_type response;
    std::string host = "127.0.0.1:" + std::to_string(port);
    Step(
        m_io, m_socket, limit,
        [&](auto handler) { m_socket.async_handshake(response, host, target, handler); }, ec);
    m_open = !ec;
    // Time limits are kept by Step and RunUntil; a timer in the stream could end a read that is
    // left pending between calls.
    beast::get_lowest_layer(m_socket).expires_never();
}

// A timeout leaves the read running, and the next call picks it up. Cancelling it could lose a
// partly received message and make the socket unusable.
std::optional<std::string> TestWebSocket::Read(std::chrono::milliseconds limit) {
    if (!m_open) return std::nullopt;
    if (!m_reading) {
        // The buffer is cleared just before a new read starts, since a pending one is still
        // writing into it.
        m_buffer.clear();
        m_reading = true;
        m_readDone = false;
        m_socket.async_read(m_buffer, [this](boost::system::error_code e, std::size_t) {
            m_readError = e;
            m_readDone = true;
        });
    }
    if (!RunUntil(
            m_io, [this] { return m_readDone; }, limit))
        return std::nullopt;
    m_reading = false;
    if (m_readError) {
        // Any read error counts as the end of the socket, and WaitClosed relies on this.
        m_open = false;
        return std::nullopt;
    }
    return beast::buffers_to_string(m_buffer.data());
}

bool TestWebSocket::Write(std::string_view text) {
    if (!m_open) return false;
    boost::system::error_code ec;
    m_socket.text(true);
    // Step waits for the operation, so the caller's text stays valid while it is being sent.
    return Step(
        m_io, m_socket, kWait,
        [&](auto handler) { m_socket.async_write(asio::buffer(text.data(), text.size()), handler); }, ec);
}

// Keeps reading because the end shows up as a read error; messages that arrive meanwhile are
// thrown away.
bool TestWebSocket::WaitClosed(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left <= 0ms) return false;
        Read(left);
    }
    return true;
}

// Cuts the TCP connection without a WebSocket close frame, as a lost link would. Calling it again,
// as the destructor does after an explicit drop, finds no read left to wait for.
void TestWebSocket::Drop() {
    boost::system::error_code ec;
    beast::get_lowest_layer(m_socket).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(m_socket).close();
    m_open = false;
    // The read still pending completes now, while this client is alive.
    if (m_reading)
        RunUntil(
            m_io, [this] { return m_readDone; }, 1s);
    m_reading = false;
}

TestWebSocket::~TestWebSocket() {
    Drop();
}

}  // namespace service::testing
