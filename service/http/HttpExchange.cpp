/*
 * Takes a request's target apart and passes the handler's answer on to the session. The state
 * leaves Open at the first Reply, BeginStream or TakeStream; after that, Reply and the stream
 * calls that do not fit the state do nothing or return false. A failed write clears m_keepAlive,
 * so a broken connection is not reported as reusable.
 */
#include "service/http/HttpExchange.h"

#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/url/parse.hpp>

#include "service/http/HttpSession.h"

namespace service::http {

namespace bhttp = boost::beast::http;

namespace {

std::string FoldSlashes(std::string_view path) {
    std::string folded;
    folded.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !folded.empty() && folded.back() == '/') continue;
        folded.push_back(c);
    }
    return folded;
}

}  // namespace

std::optional<HttpExchange::Target> HttpExchange::ParseTarget(std::string_view target) {
    // "//signalr/negotiate" would read as an authority, so the target is taken apart by hand:
    // the path up to '?', then the query.
    auto question = target.find('?');
    // Without a '?' the position is npos, and substr then gives the whole target.
    std::string_view rawPath = target.substr(0, question);
    std::string_view rawQuery =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    std::string folded = FoldSlashes(rawPath);
    // An empty path, as in the target "?a=1", is parsed as "/".
    auto path =
        boost::urls::parse_origin_form(folded.empty() ? std::string_view("/") : std::string_view(folded));
    auto query = FormData::Parse(rawQuery);
    if (!path || !query) return std::nullopt;
    return Target{path->path(), std::move(*query)};
}

// m_keepAlive must be read from m_request, because the parameter has been moved from by then; this
// relies on m_request being declared before it.
HttpExchange::HttpExchange(HttpSession& session, Request request)
    : m_session(session), m_request(std::move(request)), m_keepAlive(m_request.keep_alive()) {
    if (auto target = ParseTarget(m_request.target())) {
        m_path = std::move(target->path);
        m_query = std::move(target->query);
        m_valid = true;
    }
}

bool HttpExchange::IsWebSocketUpgrade() const {
    return boost::beast::websocket::is_upgrade(m_request);
}

const boost::asio::ip::address& HttpExchange::remoteAddress() const {
    return m_session.m_remote;
}

boost::asio::any_io_executor HttpExchange::executor() const {
    return m_session.m_stream.get_executor();
}

boost::asio::awaitable<void> HttpExchange::Reply(Response response) {
    if (m_state != State::Open) co_return;
    // Set before the write suspends, so that a second answer begun meanwhile is refused.
    m_state = State::Done;
    response.version(m_request.version());
    // A server that drains answers what it was asked and then closes the connection.
    if (m_session.draining()) m_keepAlive = false;
    response.keep_alive(m_keepAlive);
    // Derives the length header from the body, so the body must be final here.
    response.prepare_payload();
    bool written = co_await m_session.WriteResponse(response);
    if (!written) m_keepAlive = false;
}

boost::asio::awaitable<void> HttpExchange::Reply(Status status, std::string_view contentType,
                                                 std::string body) {
    Response response{status, m_request.version()};
    // An empty contentType leaves the header out.
    if (!contentType.empty()) response.set(bhttp::field::content_type, contentType);
    response.body() = std::move(body);
    co_await Reply(std::move(response));
}

boost::asio::awaitable<bool> HttpExchange::BeginStream(Status status, std::string_view contentType) {
    if (m_state != State::Open) co_return false;
    m_state = State::Streaming;
    // The header tells the peer whether the connection stays open, so draining has to be checked
    // before it is written.
    if (m_session.draining()) m_keepAlive = false;
    bool ok = co_await m_session.WriteStreamHeader(status, contentType, m_keepAlive);
    if (!ok) m_keepAlive = false;
    co_return ok;
}

boost::asio::awaitable<bool> HttpExchange::WriteChunk(std::string_view data) {
    if (m_state != State::Streaming) co_return false;
    bool ok = co_await m_session.WriteChunk(data);
    if (!ok) m_keepAlive = false;
    co_return ok;
}

boost::asio::awaitable<void> HttpExchange::EndStream() {
    if (m_state != State::Streaming) co_return;
    m_state = State::Done;
    // The watch lasts as long as the stream, so it ends before the closing chunk goes out.
    m_session.StopWatching();
    bool written = co_await m_session.WriteLastChunk();
    if (!written) m_keepAlive = false;
}

void HttpExchange::WatchPeerClose(std::function<void()> onClosed) {
    if (m_state == State::Streaming) m_session.WatchPeerClose(std::move(onClosed));
}

boost::beast::tcp_stream HttpExchange::TakeStream() {
    m_state = State::Taken;
    // The session's stream is moved from after this, so the session is marked closed first.
    m_session.m_closed = true;
    return std::move(m_session.m_stream);
}

}  // namespace service::http
