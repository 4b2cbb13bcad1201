// The device core's worker thread: one thread with its own COM apartment that runs posted jobs
// one at a time while the poster waits.
//
// Threading: start, stop and run may be called from any thread; they take the worker's lock (a
// recursive critical section, so a caller may already hold it), which serialises posters. A job
// posted from the worker thread itself runs at once on it.
#pragma once

#include "platform/win32/win32.h"

namespace msnd {

class SoundComThread {
public:
    using Function = void (*)(void* argument);

    SoundComThread();
    // Stops the thread and deletes the lock.
    ~SoundComThread();
    SoundComThread(const SoundComThread&) = delete;
    SoundComThread& operator=(const SoundComThread&) = delete;

    // Creates the post event (auto-reset), the done event (manual-reset) and the thread (64 KB
    // stack). False, with nothing left, when a thread already exists or a step fails.
    bool start();
    // Waits for the job in progress, ends the thread and closes the events; nothing without one.
    void stop();
    // Posts the job and waits until it is done; without a thread runs it on the caller's thread.
    void run(Function function, void* argument);

    bool running() const { return m_thread != nullptr; }
    // The worker thread's id, 0 while none runs.
    win32::DWORD threadId() const { return m_threadId; }
    // The worker's lock: taken first of the sound library's locks.
    void lock() { win32::EnterCriticalSection(&m_lock); }
    void unlock() { win32::LeaveCriticalSection(&m_lock); }

    // Tests: the next start fails at this step (0 post event, 1 done event, 2 thread) once.
    static void failNextStartAt(int step);

private:
    static unsigned threadMain(void* argument);
    void closeEvents();

    win32::CRITICAL_SECTION m_lock;
    win32::HANDLE m_thread = nullptr;
    win32::HANDLE m_postEvent = nullptr;
    win32::HANDLE m_doneEvent = nullptr;
    win32::DWORD m_threadId = 0;
    bool m_quit = false;
    Function m_function = nullptr;
    void* m_argument = nullptr;
};

}  // namespace msnd
