// The device core's worker thread: posted jobs run one at a time in the thread's COM apartment.
#include "sound/msnd/msnd_sound_com_thread.h"

#include <atomic>

#include "platform/win32/com.h"

namespace msnd {

namespace {

constexpr unsigned kWorkerStackBytes = 64 * 1024;

// The step at which the next start fails (-1: none).
std::atomic<int> g_failStartAt{-1};

// The exchange disarms the step as it matches, so the failure happens once; any other step leaves
// it armed. The local copy is needed because a failed exchange writes to its first argument.
bool failsAt(int step) {
    int expected = step;
    return g_failStartAt.compare_exchange_strong(expected, -1);
}

}  // namespace

SoundComThread::SoundComThread() { win32::InitializeCriticalSection(&m_lock); }

// stop takes the lock, so the lock is deleted after it.
SoundComThread::~SoundComThread() {
    stop();
    win32::DeleteCriticalSection(&m_lock);
}

void SoundComThread::failNextStartAt(int step) { g_failStartAt.store(step); }

bool SoundComThread::start() {
    lock();
    if (m_thread != nullptr) {
        unlock();
        return false;
    }
    bool ok = false;
    // Each step needs the handle of the one before, so a failure falls through to closeEvents with
    // ok still false.
    if (!failsAt(0)) m_postEvent = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
    if (m_postEvent != nullptr && !failsAt(1)) {
        m_doneEvent = win32::CreateEventA(win32::TRUE, win32::FALSE, nullptr);
    }
    if (m_doneEvent != nullptr && !failsAt(2)) {
        // Set before the thread exists, because it reads these fields without taking the lock.
        m_quit = false;
        m_function = nullptr;
        m_argument = nullptr;
        win32::DWORD id = 0;
        m_thread =
            win32::BeginThreadEx(kWorkerStackBytes, &SoundComThread::threadMain, this, 0, &id);
        if (m_thread != nullptr) {
            // Atomic because run compares the id before it takes the lock.
            std::atomic_ref<win32::DWORD>(m_threadId).store(id);
            ok = true;
        }
    }
    if (!ok) closeEvents();
    unlock();
    return ok;
}

void SoundComThread::stop() {
    lock();
    if (m_thread != nullptr) {
        // The done event is signalled while the worker is idle, so this wait lets a starting
        // worker reach its loop before it is told to quit.
        win32::WaitForSingleObject(m_doneEvent, win32::INFINITE);
        m_quit = true;
        win32::ResetEvent(m_doneEvent);
        win32::SetEvent(m_postEvent);
        win32::WaitForSingleObject(m_thread, win32::INFINITE);
        win32::CloseHandle(m_thread);
        m_thread = nullptr;
        std::atomic_ref<win32::DWORD>(m_threadId).store(0);
        m_quit = false;
    }
    closeEvents();
    unlock();
}

void SoundComThread::run(Function function, void* argument) {
    // A job that posts from the worker itself runs at once: its poster holds the lock and
    // waits for this very thread.
    if (std::atomic_ref<win32::DWORD>(m_threadId).load() == win32::GetCurrentThreadId()) {
        function(argument);
        return;
    }
    lock();
    // The job still runs under the lock here, so callers stay serialised without a worker.
    if (m_thread == nullptr) {
        function(argument);
        unlock();
        return;
    }
    // Right after start the worker may not have reached its loop; its first signal says that it is
    // ready.
    win32::WaitForSingleObject(m_doneEvent, win32::INFINITE);
    m_function = function;
    m_argument = argument;
    // Reset before posting: the other way round, a quick job could signal done first, the reset
    // would wipe that out, and the wait below would not end.
    win32::ResetEvent(m_doneEvent);
    win32::SetEvent(m_postEvent);
    win32::WaitForSingleObject(m_doneEvent, win32::INFINITE);
    m_function = nullptr;
    m_argument = nullptr;
    unlock();
}

unsigned SoundComThread::threadMain(void* argument) {
    auto* self = static_cast<SoundComThread*>(argument);
    win32::SetCurrentThreadName("msnd worker");
    const win32::HRESULT com = win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED);
    for (;;) {
        // One signal serves two purposes: ready on the first pass, job done on later ones.
        win32::SetEvent(self->m_doneEvent);
        win32::WaitForSingleObject(self->m_postEvent, win32::INFINITE);
        if (self->m_quit) break;
        if (self->m_function != nullptr) self->m_function(self->m_argument);
    }
    // Balances only a successful CoInitializeEx, as COM requires.
    if (win32::SUCCEEDED(com)) win32::CoUninitialize();
    return 0;
}

// Copes with a partly built pair and with repeated calls, since the handles are nulled.
void SoundComThread::closeEvents() {
    if (m_postEvent != nullptr) win32::CloseHandle(m_postEvent);
    if (m_doneEvent != nullptr) win32::CloseHandle(m_doneEvent);
    m_postEvent = nullptr;
    m_doneEvent = nullptr;
}

}  // namespace msnd
