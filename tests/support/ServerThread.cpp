/*
 * Runs an I/O context on a dedicated thread; Post and Call queue steps for it, and Call also
 * blocks until its step has finished.
 */
#include "tests/support/ServerThread.h"

#include <future>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

namespace testsupport {

namespace asio = boost::asio;

ServerThread::~ServerThread() {
    Stop();
}

void ServerThread::Start() {
    m_thread = std::thread([this] {
        // Without this guard run() would return as soon as no work was queued.
        auto work = asio::make_work_guard(m_io);
        m_io.run();
    });
}

void ServerThread::Stop() {
    if (!m_thread.joinable()) return;
    m_io.stop();
    m_thread.join();
}

void ServerThread::Call(const std::function<void()>& step) {
    std::promise<void> done;
    asio::post(m_io, [&] {
        step();
        done.set_value();
    });
    done.get_future().wait();
}

void ServerThread::Post(std::function<void()> step) {
    asio::post(m_io, std::move(step));
}

}  // namespace testsupport
