/*
 * Serves scripted replies over real loopback sockets, with one coroutine per connection on the
 * server's thread. Accept starts Serve, which reads a request, has Dispatch record it and choose
 * the reply, and leaves the sending to Answer before it reads the next one. A body meant to stall
 * parks in WaitForMore until the test thread changes the release state through Resume or Drip.
 * Routes, recorded requests and release counters are shared by both threads under one mutex, while
 * sockets and parked timers belong to the server thread until Stop has joined it.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/url/params_view.hpp>
#include <boost/url/parse_query.hpp>

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "tests/support/LoopbackServer.h"

namespace testsupport {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;

std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // The lengths are compared first because strncasecmp stops after the given count: without
        // that, asking for "Accept" would also match "Accept-Encoding".
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    }
    return {};
}

std::string RecordedRequest::Path() const {
    return target.substr(0, target.find('?'));
}

std::optional<std::string> RecordedRequest::FormField(std::string_view name) const {
    boost::urls::encoding_opts form;
    form.space_as_plus = true;
    // The view's constructor throws on malformed text, so the body is checked first and a bad one
    // counts as an absent field. With the option set above, "name=a+b" yields "a b".
    if (!boost::urls::parse_query(body)) return std::nullopt;
    for (auto param : boost::urls::params_view(body, form)) {
        if (param.key == name) return std::string(param.value);
    }
    return std::nullopt;
}

struct LoopbackHttpServer::Impl {
    LoopbackServer server;
    asio::io_context& io = server.io();

    // Shared with the test thread.
    mutable std::mutex mutex;
    std::map<std::string, Handler, std::less<>> routes;
    std::vector<RecordedRequest> requests;
    bool resumed = false;
    std::size_t dripped = 0;  // bytes Drip() let go that no held body has sent yet
    std::size_t heldBytesSent = 0;

    // Server thread only.
    std::vector<std::weak_ptr<tcp::socket>> sockets;
    std::vector<std::weak_ptr<asio::steady_timer>> pausedBodies;

    void Accept(tcp::socket accepted);
    asio::awaitable<void> Serve(std::shared_ptr<tcp::socket> socket);
    asio::awaitable<bool> Answer(tcp::socket& socket, const HttpReply& reply, unsigned version,
                                 bool keepAlive);
    HttpReply Dispatch(RecordedRequest record);
    // How many of `wanted` held bytes may go now, once any may.
    asio::awaitable<std::size_t> WaitForMore(std::size_t wanted);
    void WakeHeldBodies();
};

void LoopbackHttpServer::Impl::Accept(tcp::socket accepted) {
    auto socket = std::make_shared<tcp::socket>(std::move(accepted));
    // Headers and body go out in separate writes; without this they would wait on delayed ACKs.
    error_code ec;
    socket->set_option(tcp::no_delay(true), ec);
    // The coroutine owns the socket and this list holds weak references, so finished connections
    // close by themselves and are swept out here at the next accept.
    std::erase_if(sockets, [](const auto& s) { return s.expired(); });
    sockets.push_back(socket);
    asio::co_spawn(io, Serve(std::move(socket)), asio::detached);
}

asio::awaitable<void> LoopbackHttpServer::Impl::Serve(std::shared_ptr<tcp::socket> socket) {
    // Lives across requests because a read may take in bytes of the next request, which the
    // following read must find here.
    boost::beast::flat_buffer buffer;
    for (;;) {
        http::request<http::string_body> request;
        error_code ec;
        co_await http::async_read(*socket, buffer, request, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;

        RecordedRequest record;
        record.method = std::string(request.method_string());
        record.target = std::string(request.target());
        for (const auto& field : request) {
            record.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        record.body = request.body();
        HttpReply reply = Dispatch(std::move(record));

        if (reply.delaySeconds > 0) {
            asio::steady_timer timer(io, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(reply.delaySeconds)));
            co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
        if (reply.neverAnswer) {
            // Hold the connection until the peer or Stop() closes it.
            char sink[512];
            while (!ec) {
                co_await socket->async_read_some(asio::buffer(sink),
                                                 asio::redirect_error(asio::use_awaitable, ec));
            }
            co_return;
        }
        if (!co_await Answer(*socket, reply, request.version(), request.keep_alive())) co_return;
    }
}

asio::awaitable<bool> LoopbackHttpServer::Impl::Answer(tcp::socket& socket, const HttpReply& reply,
                                                       unsigned version, bool keepAlive) {
    http::response<http::string_body> response(static_cast<http::status>(reply.status), version);
    for (const auto& [name, value] : reply.headers) response.insert(name, value);
    response.body() = reply.body;
    // Sets Content-Length from the body, so the body must be in place first; for withoutLength the
    // field is then removed and closing the connection marks the end.
    response.prepare_payload();
    if (reply.withoutLength) {
        response.erase(http::field::content_length);
        keepAlive = false;
    }
    response.keep_alive(keepAlive);

    // The header goes through Beast; the body is written by hand so that it can stop part way.
    error_code ec;
    http::response_serializer<http::string_body> serializer(response);
    co_await http::async_write_header(socket, serializer, asio::redirect_error(asio::use_awaitable, ec));
    // Without a pause the limit exceeds any body, so all of it goes here and the loop below is
    // skipped. For a 10-byte body with pauseAfterBytes 4, 4 bytes go now; Drip(3) then releases 3
    // and Resume the last 3, leaving heldBytesSent at 6.
    std::size_t first = std::min(reply.pauseAfterBytes, reply.body.size());
    if (!ec)
        co_await asio::async_write(socket, asio::buffer(reply.body.data(), first),
                                   asio::redirect_error(asio::use_awaitable, ec));
    for (std::size_t sent = first; !ec && sent < reply.body.size();) {
        std::size_t allowed = co_await WaitForMore(reply.body.size() - sent);
        co_await asio::async_write(socket, asio::buffer(reply.body.data() + sent, allowed),
                                   asio::redirect_error(asio::use_awaitable, ec));
        sent += allowed;
        if (!ec) {
            std::lock_guard lock(mutex);
            heldBytesSent += allowed;
        }
    }
    if (ec) co_return false;
    if (!keepAlive) {
        socket.shutdown(tcp::socket::shutdown_send, ec);
        co_return false;
    }
    co_return true;
}

HttpReply LoopbackHttpServer::Impl::Dispatch(RecordedRequest record) {
    Handler handler;
    {
        std::lock_guard lock(mutex);
        // Recorded before the handler runs and before anything is sent, so a test that has its
        // reply will find the request in Requests().
        requests.push_back(record);
        if (auto it = routes.find(record.Path()); it != routes.end()) handler = it->second;
    }
    if (!handler) return HttpReply{.status = 404, .body = "no route for " + record.Path()};
    // Called on a copy with the mutex released, so a handler may itself call Route or Requests
    // without deadlock, and a Route that replaces it meanwhile leaves this call intact.
    return handler(record);
}

asio::awaitable<std::size_t> LoopbackHttpServer::Impl::WaitForMore(std::size_t wanted) {
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (resumed) co_return wanted;
            if (dripped > 0) {
                // With 7 bytes dripped and two parked bodies of 5, the first takes 5 and the
                // second 2, then waits again. A surplus stays for bodies held later.
                std::size_t allowed = std::min(wanted, dripped);
                dripped -= allowed;
                co_return allowed;
            }
        }
        // A timer that never expires serves as a wake-up signal: cancelling it ends the wait with
        // an error that is ignored, and the loop checks the state again.
        auto timer = std::make_shared<asio::steady_timer>(io, asio::steady_timer::time_point::max());
        pausedBodies.push_back(timer);
        error_code ec;
        co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
}

void LoopbackHttpServer::Impl::WakeHeldBodies() {
    // Posted because the timers belong to the server thread. This also prevents a lost wake-up: a
    // body that read the old state has parked its timer before this step can run.
    server.Post([this] {
        for (auto& weak : pausedBodies) {
            if (auto timer = weak.lock()) timer->cancel();
        }
        pausedBodies.clear();
    });
}

LoopbackHttpServer::LoopbackHttpServer() : m_impl(std::make_unique<Impl>()) {
    m_impl->server.Start([impl = m_impl.get()](tcp::socket socket) { impl->Accept(std::move(socket)); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The thread must be joined before Impl's members go: the lists and the mutex are declared
    // after server, so they would be destroyed before its destructor stopped the thread.
    Stop();
}

unsigned short LoopbackHttpServer::Port() const {
    return m_impl->server.Port();
}

std::string LoopbackHttpServer::Url(std::string_view target) const {
    return m_impl->server.Url("http", target);
}

void LoopbackHttpServer::Route(std::string path, HttpReply reply) {
    Route(std::move(path), [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void LoopbackHttpServer::Route(std::string path, Handler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes[std::move(path)] = std::move(handler);
}

void LoopbackHttpServer::Resume() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->resumed = true;
    }
    m_impl->WakeHeldBodies();
}

void LoopbackHttpServer::Drip(std::size_t bytes) {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->dripped += bytes;
    }
    m_impl->WakeHeldBodies();
}

std::size_t LoopbackHttpServer::HeldBytesSent() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->heldBytesSent;
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

void LoopbackHttpServer::Stop() {
    m_impl->server.Stop();
    // The thread is gone, so the sockets can be closed from here.
    error_code ec;
    for (auto& weak : m_impl->sockets) {
        if (auto socket = weak.lock()) socket->close(ec);
    }
}

}  // namespace testsupport
