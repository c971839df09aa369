#include "engine/net/signalr/LongPollingTransport.h"

namespace engine {

namespace {
// A reconnect request the server holds this long has been accepted: it answers a refused one
// at once. Counted from when the request is out, so that a slow connect is no acceptance.
constexpr double kReconnectAcceptedAfter = 1;
// On top of the server's hold time before a poll counts as lost.
constexpr double kPollGrace = 10;

std::string_view TrimSpaces(std::string_view text) {
    // Keep-alives are spaces before the response proper.
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}
}  // namespace

LongPollingTransport::LongPollingTransport(const ConnectionContext& context, TransportListener& listener)
    : HttpTransport(TransportTypes::LongPolling, context, listener) {}

void LongPollingTransport::Connect(bool reconnect) {
    m_opened = !reconnect;
    m_poll.OnSent = [this] {
        if (!m_opened) m_wait.Start(kReconnectAcceptedAfter, [this] { Opened(); });
    };
    // A server that starts its reply while holding the poll has accepted it.
    m_poll.OnResponse = [this](int status) {
        if (status == 200) Opened();
    };
    m_poll.OnDone = [this](const HttpExchange::Result& result) { OnReply(result); };
    Request(reconnect ? "reconnect" : "connect");
}

void LongPollingTransport::Stop() {
    HttpTransport::Stop();
    m_poll.Cancel();
    m_wait.Stop();
}

void LongPollingTransport::Request(std::string_view action) {
    double timeout = m_context.negotiation.ConnectionTimeout + kPollGrace;
    auto request = MakeRequest("POST", action, true, timeout);
    request.stallTimeout = 0;  // the server holds a poll silent until it has something
    m_poll.Start(std::move(request));
}

void LongPollingTransport::OnReply(const HttpExchange::Result& result) {
    if (m_stopped) return;
    if (!result.Succeeded()) {
        Stop();
        std::string error = result.error.empty() ? "HTTP " + std::to_string(result.status) : result.error;
        return m_listener.TransportLost(*this, "The poll failed: " + error,
                                        result.error.empty() ? result.status : 0);
    }
    Opened();
    if (m_stopped) return;
    if (auto text = TrimSpaces(result.body); !text.empty()) {
        m_listener.TransportMessage(*this, text);
        if (m_stopped) return;
    }
    if (m_pollDelay > 0) {
        m_wait.Start(m_pollDelay, [this] { Request("poll"); });
    } else {
        Request("poll");
    }
}

void LongPollingTransport::Opened() {
    if (m_opened) return;
    m_opened = true;
    m_wait.Stop();
    m_listener.TransportOpened(*this);
}

}  // namespace engine
