#include "engine/net/http/CurlMulti.h"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <utility>

#include "engine/net/websocket/IoContext.h"

namespace engine {

namespace asio = boost::asio;
using Descriptor = asio::posix::stream_descriptor;

// The sockets libcurl waits on, each watched on the IoContext for what libcurl wants of it, and
// libcurl's one time-out; what they find goes to curl_multi_socket_action. Finished transfers
// are collected for Perform.
struct CurlMulti::Sockets {
    struct Watch {
        explicit Watch(curl_socket_t fd) : fd(fd), descriptor(IoContext::Get().Native()) {
            boost::system::error_code ec;
            descriptor.assign(fd, ec);
            usable = !ec;
        }
        curl_socket_t fd;
        Descriptor descriptor;
        bool usable = false;
        int wanted = 0;  // CURL_POLL_IN, _OUT or _INOUT
        bool reading = false, writing = false;
        bool gone = false;
    };

    explicit Sockets(CURLM* multi) : multi(multi), timer(IoContext::Get().Native()) {}

    ~Sockets() {
        for (auto& [fd, watch] : watches) Forget(*watch);
    }

    static int OnSocket(CURL*, curl_socket_t fd, int what, void* user, void*) {
        auto& self = *static_cast<Sockets*>(user);
        if (what == CURL_POLL_REMOVE) {
            if (auto it = self.watches.find(fd); it != self.watches.end()) {
                self.Forget(*it->second);
                self.watches.erase(it);
            }
            return 0;
        }
        auto& watch = self.watches[fd];
        if (!watch) watch = std::make_shared<Watch>(fd);
        watch->wanted = what;
        self.Arm(watch);
        return 0;
    }

    static int OnTimer(CURLM*, long timeoutMs, void* user) {
        auto& self = *static_cast<Sockets*>(user);
        self.timer.cancel();
        if (timeoutMs < 0) return 0;
        // libcurl may not be called back from here: the time-out runs as a handler of its own.
        self.timer.expires_after(std::chrono::milliseconds(timeoutMs));
        self.timer.async_wait([&self](boost::system::error_code ec) {
            if (!ec) self.Act(CURL_SOCKET_TIMEOUT, 0);
        });
        return 0;
    }

    void Arm(const std::shared_ptr<Watch>& watch) {
        if (!watch->usable) return;
        if ((watch->wanted & CURL_POLL_IN) && !watch->reading) Wait(watch, Descriptor::wait_read);
        if ((watch->wanted & CURL_POLL_OUT) && !watch->writing) Wait(watch, Descriptor::wait_write);
    }

    void Wait(const std::shared_ptr<Watch>& watch, Descriptor::wait_type type) {
        const bool read = type == Descriptor::wait_read;
        (read ? watch->reading : watch->writing) = true;
        watch->descriptor.async_wait(type, [this, watch, read](boost::system::error_code ec) {
            (read ? watch->reading : watch->writing) = false;
            if (watch->gone || ec == asio::error::operation_aborted) return;
            const int poll = read ? CURL_POLL_IN : CURL_POLL_OUT;
            // libcurl may have changed its mind since the wait began.
            if (!(watch->wanted & poll)) return;
            Act(watch->fd, ec ? CURL_CSELECT_ERR : (read ? CURL_CSELECT_IN : CURL_CSELECT_OUT));
            if (!watch->gone) Arm(watch);
        });
    }

    void Act(curl_socket_t fd, int events) {
        int running = 0;
        curl_multi_socket_action(multi, fd, events, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE)
                finished.emplace_back(message->easy_handle, message->data.result);
    }

    // libcurl is done with the socket and closes it itself: the watch lets go without closing.
    static void Forget(Watch& watch) {
        watch.gone = true;
        if (!watch.usable) return;
        boost::system::error_code ignored;
        watch.descriptor.cancel(ignored);
        watch.descriptor.release();
    }

    CURLM* multi;
    asio::steady_timer timer;
    std::map<curl_socket_t, std::shared_ptr<Watch>> watches;
    std::deque<std::pair<CURL*, CURLcode>> finished;
};

CurlMulti::CurlMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
    if (!m_multi) return;
    m_sockets = std::make_unique<Sockets>(m_multi);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Sockets::OnSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, m_sockets.get());
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Sockets::OnTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, m_sockets.get());
}

CurlMulti::~CurlMulti() {
    if (m_multi) {
        // Sockets still open are closed by the cleanup, which reports them as removed first.
        curl_multi_cleanup(m_multi);
    }
    m_sockets.reset();
    curl_global_cleanup();
}

bool CurlMulti::Add(CURL* easy) {
    return m_multi && curl_multi_add_handle(m_multi, easy) == CURLM_OK;
}

void CurlMulti::Remove(CURL* easy) {
    if (!m_multi) return;
    curl_multi_remove_handle(m_multi, easy);
    // A transfer that finished but was not yet reported is not reported now.
    std::erase_if(m_sockets->finished, [easy](const auto& done) { return done.first == easy; });
}

void CurlMulti::Perform(const std::function<void(CURL*, CURLcode)>& onFinished) {
    if (!m_multi) return;
    while (!m_sockets->finished.empty()) {
        auto [easy, code] = m_sockets->finished.front();
        m_sockets->finished.pop_front();
        curl_multi_remove_handle(m_multi, easy);
        onFinished(easy, code);
    }
}

bool CurlMulti::HasFinished() const {
    return m_sockets && !m_sockets->finished.empty();
}

}  // namespace engine
