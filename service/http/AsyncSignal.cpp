/*
 * Uses a timer as the wake-up: Wait sleeps until the deadline unless Notify cancels the timer
 * first.
 */
#include "service/http/AsyncSignal.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace service::http {

AsyncSignal::AsyncSignal(const boost::asio::any_io_executor& executor) : m_timer(executor) {}

void AsyncSignal::Notify() {
    m_pending = true;
    m_timer.cancel();
}

boost::asio::awaitable<bool> AsyncSignal::Wait(std::chrono::steady_clock::time_point deadline) {
    if (!m_pending) {
        m_timer.expires_at(deadline);
        co_await m_timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    }
    // The flag decides, not the timer's error, so a notification that coincides with the deadline
    // still counts.
    bool notified = m_pending;
    m_pending = false;
    co_return notified;
}

}  // namespace service::http
