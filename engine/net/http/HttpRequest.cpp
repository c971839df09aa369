#include "engine/net/http/HttpRequest.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NetworkPump.h"
#include "engine/core/Time.h"
#include "engine/image/Texture2D.h"
#include "engine/net/http/CurlMulti.h"
#include "engine/net/http/HeaderLine.h"
#include "engine/net/http/WWWForm.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace engine {

namespace {

constexpr long kRedirectLimit = 20;

struct DefaultTimeouts {
    double connect = 5;
    double stall = 10;
} s_defaults;

// Time-outs run on the frame clock, unscaled: a slowed game does not stretch them.
double Now() {
    return Time::unscaledTime();
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string ConnectionErrorText(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Cannot resolve destination host";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Cannot resolve proxy";
        case CURLE_COULDNT_CONNECT:
            return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT:
            return "Request timeout";
        case CURLE_TOO_MANY_REDIRECTS:
            return "Redirect limit exceeded";
        case CURLE_SSL_CONNECT_ERROR:
            return "Unable to complete SSL connection";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "Cannot verify the server's SSL certificate";
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "Malformed URL";
        default:
            return curl_easy_strerror(code);
    }
}

}  // namespace

// The easy handle of one request and what libcurl writes into.
struct HttpRequest::Transfer {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    bool inMulti = false;
    double startTime = 0;
    bool connected = false;
    double lastByteTime = 0;  // the connection's, then the newest byte's
    // What the cap refused, once libcurl is told to stop.
    bool overCap = false;

    ~Transfer() {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    // Returning less than it was given makes libcurl end the transfer (CURLE_WRITE_ERROR).
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        request->m_transfer->lastByteTime = Now();
        if (request->m_maxBody > 0 && request->m_body.size() + size * count > request->m_maxBody)
            return Refuse(*request);
        request->m_body.append(data, size * count);
        return size * count;
    }
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        request->m_transfer->lastByteTime = Now();
        std::string_view line(data, size * count);
        if (auto status = HeaderLine::Status(line)) {
            // A new response begins (after a redirect or an interim 1xx): keep only the last one.
            request->m_statusLine = std::move(*status);
            request->m_body.clear();
        } else if (auto length = HeaderLine::ContentLength(line);
                   length && request->m_maxBody > 0 && *length > request->m_maxBody) {
            return Refuse(*request);
        }
        return size * count;
    }
    static size_t Refuse(HttpRequest& request) {
        request.m_transfer->overCap = true;
        request.m_body.clear();
        request.m_body.shrink_to_fit();
        return 0;
    }
    // Called once the connection is up, before the request goes out.
    static int OnConnected(void* user, char*, char*, int, int) {
        auto* request = static_cast<HttpRequest*>(user);
        request->m_transfer->connected = true;
        request->m_transfer->lastByteTime = Now();
        return CURL_PREREQFUNC_OK;
    }
};

// The shared multi handle and the requests it runs, polled in every frame and turn.
struct HttpRequest::Transfers {
    CurlMulti multi;
    std::vector<HttpRequest*> running;
    // Finished requests whose callbacks run at the end of the poll, after libcurl is done with
    // its bookkeeping; weak, so a request dropped meanwhile is simply skipped.
    std::vector<std::weak_ptr<HttpRequest>> toDeliver;
    NetworkPump::Id pumpId;
    Engine::HookId resetHook;
    static inline bool s_gone = false;

    Transfers()
        : pumpId(NetworkPump::Add([this] { Poll(); }, [this] { return NextDue(); })),
          resetHook(Engine::AddResetHook([this] { AbortAll(); })) {}
    ~Transfers() {
        Engine::RemoveResetHook(resetHook);
        NetworkPump::Remove(pumpId);
        s_gone = true;
    }
    static Transfers& Instance() {
        static Transfers transfers;
        return transfers;
    }

    void Poll() {
        multi.Perform([this](CURL* easy, CURLcode code) {
            char* user = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &user);
            auto* request = reinterpret_cast<HttpRequest*>(user);
            request->m_transfer->inMulti = false;
            request->Complete(code);
        });

