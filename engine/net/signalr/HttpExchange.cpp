/*
 * Carries out one HTTP exchange as a chain of asynchronous steps: resolve, connect, TLS handshake
 * where needed, write, read header, read body. HttpExchange keeps the callbacks, while a session
 * does the I/O, stays alive through the shared pointers in its handlers, and points back to its
 * owner with a raw pointer that Detach and Done clear. Any step may end in Finish, which closes
 * the socket and posts the result. After reporting progress the session checks m_finished, because
 * the callback may have cancelled or destroyed the exchange.
 */
#include "engine/net/signalr/HttpExchange.h"

#include <array>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "engine/net/websocket/FrameDeadline.h"
#include "engine/net/websocket/IoContext.h"
#include "engine/net/websocket/TlsSetup.h"
#include "engine/net/websocket/UrlParts.h"

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {
HttpExchange::Timeouts s_defaults;
}  // namespace

// Request reads these values when it is constructed, so a request already built keeps the ones it
// has.
void HttpExchange::SetDefaultTimeouts(Timeouts timeouts) {
    s_defaults = timeouts;
}

HttpExchange::Timeouts HttpExchange::DefaultTimeouts() {
    return s_defaults;
}

class HttpExchange::Session {
public:
    explicit Session(HttpExchange* owner) : m_owner(owner) {}
    virtual ~Session() = default;
    virtual void Start(UrlParts url, Request request) = 0;
    virtual void Cancel() = 0;
    // The owner is cleared first, so whatever the session still reports goes nowhere. Without
    // `cancel` the I/O carries on unheard until it ends or times out.
    void Detach(bool cancel) {
        m_owner = nullptr;
        if (cancel) Cancel();
    }

protected:
    void Sent() {
        if (m_owner) m_owner->HandleSent();
    }
    void Responded(int status) {
        if (m_owner) m_owner->HandleResponse(status);
    }
    void Received(std::string_view data) {
        if (m_owner) m_owner->HandleData(data);
    }
    bool Streaming() const { return m_owner && m_owner->OnData; }
    // The owner is cleared before it is called, so a second Done does nothing and the callback is
    // free to destroy the exchange.
    void Done(Result result) {
        if (HttpExchange* owner = std::exchange(m_owner, nullptr)) owner->HandleDone(std::move(result));
    }

private:
    HttpExchange* m_owner;
};

namespace {

template <class Stream>
class ExchangeSession final : public HttpExchange::Session,
                              public std::enable_shared_from_this<ExchangeSession<Stream>> {
public:
    explicit ExchangeSession(HttpExchange* owner)
        : Session(owner), m_resolver(IoContext::Get().Native()), m_stream(MakeStream()) {}

    void Start(UrlParts url, HttpExchange::Request request) override {
        m_url = std::move(url);
        m_maxBody = request.maxBody;
        http::verb verb = http::string_to_verb(request.method);
        if (verb == http::verb::unknown) return Finish("Unknown HTTP method " + request.method);
        m_request = {verb, m_url.target, 11};
        m_request.set(http::field::host, m_url.HostHeader());
        m_request.set(http::field::user_agent, "engine-http");
        // `set` replaces a field of the same name: a caller's header overrides the two above, and
        // of duplicates the last wins.
        for (const auto& [name, value] : request.headers) m_request.set(name, value);
        m_request.body() = std::move(request.body);
        m_request.keep_alive(false);
        // Derives the length header from the body, so it has to follow the move of the body.
        m_request.prepare_payload();
        // The parser's own limit would cut off a long event stream. OnBody applies m_maxBody
        // instead, and just to bodies it collects.
        m_parser.body_limit(boost::none);
        m_stallTimeout = request.stallTimeout;
        Arm(m_deadline, request.timeout);
        // Covers resolving, connecting and the TLS handshake together; Write stops it.
        Arm(m_connectDeadline, request.connectTimeout);
        m_resolver.async_resolve(
            m_url.host, m_url.port,
            [self = this->shared_from_this()](error_code ec, tcp::resolver::results_type r) {
                self->OnResolve(ec, r);
            });
    }

    void Cancel() override {
        m_finished = true;
        Shut();
    }

private:
    auto MakeStream() {
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            return Stream(IoContext::Get().Native(), IoContext::Get().Tls());
        } else {
            return Stream(IoContext::Get().Native());
        }
    }

