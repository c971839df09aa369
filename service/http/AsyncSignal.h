#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

namespace service::http {

// Wakes one waiting coroutine. A notification that arrives while nobody waits is kept,
// so the next wait returns at once: a writer never sleeps through news it missed.
// Single-threaded: use it only from the executor's thread.
class AsyncSignal {
public:
    explicit AsyncSignal(const boost::asio::any_io_executor& executor);

    void Notify();
    // Waits until notified or until the deadline; true when notified.
    boost::asio::awaitable<bool> Wait(std::chrono::steady_clock::time_point deadline);

private:
    boost::asio::steady_timer m_timer;
    bool m_pending = false;
};

}  // namespace service::http