        // Owners that are gone and time-outs; releasing a request may run arbitrary destructors,
        // so that waits until the walk is over.
        double now = Now();
        std::vector<std::shared_ptr<HttpRequest>> released;
        for (HttpRequest* request : std::vector(running)) {
            if (request->m_ownerAlive && !request->m_ownerAlive()) {
                released.push_back(Silence(*request));
            } else if (Limit limit = request->Overdue(now); limit != Limit::None) {
                request->EndAt(limit);
            }
        }
        released.clear();

        for (auto& weak : std::exchange(toDeliver, {})) {
            if (auto request = weak.lock()) request->Deliver();
        }
    }

    // When Poll has something to do without a socket becoming ready: a finished transfer to
    // report or a callback to deliver (now), an owner gone (now), a time-out.
    double NextDue() const {
        const double now = Now();
        if (multi.HasFinished() || !toDeliver.empty()) return now;
        double next = NetworkPump::kNever;
        for (HttpRequest* request : running) {
            if (request->m_ownerAlive && !request->m_ownerAlive()) return now;
            if (request->m_timeout > 0)
                next = std::min(next, request->m_transfer->startTime + request->m_timeout);
        }
        return next;
    }

    // A fresh world: nothing started before it may call back into the new one.
    void AbortAll() {
        std::vector<std::shared_ptr<HttpRequest>> released;
        for (HttpRequest* request : std::vector(running)) released.push_back(Silence(*request));
        for (auto& weak : std::exchange(toDeliver, {})) {
            if (auto request = weak.lock()) released.push_back(Silence(*request));
        }
    }

    // Ends a request without delivering anything; returns the hold it had on itself.
    static std::shared_ptr<HttpRequest> Silence(HttpRequest& request) {
        request.m_onDone = nullptr;
        request.Finish(Result::ConnectionError, "Request aborted");
        return std::move(request.m_keepAlive);
    }

    void Forget(HttpRequest* request) {
        std::erase(running, request);
        Transfer& transfer = *request->m_transfer;
        if (transfer.inMulti) multi.Remove(transfer.easy);
        transfer.inMulti = false;
    }
};

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::make_shared<HttpRequest>(Private{}, "GET", std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, const WWWForm& form) {
    auto request = std::make_shared<HttpRequest>(Private{}, "POST", std::move(url));
    request->m_requestBody = form.Encode();
    request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    return request;
}

std::shared_ptr<HttpRequest> HttpRequest::GetTexture(std::string url) {
    auto request = Get(std::move(url));
    request->m_decodeTexture = true;
    return request;
}

void HttpRequest::SetDefaultTimeouts(double connect, double stall) {
    s_defaults = {connect, stall};
}

HttpRequest::HttpRequest(Private, std::string method, std::string url)
    : m_method(std::move(method)),
      m_url(std::move(url)),
      m_connectTimeout(s_defaults.connect),
      m_stallTimeout(s_defaults.stall) {}

HttpRequest::~HttpRequest() {
    if (m_transfer && !Transfers::s_gone) Transfers::Instance().Forget(this);
}

void HttpRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
        Log::Warning("HttpRequest: refused a malformed header");
        return;
    }
    auto same = [&](const auto& header) { return HeaderLine::SameName(header.first, name); };
    if (auto it = std::find_if(m_headers.begin(), m_headers.end(), same); it != m_headers.end()) {
        it->second = value;
    } else {
        m_headers.emplace_back(name, value);
    }
}

HttpRequest& HttpRequest::SendWebRequest() {
    if (!m_started) Start();
    return *this;
}

void HttpRequest::SendWebRequest(Callback onDone) {
    Send(std::move(onDone), nullptr);
}

void HttpRequest::Send(Callback onDone, std::function<bool()> ownerAlive) {
    if (m_started) return;
    m_onDone = std::move(onDone);
    m_ownerAlive = std::move(ownerAlive);
    m_keepAlive = shared_from_this();
    Start();
}

