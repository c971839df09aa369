/*
 * Serves the requests of one accepted connection in turn: Run reads a request, wraps it in an
 * HttpExchange, awaits the handler and then decides whether the connection may carry another.
 * Replies go out through the Write methods, which set a deadline, write, clear it and return false
 * on failure instead of throwing. A streamed reply must go in order: WriteStreamHeader, then
 * WriteChunk, then WriteLastChunk. Close may come at any point; it sets m_closed and closes the
 * socket, which makes a pending read fail and so ends Run.
 */
#include "service/http/HttpSession.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace service::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
// Failures come back as the first element of a tuple, so an ordinary disconnect is a value to test
// and not an exception.
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

HttpSession::HttpSession(asio::ip::tcp::socket socket, std::shared_ptr<const Handler> handler,
                         const HttpLimits& limits)
    : m_stream(std::move(socket)), m_handler(std::move(handler)), m_limits(limits) {
    // The peer may be gone already. With an error code the lookup doesn't throw, and m_remote is
    // then the unspecified address.
    boost::system::error_code ec;
    m_remote = m_stream.socket().remote_endpoint(ec).address();
}

asio::awaitable<void> HttpSession::Run() {
    // Keeps the session alive across the awaits. The body starts when the awaitable is first
    // resumed, so a shared_ptr must own the session until then.
    auto self = shared_from_this();
    while (!m_closed) {
        // A parser serves a single message, but m_buffer outlives the loop: it may hold the first
        // bytes of the next request, read along with this one.
        bhttp::request_parser<bhttp::string_body> parser;
        parser.body_limit(m_limits.bodyBytes);
        // One deadline covers both the wait for a request and its arrival in full: with the
        // default, a request still incomplete after 60 seconds ends the connection without a
        // reply.
        m_stream.expires_after(m_limits.idle);
        auto [ec, bytes] = co_await bhttp::async_read(m_stream, m_buffer, parser, kNoThrow);
        if (ec) {
            // The rest of the oversized body is still unread, so the start of a next request can't
            // be found: answer 413 and close.
            if (ec == bhttp::error::body_limit) {
                Response tooLarge{Status::payload_too_large, 11};
                tooLarge.keep_alive(false);
                co_await WriteResponse(tooLarge);
            } else if (ec != bhttp::error::end_of_stream && ec != asio::error::eof &&
                       ec != asio::error::operation_aborted && ec != beast::error::timeout &&
                       ec != asio::error::connection_reset && parser.got_some()) {
                Response bad{Status::bad_request, 11};
                bad.keep_alive(false);
                co_await WriteResponse(bad);
            }
            break;
        }
        m_stream.expires_never();

        // Until the handler returns, CloseIfIdle leaves the connection open.
        m_busy = true;
        HttpExchange exchange(*this, parser.release());
        // A handler fault answers this request and leaves the server running; the handler
        // runs as its own coroutine so that its exception arrives as a value.
        auto [fault] = co_await asio::co_spawn(m_stream.get_executor(), (*m_handler)(exchange), kNoThrow);
        m_busy = false;
        bool failed = fault != nullptr;
        // Leaves without Close, so a taken exchange keeps its socket open past this loop.
        if (exchange.taken()) co_return;
        // No answer, with or without a fault, becomes an empty 500, and the connection may go on.
        // A fault after an answer closes it.
        if (!exchange.answered() || failed) {
            if (exchange.answered()) break;  // a half-written reply cannot be mended
            co_await exchange.Reply(Status::internal_server_error, "text/plain", "");
        }
        if (!exchange.keepAlive() || m_draining) break;
    }
    Close();
}

void HttpSession::Close() {
    if (m_closed) return;
    m_closed = true;
    m_onPeerClosed = nullptr;
    boost::system::error_code ec;
    auto& socket = m_stream.socket();
    if (socket.is_open()) {
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }
}

asio::awaitable<bool> HttpSession::WriteResponse(Response& response) {
    m_stream.expires_after(m_limits.write);
    auto [ec, bytes] = co_await bhttp::async_write(m_stream, response, kNoThrow);
    m_stream.expires_never();
    co_return !ec;
}

asio::awaitable<bool> HttpSession::WriteStreamHeader(Status status, std::string_view contentType,
                                                     bool keepAlive) {
    bhttp::response<bhttp::empty_body> header{status, 11};
    header.set(bhttp::field::content_type, contentType);
    header.set(bhttp::field::cache_control, "no-cache");
    header.keep_alive(keepAlive);
    // With chunked set, writing the whole message would also send the closing chunk, so the
    // serializer is used for the header alone.
    header.chunked(true);
    bhttp::response_serializer<bhttp::empty_body> serializer{header};
    m_stream.expires_after(m_limits.write);
    auto [ec, bytes] = co_await bhttp::async_write_header(m_stream, serializer, kNoThrow);
    m_stream.expires_never();
    co_return !ec;
}

asio::awaitable<bool> HttpSession::WriteChunk(std::string_view data) {
    if (data.empty()) co_return true;  // an empty chunk would end the body
    m_stream.expires_after(m_limits.write);
    // The chunk refers to the caller's bytes without copying them, so data must stay valid until
    // this completes. "hello" goes out as its length 5, a line break, the text and a line break.
    auto [ec, bytes] = co_await asio::async_write(
        m_stream, bhttp::make_chunk(asio::buffer(data.data(), data.size())), kNoThrow);
    m_stream.expires_never();
    co_return !ec;
}

asio::awaitable<bool> HttpSession::WriteLastChunk() {
    m_stream.expires_after(m_limits.write);
    auto [ec, bytes] = co_await asio::async_write(m_stream, bhttp::make_chunk_last(), kNoThrow);
    m_stream.expires_never();
    co_return !ec;
}

void HttpSession::WatchPeerClose(std::function<void()> onClosed) {
    m_onPeerClosed = std::move(onClosed);
    // Waiting for readiness consumes nothing, so bytes of a next request stay in the socket for
    // Run to read.
    m_stream.socket().async_wait(asio::ip::tcp::socket::wait_read,
                                 [self = shared_from_this()](boost::system::error_code ec) {
                                     if (ec == asio::error::operation_aborted || !self->m_onPeerClosed)
                                         return;
                                     boost::system::error_code availableError;
                                     // Readable with bytes waiting is a client talking, not hanging up.
                                     if (!ec && self->m_stream.socket().available(availableError) > 0) return;
                                     // Emptied before the call, so the callback runs once and may
                                     // itself call Close or StopWatching without destroying the
                                     // function being run.
                                     auto onClosed = std::exchange(self->m_onPeerClosed, nullptr);
                                     onClosed();
                                 });
}

void HttpSession::StopWatching() {
    if (!m_onPeerClosed) return;
    m_onPeerClosed = nullptr;
    boost::system::error_code ec;
    // This cancels whatever is pending on the socket, reads and writes included, so call it
    // between them. The check above makes it harmless when no watch is set.
    m_stream.socket().cancel(ec);
}

}  // namespace service::http
