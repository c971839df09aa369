#pragma once
#include <boost/asio/async_result.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace service {

// A fixed set of threads for the work that must not hold up the I/O thread: password digests
// and the data file. Jobs wait in one queue per client; the threads take one job of each
// waiting client in turn, so a client's backlog delays that client and nobody else.
//
//     auto job = [&](std::size_t worker) { return ...; };
//     std::string reply = co_await pool.Run(client, std::move(job));
//
// (The job is a named variable: GCC 12 destroys a lambda temporary inside a co_await
// expression twice.)
//
// Run resumes the awaiting coroutine on its own executor with the job's result (or its
// exception); the job itself runs on worker thread `worker` (0 to size() - 1), so that each
// thread can keep state of its own, such as a database connection.
class WorkerPool {
public:
    using Job = std::function<void(std::size_t worker)>;

    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t size() const { return m_threads.size(); }
    void Submit(const std::string& client, Job job);
    template <class Work>
    auto Run(std::string_view client, Work&& work);
    // Drops every job not started yet; jobs already running finish.
    void Cancel();
    // Cancel, then waits for the running jobs and ends the threads.
    void Stop();

private:
    void Serve(std::size_t worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unordered_map<std::string, std::deque<Job>> m_queues;
    std::deque<std::string> m_turns;  // clients with jobs waiting, in the order they are served
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

template <class Work>
auto WorkerPool::Run(std::string_view client, Work&& work) {
    using Job = std::decay_t<Work>;
    using Result = std::invoke_result_t<Job&, std::size_t>;
    namespace asio = boost::asio;
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, Result)>(
        [this](auto handler, std::string_view client, Job work) {
            using Handler = decltype(handler);
            // The awaiting side's executor keeps running while the job is out, and hears of it
            // there; a job dropped unstarted releases both.
            struct Pending {
                Handler handler;
                asio::executor_work_guard<asio::associated_executor_t<Handler>> guard;
                Job work;
            };
            auto guard = asio::make_work_guard(handler);
            auto pending =
                std::make_shared<Pending>(Pending{std::move(handler), std::move(guard), std::move(work)});
            Submit(std::string(client), [pending](std::size_t worker) {
                std::exception_ptr fault;
                Result result{};
                try {
                    result = pending->work(worker);
                } catch (...) {
                    fault = std::current_exception();
                }
                auto executor = pending->guard.get_executor();
                asio::post(executor, [pending, fault, result = std::move(result)]() mutable {
                    std::move(pending->handler)(fault, std::move(result));
                });
            });
        },
        asio::use_awaitable, client, Job(std::forward<Work>(work)));
}

}  // namespace service
