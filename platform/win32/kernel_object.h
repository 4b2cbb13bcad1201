// Kernel objects behind HANDLE and the registry that keeps them alive (private to win32).
//
// An object counts two kinds of reference: handles (dropped by CloseHandle) and internal ones
// (a running thread, a wait in progress). A handle is usable while its object has handles
// left; the object is freed when both counts reach zero. All counts are guarded by the
// registry lock; the object's own state by its mutex. Objects and the registry live in C-runtime
// memory (platform/crt/crt_alloc.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/win32.h"

namespace win32 {

namespace detail {
// Wakes the waits on several objects (WaitForMultipleObjects) to look at their objects again.
void wakeMultipleWaits();
// Ends the calling thread's message queue (its windows go with it); a thread calls it as it
// ends, before it counts as ended.
void endThreadMessageQueue();
}  // namespace detail

// An object's condition: every notification also wakes the waits on several objects.
class SignalCondition {
public:
    void notify_all() {
        cv_.notify_all();
        detail::wakeMultipleWaits();
    }
    template <class Predicate>
    void wait(std::unique_lock<std::mutex>& lock, Predicate predicate) {
        cv_.wait(lock, predicate);
    }
    template <class Clock, class Duration, class Predicate>
    bool wait_until(std::unique_lock<std::mutex>& lock,
                    const std::chrono::time_point<Clock, Duration>& deadline, Predicate predicate) {
        return cv_.wait_until(lock, deadline, predicate);
    }

private:
    std::condition_variable cv_;
};

struct KernelObject : platform::CrtObject {
    enum class Kind { Thread, Event, File, Find, Mutex, Semaphore };

    explicit KernelObject(Kind k, bool manual, bool initial)
        : kind(k), manualReset(manual), signalled(initial) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    const Kind kind;
    const bool manualReset;  // false: the wait that sees the signal resets it

    // Registry lock.
    int handles = 0;
    int internal = 0;
    platform::CrtString name;  // empty when unnamed

    // Object lock.
    std::mutex mutex;
    SignalCondition changed;
    bool signalled;
    // Pulses (PulseEvent): waits in progress, the pulse count when each began, and the waits a
    // pulse still lets through (a wait that began before the latest pulse takes one).
    int waiters = 0;
    unsigned pulses = 0;
    int pulseReleases = 0;

    // Called under the object lock by the wait that takes the signal: an auto-reset object
    // clears it; a semaphore takes one count.
    virtual void takeSignal() {
        if (!manualReset) signalled = false;
    }
};

namespace detail {

// Registers a new object with one handle and 'internalRefs' internal references.
HANDLE registerObject(KernelObject* object, int internalRefs);
// The object of a live handle with an internal reference taken, or null.
KernelObject* acquire(HANDLE handle, KernelObject::Kind kind);
KernelObject* acquireAny(HANDLE handle);
// Drops an internal reference; frees the object when nothing refers to it any more.
void release(KernelObject* object);
// Opens the named event with one more handle, or registers 'fresh' under the name. Answers the
// handle; deletes 'fresh' when an event of that name already exists.
HANDLE openOrRegisterNamed(KernelObject* fresh, const char* name);
// Waits on several objects sleep here: every object notification bumps the generation, so a
// wait that read the generation before looking at its objects misses no signal.
struct MultiWaitGate : platform::CrtObject {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long long generation = 0;
};
MultiWaitGate& multiWaitGate();
// True while the object is not freed, for leak checks in tests.
bool isLive(const KernelObject* object);

}  // namespace detail
}  // namespace win32
