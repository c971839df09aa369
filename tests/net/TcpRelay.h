#pragma once
// Forwards TCP connections from a loopback port to another one, and cuts every forwarded
// connection on demand while it keeps listening: a network that drops a hub transport under
// a server that still holds the connection.
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace nettest {

class TcpRelay {
public:
    explicit TcpRelay(unsigned short targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    unsigned short Port() const { return m_port; }
    // Connections being forwarded now.
    size_t Connections();
    // Closes every connection forwarded so far; new ones are forwarded as before.
    void DropAll();

private:
    void Accept();
    void Pump(int client, int server);

    unsigned short m_targetPort;
    unsigned short m_port = 0;
    int m_listener = -1;
    std::mutex m_mutex;
    std::set<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace nettest
