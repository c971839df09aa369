/*
 * Shares the threads among clients by turns. One mutex guards the queues, the turns and the stop
 * flag, and between locked sections a client stands in m_turns exactly once while it has a queue,
 * which is never empty. Submit fills both, Serve empties both, and Stop cancels, wakes and joins.
 */
#include "service/WorkerPool.h"

namespace service {

WorkerPool::WorkerPool(std::size_t threads) {
    for (std::size_t worker = 0; worker < threads; ++worker)
        m_threads.emplace_back([this, worker] { Serve(worker); });
}

WorkerPool::~WorkerPool() {
    Stop();
}

void WorkerPool::Submit(const std::string& client, Job job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        auto& queue = m_queues[client];
        if (queue.empty()) m_turns.push_back(client);
        queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::Cancel() {
    std::unordered_map<std::string, std::deque<Job>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queues);
        m_turns.clear();
    }
    // The jobs go here, outside the lock: what they release may take a while.
}

void WorkerPool::Stop() {
    Cancel();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        if (thread.joinable()) thread.join();
    }
}

void WorkerPool::Serve(std::size_t worker) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_turns.empty(); });
        if (m_stopping) return;
        std::string client = std::move(m_turns.front());
        m_turns.pop_front();
        auto queue = m_queues.find(client);
        Job job = std::move(queue->second.front());
        queue->second.pop_front();
        if (queue->second.empty()) {
            m_queues.erase(queue);
        } else {
            // Going to the back gives the others a turn: with two jobs from A and one from B
            // waiting, the order is A, B, A.
            m_turns.push_back(std::move(client));
        }
        lock.unlock();
        job(worker);
        // Releases the job's captures before locking again, as their destructors may be slow or
        // call Submit, which takes the same mutex.
        job = nullptr;
        lock.lock();
    }
}

}  // namespace service
