#include "tests/net/TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

bool SendAll(int socket, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

}  // namespace

TcpRelay::TcpRelay(unsigned short targetPort) : m_targetPort(targetPort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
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
    m_acceptor.join();
    ::close(m_listener);
    DropAll();
    for (auto& thread : m_threads) thread.join();
}

void TcpRelay::DropAll() {
    std::lock_guard lock(m_mutex);
    for (int socket : m_sockets) ::shutdown(socket, SHUT_RDWR);
}

size_t TcpRelay::Connections() {
    std::lock_guard lock(m_mutex);
    return m_sockets.size() / 2;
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
    bool open = true;
    while (open && ::poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2 && open; ++i) {
            if (!fds[i].revents) continue;
            const ssize_t received = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
            open = received > 0 && SendAll(fds[1 - i].fd, buffer, received);
        }
    }
    std::lock_guard lock(m_mutex);
    for (int socket : {client, server}) {
        m_sockets.erase(socket);
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
}

}  // namespace nettest