void HttpRequest::Abort() {
    Finish(Result::ConnectionError, "Request aborted");
}

float HttpRequest::downloadProgress() const {
    if (IsDone()) return 1;
    if (!m_transfer) return 0;
    curl_off_t length = -1;
    curl_easy_getinfo(m_transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length <= 0) return 0;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(m_body.size()) / static_cast<double>(length)));
}

void HttpRequest::Start() {
    m_started = true;
    Transfers& transfers = Transfers::Instance();
    if (IsDone()) {
        // Aborted before it was sent: the callback still runs, in the next frame.
        if (m_onDone) transfers.toDeliver.push_back(weak_from_this());
        return;
    }
    m_transfer = std::make_unique<Transfer>();
    CURL* easy = m_transfer->easy;
    if (!easy) return Finish(Result::ConnectionError, "Cannot start request");

    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kRedirectLimit);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    if (m_method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_requestBody.c_str());
    }

    auto add = [&](const std::string& line) {
        m_transfer->headers = curl_slist_append(m_transfer->headers, line.c_str());
    };
    bool cacheControl = false;
    for (const auto& [name, value] : m_headers) {
        add(name + ": " + value);
        cacheControl = cacheControl || HeaderLine::SameName(name, "Cache-Control");
    }
    // Every answer comes from the origin, never from a cache on the way.
    if (!cacheControl) add("Cache-Control: no-cache");
    // Without this, libcurl holds back larger bodies for a "100 Continue" that many servers never send.
    add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_transfer->headers);

    if (!transfers.multi.Add(easy)) return Finish(Result::ConnectionError, "Cannot start request");
    m_transfer->inMulti = true;
    m_transfer->startTime = m_transfer->lastByteTime = Now();
    transfers.running.push_back(this);
}

HttpRequest::Limit HttpRequest::Overdue(double now) const {
    const Transfer& transfer = *m_transfer;
    if (m_timeout > 0 && now - transfer.startTime >= m_timeout) return Limit::Deadline;
    if (!transfer.connected && m_connectTimeout > 0 && now - transfer.startTime >= m_connectTimeout)
        return Limit::ConnectTimeout;
    if (transfer.connected && m_stallTimeout > 0 && now - transfer.lastByteTime >= m_stallTimeout)
        return Limit::StallTimeout;
    return Limit::None;
}

void HttpRequest::EndAt(Limit limit) {
    m_limitReached = limit;
    Finish(Result::ConnectionError, limit == Limit::BodyCap ? "Reply too large" : "Request timeout");
}

void HttpRequest::Complete(int curlCode) {
    curl_easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &m_responseCode);
    if (m_transfer->overCap) return EndAt(Limit::BodyCap);
    auto code = static_cast<CURLcode>(curlCode);
    if (code != CURLE_OK) return Finish(Result::ConnectionError, ConnectionErrorText(code));
    if (m_responseCode >= 400) return Finish(Result::ProtocolError, m_statusLine);
    if (m_decodeTexture) {
        auto texture = std::make_shared<Texture2D>(2, 2);
        if (!texture->LoadImage(data()))
            return Finish(Result::DataProcessingError, "Cannot decode the image");
        m_texture = std::move(texture);
    }
    Finish(Result::Success, {});
}

void HttpRequest::Finish(Result result, std::string error) {
    if (IsDone()) return;
    m_result = result;
    m_error = std::move(error);
    if (m_transfer) {
        Transfers& transfers = Transfers::Instance();
        transfers.Forget(this);
        if (m_onDone) transfers.toDeliver.push_back(weak_from_this());
    }
}

void HttpRequest::Deliver() {
    // Locals go in reverse: the callback is destroyed first, the request last, after both ran.
    auto self = std::move(m_keepAlive);
    auto onDone = std::move(m_onDone);
    auto ownerAlive = std::move(m_ownerAlive);
    if (onDone && (!ownerAlive || ownerAlive())) onDone(*this);
}

}  // namespace engine
