#pragma once
// An I/O context on a thread of its own, where a test server lives apart from the test's
// thread and its frame loop. It runs, idle or not, from Start until Stop.
//
//   testsupport::ServerThread thread;
//   auto server = std::make_shared<HttpServer>(thread.io().get_executor(), handler);
//   thread.Start();
//   thread.Call([&] { server->Stop(); });   // on the server's thread, waiting for it
#include <functional>
#include <thread>

#include <boost/asio/io_context.hpp>

namespace testsupport {

class ServerThread {
public:
    ServerThread() = default;
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    boost::asio::io_context& io() { return m_io; }

    void Start();
    // Ends the thread; what is still queued never runs. Safe to repeat.
    void Stop();
    // Runs `step` on the thread, which must be running, and returns once it has.
    void Call(const std::function<void()>& step);
    // Runs `step` on the thread later, without waiting.
    void Post(std::function<void()> step);

private:
    boost::asio::io_context m_io;
    std::thread m_thread;
};

}  // namespace testsupport
