// The test task queue over a std::thread pool.
#include "testing/task_queue_double.h"

#include <algorithm>

namespace z64test {

// Runs tasks in batches: push collects pointers, flush swaps them into the batch and sleeps until
// the finished count matches its size, and the workers claim indexes under the same mutex. Tasks
// are not owned, so they must live until their flush returns. Only one thread may flush at a time,
// as there is a single batch.
TaskQueueDouble::TaskQueueDouble(unsigned workers) {
    const unsigned count = std::max(1u, workers);
    m_threads.reserve(count);
    for (unsigned i = 0; i < count; ++i) m_threads.emplace_back([this] { work(); });
}

// Tasks still pending are dropped without running.
TaskQueueDouble::~TaskQueueDouble() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
}

void TaskQueueDouble::begin(std::uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_begins;
    m_announced = count;
}

void TaskQueueDouble::push(mgfx::IStandardTask* task) {
    // Called before locking, so the hook may itself use the queue.
    if (m_pushHook) m_pushHook(task);
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pushes;
    m_pending.push_back(task);
}

void TaskQueueDouble::remove(mgfx::IStandardTask* task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only pending tasks are searched; one already handed over by flush still runs.
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), task), m_pending.end());
}

void TaskQueueDouble::flush() {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_flushes;
    m_batch.swap(m_pending);
    m_pending.clear();
    m_taken = 0;
    m_finished = 0;
    m_wake.notify_all();
    // Waiting releases the mutex to the workers; an empty batch returns at once.
    m_done.wait(lock, [this] { return m_finished == m_batch.size(); });
    m_batch.clear();
    m_taken = 0;
    m_finished = 0;
}

void TaskQueueDouble::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_taken < m_batch.size(); });
        if (m_stop) return;
        // Reversed, a batch of three is taken as 2, 1, 0.
        const std::size_t i = m_reverse ? m_batch.size() - 1 - m_taken : m_taken;
        mgfx::IStandardTask* task = m_batch[i];
        ++m_taken;
        lock.unlock();
        // Runs unlocked, so other workers can go on and the task may push.
        task->run();
        lock.lock();
        ++m_ran;
        if (++m_finished == m_batch.size()) m_done.notify_all();
    }
}

std::size_t TaskQueueDouble::ranCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ran;
}

}  // namespace z64test
