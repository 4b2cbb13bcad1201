// A task queue for tests: tasks pushed since the last flush run on a small pool of std::threads.
//
// begin records the announced count; push queues a task (and tells the push hook, if any);
// flush hands the queued tasks to the workers and returns when every one has finished. Tasks
// are taken in push order, or from the last one back when reversed (with one worker the run
// order is then exactly reversed). The counters are safe to read between flushes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "system/mgfx/system.h"

namespace z64test {

class TaskQueueDouble : public mgfx::IStandardTaskQueue {
public:
    // At least one worker.
    explicit TaskQueueDouble(unsigned workers = 3);
    ~TaskQueueDouble() override;
    TaskQueueDouble(const TaskQueueDouble&) = delete;
    TaskQueueDouble& operator=(const TaskQueueDouble&) = delete;

    void begin(std::uint32_t count) override;
    void push(mgfx::IStandardTask* task) override;
    // Drops a queued task that has not run yet.
    void remove(mgfx::IStandardTask* task) override;
    void flush() override;

    void setReverse(bool reverse) { m_reverse = reverse; }
    // Called on the pushing thread with each pushed task (empty: none).
    void setPushHook(std::function<void(mgfx::IStandardTask*)> hook) {
        m_pushHook = std::move(hook);
    }

    std::size_t beginCount() const { return m_begins; }
    std::uint32_t lastAnnounced() const { return m_announced; }
    std::size_t pushCount() const { return m_pushes; }
    std::size_t flushCount() const { return m_flushes; }
    std::size_t ranCount() const;

private:
    void work();

    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<mgfx::IStandardTask*> m_pending;  // pushed, not yet flushed
    std::vector<mgfx::IStandardTask*> m_batch;    // being run
    std::size_t m_taken = 0;
    std::size_t m_finished = 0;
    bool m_stop = false;
    bool m_reverse = false;
    std::function<void(mgfx::IStandardTask*)> m_pushHook;
    std::size_t m_begins = 0;
    std::uint32_t m_announced = 0;
    std::size_t m_pushes = 0;
    std::size_t m_flushes = 0;
    std::size_t m_ran = 0;
};

}  // namespace z64test
