// The kicked worker, the parallel runner and the bare thread.
#include "app/memory/worker_thread.h"

#include <cmath>
#include <vector>

#include "platform/win32/win32.h"
#include "system/mgfx/system.h"

namespace vantor {

namespace {

constexpr unsigned kParallelStackSize = 0x10000;
constexpr int kParallelPriorityIndex = 2;

}  // namespace

// May block: stop waits without limit for a callback that is still running.
VNWorkerThread::~VNWorkerThread() { stop(); }

bool VNWorkerThread::start(Callback callback, const char* name, int /*index*/, int priorityIndex,
                           unsigned stackSize) {
    // After stop both pointers are null again, so m_quit, which stays 1, is what refuses a
    // restart.
    if (m_thread || m_lock || m_quit.load() != 0) {
        return false;  // running, or stopped for good
    }
    mgfx::CDX9System* system = mgfx::getSystem();
    if (!system) {
        return false;
    }
    // Set without the lock, as no other thread knows this object yet.
    m_idle = 1;
    m_pending = 0;
    m_callback = callback;
    m_thread = system->createThread(&VNWorkerThread::body, this, stackSize, priorityIndex, name);
    if (!m_thread) {
        return false;
    }
    m_lock = mgfx::createCriticalSection(system);
    if (!m_lock) {
        // The thread has not run anything yet: let it see quit and end.
        m_quit.store(1);
        // With m_quit set, body skips its loop, finds no lock to take and returns, so join ends.
        // m_quit then goes back to 0, which lets the owner try start again.
        m_thread->start();
        m_thread->join();
        mgfx::safeRelease(m_thread);
        m_quit.store(0);
        return false;
    }
    return true;
}

void VNWorkerThread::kick() {
    if (!m_thread || !m_lock) {
        return;
    }
    // Both flags change before the start signal, so the woken thread finds the kick pending.
    // Clearing m_idle here and not in body makes isIdle false as soon as kick returns, even if the
    // thread has not woken yet.
    m_lock->enter();
    m_idle = 0;
    m_pending = 1;
    m_lock->leave();
    m_thread->start();
}

bool VNWorkerThread::isIdle() {
    // Without a lock there is no worker thread to share m_idle with, so a plain read is enough.
    if (!m_lock) {
        return m_idle != 0;
    }
    m_lock->enter();
    const bool idle = m_idle != 0;
    m_lock->leave();
    return idle;
}

void VNWorkerThread::waitIdle() {
    while (!isIdle()) {
        win32::Sleep(1);
    }
}

// The order matters. body tests m_quit before m_pending, so setting it before waitIdle could drop
// a kick not yet served. The start signal wakes the thread from its wait so that it sees m_quit,
// and the lock is released after join because body takes it once more on its way out.
void VNWorkerThread::stop() {
    if (m_thread) {
        waitIdle();
        m_quit.store(1);
        m_thread->start();
        m_thread->join();
        mgfx::safeRelease(m_thread);
    }
    mgfx::safeRelease(m_lock);
}

// The first pass follows the first start signal. A signal that finds no kick pending (one
// already served by the run that began after it) runs nothing.
std::uint32_t VNWorkerThread::body(mgfx::CDX9SimpleThread* thread, void* self) {
    auto* worker = static_cast<VNWorkerThread*>(self);
    while (worker->m_quit.load() == 0) {
        worker->m_lock->enter();
        const bool run = worker->m_pending != 0;
        worker->m_pending = 0;  // this run serves every kick so far
        worker->m_lock->leave();
        if (run) {
            // Runs outside the lock, so kick and isIdle don't block during a long callback.
            if (worker->m_callback) {
                worker->m_callback();
            }
            worker->m_lock->enter();
            // A kick during the callback has set m_pending again. The worker then stays busy, and
            // the start signal of that kick brings the next pass. Two kicks during one run leave
            // the same single flag, hence one further run.
            if (!worker->m_pending) {
                worker->m_idle = 1;
            }
            worker->m_lock->leave();
        }
        win32::WaitForSingleObject(thread->getStartEvent(), win32::INFINITE);
    }
    if (worker->m_lock) {
        worker->m_lock->enter();
        worker->m_idle = 1;
        worker->m_lock->leave();
    }
    return 0;
}

void runParallel(ParallelFunction fn, std::span<void* const> arguments) {
    if (!fn) {
        return;
    }
    std::vector<mgfx::CDX9SimpleThread*> threads;
    std::vector<void*> onCaller;
    threads.reserve(arguments.size());
    mgfx::CDX9System* system = mgfx::getSystem();
    for (void* argument : arguments) {
        mgfx::CDX9SimpleThread* thread =
            system ? system->createThread(fn, argument, kParallelStackSize, kParallelPriorityIndex,
                                          "VNThRun")
                   : nullptr;
        if (thread) {
            thread->start();
            threads.push_back(thread);
        } else {
            onCaller.push_back(argument);
        }
    }
    // Run after the loop, so that work on the caller doesn't delay the start of the remaining
    // threads.
    for (void* argument : onCaller) {
        fn(nullptr, argument);
    }
    win32::Sleep(10);
    for (mgfx::CDX9SimpleThread*& thread : threads) {
        thread->join();
        mgfx::safeRelease(thread);
    }
}

}  // namespace vantor