    void OnResolve(error_code ec, const tcp::resolver::results_type& results) {
        if (m_finished) return;
        if (ec) return Fail("HTTP resolve", ec);
        beast::get_lowest_layer(m_stream).async_connect(
            results,
            [self = this->shared_from_this()](error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
    }

    void OnConnect(error_code ec) {
        if (m_finished) return;
        if (ec) return Fail("HTTP connect", ec);
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            if (auto tls = PrepareTls(m_stream, m_url.host); !tls) return Finish(tls.Error());
            m_stream.async_handshake(asio::ssl::stream_base::client,
                                     [self = this->shared_from_this()](error_code ec) {
                                         if (self->m_finished) return;
                                         if (ec) return self->Fail("HTTP TLS handshake", ec);
                                         self->Write();
                                     });
        } else {
            Write();
        }
    }

    // Ends the exchange as timed out unless stopped (or started again) within `seconds`.
    void Arm(FrameDeadline& deadline, double seconds) {
        if (seconds <= 0) return;
        // The deadline is a member of this session, so a strong pointer in its callback would make
        // the session keep itself alive.
        std::weak_ptr<ExchangeSession> weak = this->shared_from_this();
        deadline.Start(seconds, [weak] {
            if (auto self = weak.lock()) self->Finish("HTTP request timed out");
        });
    }

    void Write() {
        m_connectDeadline.Stop();
        http::async_write(m_stream, m_request, [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->OnWrite(ec);
        });
    }

    void OnWrite(error_code ec) {
        if (m_finished) return;
        if (ec) return Fail("HTTP write", ec);
        Sent();
        if (m_finished) return;
        // Runs from the end of the request and is armed again by the header and by each non-empty
        // piece of body, so it measures silence and not total time.
        Arm(m_stallDeadline, m_stallTimeout);
        http::async_read_header(
            m_stream, m_buffer, m_parser,
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(error_code ec) {
        if (m_finished) return;
        if (ec) return Fail("HTTP read", ec);
        m_status = m_parser.get().result_int();
        Arm(m_stallDeadline, m_stallTimeout);
        Responded(m_status);
        if (m_finished) return;
        ReadBody();
    }

    void ReadBody() {
        // An empty error means the exchange itself worked, even if the status is, say, 404.
        if (m_parser.is_done()) return Finish({});
        m_parser.get().body().data = m_chunk.data();
        m_parser.get().body().size = m_chunk.size();
        // Some, not all: an event stream must be handed on as it arrives.
        http::async_read_some(
            m_stream, m_buffer, m_parser,
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnBody(ec); });
    }

    void OnBody(error_code ec) {
        if (m_finished) return;
        // A full chunk buffer is how the parser says "take this and call again".
        if (ec == http::error::need_buffer) ec = {};
        if (ec) return Fail("HTTP read", ec);
        // The parser leaves the unused room in `size`: of 16384 bytes with 15384 left over, 1000
        // were filled.
        std::string_view data(m_chunk.data(), m_chunk.size() - m_parser.get().body().size);
        if (!data.empty()) {
            Arm(m_stallDeadline, m_stallTimeout);
            if (Streaming()) {
                Received(data);
                if (m_finished) return;
            } else if (m_body.size() + data.size() > m_maxBody) {
                return Finish("HTTP reply body too large");
            } else {
                m_body.append(data);
            }
        }
        ReadBody();
    }

    void Fail(const char* step, error_code ec) { Finish(std::string(step) + ": " + ec.message()); }

    // The first caller wins, so one exchange yields one result. Status and body are filled in on
    // failure too: a reply that breaks off can carry status 200, part of its body and an error.
    void Finish(std::string error) {
        if (m_finished) return;
        m_finished = true;
        Shut();
        HttpExchange::Result result;
        result.status = m_status;
        result.body = std::move(m_body);
        result.error = std::move(error);
        // Reported from the pump even when the failure is found inside Start.
        asio::post(IoContext::Get().Native(),
                   [self = this->shared_from_this(), result = std::move(result)]() mutable {
                       self->Done(std::move(result));
                   });
    }

    // Closing the socket makes pending operations complete with an error, and their handlers then
    // return at the m_finished check. Repeated calls do no harm.
    void Shut() {
        m_deadline.Stop();
        m_connectDeadline.Stop();
        m_stallDeadline.Stop();
        m_resolver.cancel();
        error_code ignored;
        beast::get_lowest_layer(m_stream).socket().close(ignored);
    }

    tcp::resolver m_resolver;
    Stream m_stream;
    UrlParts m_url;
    http::request<http::string_body> m_request;
    http::response_parser<http::buffer_body> m_parser;
    beast::flat_buffer m_buffer;
    std::array<char, 16 * 1024> m_chunk{};
    std::string m_body;
    std::size_t m_maxBody = 0;
    int m_status = 0;
    FrameDeadline m_deadline;
    FrameDeadline m_connectDeadline;
    FrameDeadline m_stallDeadline;
    double m_stallTimeout = 0;
    bool m_finished = false;
};

// An address that cannot be requested, reported like any other failure.
class RefusedExchange final : public HttpExchange::Session,
                              public std::enable_shared_from_this<RefusedExchange> {
public:
    RefusedExchange(HttpExchange* owner, std::string error) : Session(owner), m_error(std::move(error)) {}
    void Start(UrlParts, HttpExchange::Request) override {
        asio::post(IoContext::Get().Native(), [self = shared_from_this()] {
            HttpExchange::Result result;
            result.error = self->m_error;
            self->Done(std::move(result));
        });
    }
    // Nothing to stop: Detach has cleared the owner by now, so the posted Done stays silent.
    void Cancel() override {}

private:
    std::string m_error;
};

}  // namespace

HttpExchange::HttpExchange() = default;

HttpExchange::~HttpExchange() {
    Cancel();
}

void HttpExchange::Start(Request request) {
    Cancel();
    m_running = true;
    auto url = UrlParts::Parse(request.url);
    // Another scheme is turned into a failure here so that it takes the RefusedExchange path and
    // reaches OnDone like the rest.
    if (url && url->scheme != "http" && url->scheme != "https") url = Failure("Not an HTTP address.");
    if (!url) {
        m_session = std::make_shared<RefusedExchange>(this, url.Error());
    } else if (url->secure) {
        m_session = std::make_shared<ExchangeSession<TlsStream>>(this);
    } else {
        m_session = std::make_shared<ExchangeSession<beast::tcp_stream>>(this);
    }
    m_session->Start(url ? std::move(*url) : UrlParts{}, std::move(request));
}

void HttpExchange::Cancel() {
    if (m_session) m_session->Detach(true);
    m_session.reset();
    m_running = false;
}

// The session lives on through its own handlers. With no owner Streaming is false, so the
// remaining body is collected, up to maxBody, and dropped.
void HttpExchange::Detach() {
    if (m_session) m_session->Detach(false);
    m_session.reset();
    m_running = false;
}

void HttpExchange::HandleSent() {
    // The callback is copied because it may replace OnSent or destroy this exchange while it runs.
    // The three handlers below do the same.
    if (auto callback = OnSent) callback();
}

void HttpExchange::HandleResponse(int status) {
    if (auto callback = OnResponse) callback(status);
}

void HttpExchange::HandleData(std::string_view data) {
    if (auto callback = OnData) callback(data);
}

void HttpExchange::HandleDone(Result result) {
    // Cleared before the callback, which may call Start again; clearing it afterwards would mark
    // the new exchange as stopped, or write to a destroyed object.
    m_running = false;
    if (auto callback = OnDone) callback(result);
}

}  // namespace engine
