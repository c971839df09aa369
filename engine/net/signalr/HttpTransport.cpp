#include "engine/net/signalr/HttpTransport.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

namespace engine {

namespace {
constexpr double kSendTimeout = 30;
}  // namespace

bool HttpTransport::Send(const std::string& text, const std::string& callId) {
    if (m_stopped) return false;
    boost::urls::encoding_opts form;
    form.space_as_plus = true;
    // The reply comes only once the hub method has finished, so silence is no stall; but a send
    // the server never answers ends all the same.
    auto request = MakeRequest("POST", "send", false, kSendTimeout);
    request.stallTimeout = 0;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    request.body = "data=" + boost::urls::encode(text, boost::urls::unreserved_chars, form);

    auto& exchange = m_sends.emplace_back();
    auto position = std::prev(m_sends.end());
    exchange.OnDone = [this, position, callId](const HttpExchange::Result& result) {
        if (!result.Succeeded()) {
            std::string error = result.error.empty() ? "HTTP " + std::to_string(result.status) : result.error;
            m_listener.TransportSendFailed(*this, callId, "Error sending the hub call: " + error);
        } else if (!result.body.empty()) {
            m_listener.TransportMessage(*this, result.body);
        }
        // Stop() has already dropped every exchange. Otherwise erasing the one whose callback is
        // running is safe: it touches nothing afterwards.
        if (!m_stopped) m_sends.erase(position);
    };
    exchange.Start(std::move(request));
    return true;
}

void HttpTransport::Stop() {
    m_stopped = true;
    m_sends.clear();
}

HttpExchange::Request HttpTransport::MakeRequest(std::string method, std::string_view action, bool cursor,
                                                 double timeout) const {
    HttpExchange::Request request;
    request.method = std::move(method);
    request.url = m_context.Url(action, m_type, cursor);
    request.headers = m_context.headers;
    request.timeout = timeout;
    return request;
}

}  // namespace engine
