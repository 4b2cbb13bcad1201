// Work off the game thread: a kicked worker, a one-thread-per-argument runner and a bare
// operating-system thread around a callback.
//
// VNWorkerThread: the owner starts, kicks, polls and stops it from one thread; the callback
// runs on the worker's thread, once per kick (kicks that arrive during a run collapse into one
// further run). isIdle is false from a kick until the runs it asked for have ended.
// runParallel blocks its caller until every argument has been run.
// WorkerThread: owned by one thread; its callback runs on the thread it creates.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mgfx {
class CDX9SimpleThread;
class CDX9CriticalSection;
}  // namespace mgfx

namespace vantor {

class VNWorkerThread {
public:
    using Callback = void (*)();

    VNWorkerThread() = default;
    ~VNWorkerThread();
    VNWorkerThread(const VNWorkerThread&) = delete;
    VNWorkerThread& operator=(const VNWorkerThread&) = delete;

    // Creates the waiting thread (priority index 0..6, stack bytes, name may be null) and the
    // lock; the index is not used. False when either cannot be created (nothing is left
    // behind) or the worker was already started.
    bool start(Callback callback, const char* name, int index, int priorityIndex,
               unsigned stackSize);
    // Asks for one run of the callback.
    void kick();
    bool isIdle();
    // Polls isIdle with 1 ms sleeps until it is true.
    void waitIdle();
    // Waits for the runs asked for, ends the thread and drops the thread and the lock.
    // Nothing when not started. A stopped worker is not started again (start answers false).
    void stop();

private:
    static std::uint32_t body(mgfx::CDX9SimpleThread* thread, void* self);

    mgfx::CDX9SimpleThread* m_thread = nullptr;
    mgfx::CDX9CriticalSection* m_lock = nullptr;
    Callback m_callback = nullptr;
    std::uint8_t m_idle = 1;     // under m_lock
    std::uint8_t m_pending = 0;  // under m_lock: a kick came after the current run began
    std::atomic<std::uint8_t> m_quit{0};
};

// Thread function of the graphics library: (thread object, argument) -> exit code.
using ParallelFunction = std::uint32_t (*)(mgfx::CDX9SimpleThread* thread, void* argument);

// Runs fn once per argument, each on a thread of its own ("VNThRun", 64 KiB stack, priority
// index 2), and returns once all have ended. An argument whose thread cannot be created runs
// on the caller's thread (with a null thread object) after the other threads have started.
void runParallel(ParallelFunction fn, std::span<void* const> arguments);

}  // namespace vantor

class WorkerThread {
public:
    // Answers a truth value that nobody reads.
    using Callback = std::uint8_t (*)(void* user);

    WorkerThread() = default;
    // Joins a thread still held.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Stores the three, marks the object running and starts the thread on the start routine;
    // a non-zero interval then performs the handshake. False when the thread cannot be made
    // (or one is already held).
    bool create(Callback callback, void* user, float interval);
    // Creates the thread only.
    bool start();
    // Creates the thread, then performs the handshake.
    bool startWithHandshake();
    // Waits for the thread without limit and closes it; nothing when none is held.
    void join();

    // Sets and waits on the manual-reset event "EVENT_FOR_EXIT" (created or opened), then
    // closes it; the event is left set for others that open it by name.
    static void handshake();
    static void sleepSeconds(float seconds);
    static void yield();

    bool isRunning() const { return m_running.load() != 0; }
    float getInterval() const { return m_interval; }

private:
    static unsigned startRoutine(void* self);

    float m_interval = 0.0f;
    Callback m_callback = nullptr;
    void* m_user = nullptr;
    std::atomic<std::uint8_t> m_running{0};
    void* m_thread = nullptr;  // the system thread's handle
    std::uint32_t m_threadId = 0;
};
