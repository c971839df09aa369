/*
 * Opens one long GET and feeds its body to an event parser, which hands complete events on to the
 * listener. The first event marks the transport as opened; a refusal, an oversized event or the
 * end of the stream goes through Lose, which stops the transport and then reports. The callbacks
 * test m_stopped because the listener may stop the transport from inside a report.
 */
#include "engine/net/signalr/ServerSentEventsTransport.h"

namespace engine {

ServerSentEventsTransport::ServerSentEventsTransport(const ConnectionContext& context,
                                                     TransportListener& listener)
    : HttpTransport(TransportTypes::ServerSentEvents, context, listener) {}

void ServerSentEventsTransport::Connect(bool reconnect) {
    m_opened = false;
    // A fresh parser keeps half an event left from the previous stream from being joined to the
    // first bytes of this one.
    m_parser = EventStreamParser();
    // No time-out of its own: the connection watches for init and keep-alives.
    auto request = MakeRequest("GET", reconnect ? "reconnect" : "connect", true, 0);
    request.stallTimeout = 0;
    request.headers.emplace_back("Accept", "text/event-stream");
    request.headers.emplace_back("Cache-Control", "no-cache");

    m_stream.OnResponse = [this](int status) {
        if (status != 200)
            Lose("The event stream was refused (HTTP " + std::to_string(status) + ").", status);
    };
    m_stream.OnData = [this](std::string_view data) {
        bool fits = m_parser.Feed(data, [this](const std::string& event) {
            // One chunk can hold several events; those after a stop are dropped here.
            if (m_stopped) return;
            // The server opens every stream with this event, on reconnect too.
            if (!m_opened) {
                m_opened = true;
                m_listener.TransportOpened(*this);
                if (m_stopped) return;
            }
            if (event != "initialized") m_listener.TransportMessage(*this, event);
        });
        if (!fits) Lose("An event of the stream is too large.", 0);
    };
    m_stream.OnDone = [this](const HttpExchange::Result& result) {
        // An end without an error is a loss too, since the stream is meant to stay open.
        Lose(result.error.empty() ? "The event stream ended." : result.error, 0);
    };
    m_stream.Start(std::move(request));
}

void ServerSentEventsTransport::Stop() {
    HttpTransport::Stop();
    m_stream.Cancel();
}

void ServerSentEventsTransport::Lose(const std::string& error, int refusal) {
    if (m_stopped) return;
    Stop();
    m_listener.TransportLost(*this, error, refusal);
}

}  // namespace engine
