/*
 * Accepts connections on a loopback port, pairs each with a new connection to the target port, and
 * gives each pair a thread that copies bytes both ways. Along the way ReplyWatch reads the traffic
 * and tells whether the server holds a reply open, and the pump threads add that up in m_held. The
 * socket set and that count are shared under m_mutex, so a drop sees both in step with what has
 * been forwarded. Drops only shut sockets down; the pump thread that owns a pair closes it.
 */
#include "tests/net/TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace nettest {

namespace {

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// One send may take only part of the data, so it loops over the rest. MSG_NOSIGNAL turns a write
// to a closed peer into an error return instead of a SIGPIPE that would end the process.
bool SendAll(int socket, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// Follows the HTTP replies on one connection far enough to tell whether the server holds one
// open. A request begins whenever the client writes while no reply is held.
class ReplyWatch {
public:
    bool Held() const { return m_state == State::Held; }

    void FromClient() {
        if (m_state != State::Held) {
            m_state = State::Requested;
            m_seen.clear();
        }
    }

    void FromServer(std::string_view data) {
        if (m_state == State::Requested) {
            m_seen.append(data);
            const size_t end = m_seen.find("\r\n\r\n");
            // The head may arrive over several reads; the state stays Requested and m_seen keeps
            // growing until the blank line is there.
            if (end == std::string::npos) return;
            std::string head = m_seen.substr(0, end);
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            m_upgraded = head.starts_with("http/1.1 101");
            // Any other reply counts as done once its head is complete, and the rest of its body
            // is ignored.
            if (!m_upgraded && head.find("transfer-encoding: chunked") == std::string::npos) {
                m_state = State::Done;
                return;
            }
            m_state = State::Held;
            m_seen.erase(0, end + 4);
        } else if (m_state == State::Held && !m_upgraded) {
            m_seen.append(data);
        } else {
            return;
        }
        // The last chunk has size 0; keep enough of the stream to see it arrive.
        if (m_upgraded) return;
        // The first test matches an empty stream, whose "0" directly follows the erased head. The
        // second needs 7 characters, so a tail of 16 finds the ending even when it is split
        // between reads.
        if (m_seen.starts_with("0\r\n\r\n") || m_seen.ends_with("\r\n0\r\n\r\n")) {
            m_state = State::Done;
        } else if (m_seen.size() > 16) {
            m_seen.erase(0, m_seen.size() - 16);
        }
    }

private:
    // Held is left only through the last chunk, so an upgraded connection stays Held until it
    // closes. Client writes during Held change nothing.
    enum class State { Idle, Requested, Held, Done };
    State m_state = State::Idle;
    bool m_upgraded = false;
    std::string m_seen;
};

}  // namespace

TcpRelay::TcpRelay(unsigned short targetPort) : m_targetPort(targetPort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port, which getsockname then reports.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof(address);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(m_listener, 16);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

TcpRelay::~TcpRelay() {
    ::shutdown(m_listener, SHUT_RDWR);
    // Joined before DropAll so that no connection can be added after the sweep; from then on
    // m_threads no longer changes and is walked without the lock.
    m_acceptor.join();
    ::close(m_listener);
    DropAll();
    for (auto& thread : m_threads) thread.join();
}

// Shutdown wakes the pump threads, whose recv then ends their loops. The descriptors stay open
// until those threads close them.
void TcpRelay::DropAll() {
    std::lock_guard lock(m_mutex);
    for (int socket : m_sockets) ::shutdown(socket, SHUT_RDWR);
}

bool TcpRelay::DropAllWhileAReplyIsHeld() {
    std::lock_guard lock(m_mutex);
    // Checked and cut under one lock, so no pump can record the end of the held reply in between.
    if (m_held == 0) return false;
    for (int socket : m_sockets) ::shutdown(socket, SHUT_RDWR);
    return true;
}

void TcpRelay::Accept() {
    for (int client; (client = ::accept(m_listener, nullptr, nullptr)) >= 0;) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = Loopback(m_targetPort);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
            ::close(server);
            ::close(client);
            continue;
        }
        std::lock_guard lock(m_mutex);
        m_sockets.insert(client);
        m_sockets.insert(server);
        m_threads.emplace_back([this, client, server] { Pump(client, server); });
    }
}

void TcpRelay::Pump(int client, int server) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[16384];
    ReplyWatch reply;
    bool open = true;
    while (open && ::poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2 && open; ++i) {
            // Hang-ups and errors also set revents, though only POLLIN was asked for; recv then
            // reports them.
            if (!fds[i].revents) continue;
            const ssize_t received = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
            if (received <= 0) {
                open = false;
                break;
            }
            // Seen and forwarded under the lock: a reply counted as held has not reached the
            // client whole while a drop looks at it.
            std::lock_guard lock(m_mutex);
            const bool wasHeld = reply.Held();
            if (i == 0) {
                reply.FromClient();
            } else {
                reply.FromServer(std::string_view(buffer, static_cast<size_t>(received)));
            }
            // Only a change of state moves the count: a chunked reply that arrives whole in one
            // read is not held before or after, and leaves it alone.
            if (reply.Held() != wasHeld) reply.Held() ? ++m_held : --m_held;
            open = SendAll(fds[1 - i].fd, buffer, received);
        }
    }
    std::lock_guard lock(m_mutex);
    if (reply.Held()) --m_held;
    for (int socket : {client, server}) {
        // Erased before the close and under the same lock, since the system may reuse a closed
        // number at once and a drop would then hit an unrelated socket.
        m_sockets.erase(socket);
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
}

}  // namespace nettest