// ---------------------------------------------------------------------------------------------

namespace {

// The header stores the handle as void* and so needs no Windows declarations.
win32::HANDLE handleOf(void* thread) { return static_cast<win32::HANDLE>(thread); }

}  // namespace

WorkerThread::~WorkerThread() { join(); }

bool WorkerThread::create(Callback callback, void* user, float interval) {
    if (m_thread) {
        return false;
    }
    m_callback = callback;
    m_user = user;
    m_interval = interval;
    // Marked before the thread exists, so that a callback that ends at once leaves 0.
    m_running.store(1);
    if (!start()) {
        m_running.store(0);
        return false;
    }
    if (interval != 0.0f) {
        handshake();
    }
    return true;
}

bool WorkerThread::start() {
    if (m_thread) {
        return false;
    }
    win32::DWORD id = 0;
    m_thread = win32::BeginThreadEx(0, &WorkerThread::startRoutine, this, 0, &id);
    m_threadId = id;
    return m_thread != nullptr;
}

bool WorkerThread::startWithHandshake() {
    if (!start()) {
        return false;
    }
    handshake();
    return true;
}

// Clearing the handle at the end lets the object start a thread again.
void WorkerThread::join() {
    if (!m_thread) {
        return;
    }
    win32::WaitForSingleObject(handleOf(m_thread), win32::INFINITE);
    win32::CloseHandle(handleOf(m_thread));
    m_thread = nullptr;
    m_threadId = 0;
}

void WorkerThread::handshake() {
    win32::HANDLE event = win32::CreateEventA(win32::TRUE, win32::FALSE, "EVENT_FOR_EXIT");
    if (!event) {
        return;
    }
    win32::SetEvent(event);
    win32::WaitForSingleObject(event, win32::INFINITE);
    win32::CloseHandle(event);
}

unsigned WorkerThread::startRoutine(void* self) {
    auto* worker = static_cast<WorkerThread*>(self);
    if (worker->m_callback) {
        worker->m_callback(worker->m_user);
    }
    // The callback's answer is dropped. The flag falls once the callback has returned, so
    // isRunning stays true during the call.
    worker->m_running.store(0);
    return 0;
}

void WorkerThread::sleepSeconds(float seconds) {
    const float ms = seconds * 1000.0f;
    // Truncated; nothing for negative or not-a-number, at most just under "forever".
    win32::DWORD wait = 0;
    // As a float this limit rounds to 4294967296, which is 2^32. Smaller floats fit in a DWORD, so
    // the cast below can't overflow. INFINITE itself is avoided because Sleep would never return.
    // Not-a-number fails both comparisons and leaves 0.
    if (ms >= 4294967294.0f) {
        wait = win32::INFINITE - 1;
    } else if (ms > 0.0f) {
        wait = static_cast<win32::DWORD>(ms);
    }
    win32::Sleep(wait);
}

// Sleep(0) gives up the rest of the time slice without a minimum delay.
void WorkerThread::yield() { win32::Sleep(0); }
