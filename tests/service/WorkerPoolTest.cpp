/*
 * Checks two promises of the worker pool: waiting jobs are taken in turn over the client names
 * they were submitted under, and an awaited job hands its result or exception back on the
 * coroutine's own executor. The first test makes the order visible by holding the single worker
 * until the queue is filled; the second drives the coroutine from the test's thread.
 */
#include "service/WorkerPool.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <future>
#include <stdexcept>

namespace service {
namespace {

TEST(WorkerPoolTest, WaitingClientsAreServedOneJobEachInTurn) {
    WorkerPool pool(1);
    std::promise<void> release;
    std::promise<void> held;
    pool.Submit("first", [&](std::size_t) {
        held.set_value();
        release.get_future().wait();
    });
    // Wait until the worker is inside the first job; from here on whatever is submitted has to
    // queue, so the order no longer depends on timing.
    held.get_future().wait();

    std::mutex mutex;
    std::vector<std::string> order;
    std::promise<void> finished;
    auto job = [&](std::string name) {
        return [&, name](std::size_t) {
            std::lock_guard lock(mutex);
            order.push_back(name);
            // The fifth job wakes the test, which keeps the locals the jobs refer to alive until
            // then.
            if (order.size() == 5) finished.set_value();
        };
    };
    for (const char* name : {"a1", "a2", "a3"}) pool.Submit("a", job(name));
    pool.Submit("b", job("b1"));
    pool.Submit("c", job("c1"));
    release.set_value();
    finished.get_future().wait();
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "c1", "a2", "a3"}));
}

TEST(WorkerPoolTest, RunGivesTheResultOrTheExceptionBackOnTheAwaitingExecutor) {
    WorkerPool pool(2);
    boost::asio::io_context io;
    std::thread::id ioThread = std::this_thread::get_id();
    std::string result;
    std::string fault;
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            // The comparison prints as 1 for index 0 or 1, so the text is the same whichever
            // worker ran the job; an index of 2 would give "worker 0".
            auto work = [](std::size_t worker) { return "worker " + std::to_string(worker < 2); };
            result = co_await pool.Run("a", std::move(work));
            EXPECT_EQ(std::this_thread::get_id(), ioThread);
            auto failing = [](std::size_t) -> int { throw std::runtime_error("no"); };
            try {
                co_await pool.Run("a", std::move(failing));
            } catch (const std::runtime_error& error) {
                fault = error.what();
            }
        },
        boost::asio::detached);
    io.run();  // returns once both jobs are back: each keeps the loop alive while it is out
    EXPECT_EQ(result, "worker 1");
    EXPECT_EQ(fault, "no");
}

}  // namespace
}  // namespace service
