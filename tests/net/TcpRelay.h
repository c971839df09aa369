#pragma once
// Forwards TCP connections from a loopback port to another one, and cuts every forwarded
// connection on demand while it keeps listening: a network that drops a hub transport under
// a server that still holds the connection.
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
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
    // Closes every connection forwarded so far; new ones are forwarded as before.
    void DropAll();
    // DropAll, but only while the server holds a reply open on one of them (an upgraded
    // socket, or a chunked stream it has not ended: an event stream, a held long poll), and
    // false otherwise. Cutting a long-polling client between two polls loses it nothing.
    bool DropAllWhileAReplyIsHeld();

private:
    void Accept();
    void Pump(int client, int server);

    unsigned short m_targetPort;
    unsigned short m_port = 0;
    int m_listener = -1;
    std::mutex m_mutex;
    std::set<int> m_sockets;
    size_t m_held = 0;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace nettest
