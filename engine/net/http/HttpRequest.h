#pragma once
// One HTTP exchange, run by the engine's single libcurl multi handle and completed on the frame
// thread: the network phase of each frame moves every transfer as far as its sockets allow,
// without waiting, and finishes the ones that are over.
//
//   auto request = engine::HttpRequest::Get(url);           // inside a Routine
//   co_await request->SendWebRequest();                     // resumes on the frame thread
//   if (request->result() == engine::HttpRequest::Result::Success) Use(request->text());
//
// A request lives as long as someone holds it: dropping the last reference to a running
// request aborts its transfer, so a stopped routine leaves nothing behind. The callback form
// holds the request itself until the callback has run (or its owner is gone).
// Responses are never taken from or stored in a cache, TLS peers are verified, and redirects
// are followed (http and https only) up to a limit.
//
// Every request ends: it gives up on a connection not made within the connect time-out and on a
// server that sends no byte for the stall time-out (both engine-wide, see SetDefaultTimeouts),
// and after its own deadline when it has one. Its body may be capped: a reply whose length or
// running total passes the cap is refused at once, so a hostile reply costs at most the cap.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/image/Forward.h"
#include "engine/net/http/Forward.h"

namespace engine {

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
    // Only the factories construct requests (make_shared needs a public constructor).
    struct Private {};

public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
    // Which of the request's own limits ended it. A time-out gives ConnectionError "Request
    // timeout"; the body cap ConnectionError "Reply too large".
    enum class Limit { None, ConnectTimeout, StallTimeout, Deadline, BodyCap };
    using Callback = std::function<void(HttpRequest&)>;

    // Seconds for every request that starts from now on: to make its connection, and without a
    // byte from the server once connected; 0 switches one off. 5 and 10 unless set.
    static void SetDefaultTimeouts(double connect, double stall);

    static std::shared_ptr<HttpRequest> Get(std::string url);
    // A form POST; the body is the form's application/x-www-form-urlencoded encoding.
    static std::shared_ptr<HttpRequest> Post(std::string url, const WWWForm& form);
    // A GET whose body is decoded into texture() when the exchange succeeds.
    static std::shared_ptr<HttpRequest> GetTexture(std::string url);

    HttpRequest(Private, std::string method, std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Before sending. A name or value holding a line break is refused, as it would smuggle
    // further headers into the request.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Whole seconds from sending until the request ends with "Request timeout"; 0 means none.
    // Measured on the engine's unscaled clock, so tests drive it with the virtual clock.
    void SetTimeout(int seconds) { m_timeout = seconds; }
    int timeout() const { return m_timeout; }
    // Before sending: this request's own connect and stall time-outs instead of the defaults.
    void SetConnectTimeout(double seconds) { m_connectTimeout = seconds; }
    void SetStallTimeout(double seconds) { m_stallTimeout = seconds; }
    // Before sending: the most body bytes accepted; 0 means no cap.
    void SetMaxBodyBytes(std::size_t bytes) { m_maxBody = bytes; }

    // Starts the transfer. Returns the request itself, so a routine can write
    // `co_await request->SendWebRequest();`. A second call does nothing.
    HttpRequest& SendWebRequest();
    // Starts the transfer and calls onDone on the frame thread once it is over. The request keeps
    // itself alive until then; the caller need not hold it.
    void SendWebRequest(Callback onDone);
    // The same, bound to an engine object (a component passes `this`): once the owner is
    // destroyed the transfer is aborted and nothing is delivered.
    template <class T>
    requires std::is_base_of_v<Object, T>
    void SendWebRequest(T* owner, Callback onDone) {
        Send(std::move(onDone), [owner = WeakRef<T>(owner)] { return owner.Get() != nullptr; });
    }
    // Ends a running request at once with ConnectionError "Request aborted"; a callback still
    // runs, in the next frame.
    void Abort();

    bool IsDone() const { return m_result != Result::InProgress; }
    Result result() const { return m_result; }
    Limit limitReached() const { return m_limitReached; }
    bool timedOut() const { return m_limitReached != Limit::None && m_limitReached != Limit::BodyCap; }
    // Empty on success; the transport's reason for a ConnectionError ("Cannot connect to
    // destination host", "Cannot resolve destination host", "Request timeout", "Request
    // aborted", ...); the status line ("HTTP/1.1 404 Not Found") for a ProtocolError.
    const std::string& error() const { return m_error; }
    // The HTTP status of the last response, 0 when none arrived.
    long responseCode() const { return m_responseCode; }
    // Share of the body received, 0 to 1; 0 while the length is unknown, 1 once done.
    float downloadProgress() const;

    const std::string& url() const { return m_url; }
    const std::string& method() const { return m_method; }
    // The response body, also after an HTTP error status.
    const std::string& text() const { return m_body; }
    std::span<const std::uint8_t> data() const {
        return {reinterpret_cast<const std::uint8_t*>(m_body.data()), m_body.size()};
    }
    // For GetTexture: the decoded image after a successful exchange, otherwise null.
    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }

private:
    // The curl side: one easy handle per request, and the shared multi handle with its pump.
    struct Transfer;
    struct Transfers;

    void Send(Callback onDone, std::function<bool()> ownerAlive);
    void Start();
    void Complete(int curlCode);
    void Finish(Result result, std::string error);
    void Deliver();
    // The limit this request has passed at `now`, if any (checked once per frame).
    Limit Overdue(double now) const;
    void EndAt(Limit limit);

    std::string m_method;
    std::string m_url;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::string m_requestBody;
    bool m_decodeTexture = false;
    int m_timeout = 0;
    double m_connectTimeout;
    double m_stallTimeout;
    std::size_t m_maxBody = 0;

    bool m_started = false;
    Result m_result = Result::InProgress;
    Limit m_limitReached = Limit::None;
    std::string m_error;
    long m_responseCode = 0;
    std::string m_statusLine;
    std::string m_body;
    std::shared_ptr<Texture2D> m_texture;

    Callback m_onDone;
    std::function<bool()> m_ownerAlive;
    std::shared_ptr<HttpRequest> m_keepAlive;
    std::unique_ptr<Transfer> m_transfer;
};

}  // namespace engine
