// Kernel objects behind HANDLE and the registry that keeps them alive (private to win32).
//
// An object counts two kinds of reference: handles (dropped by CloseHandle) and internal ones
// (a running thread, a wait in progress). A handle is usable while its object has handles
// left; the object is freed when both counts reach zero. All counts are guarded by the
// registry lock; the object's own state by its mutex. Objects and the registry live in C-runtime
// memory (platform/crt/crt_alloc.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/crt/crt_alloc.h"
#include "platform/win32/win32.h"

namespace win32 {

struct KernelObject : platform::CrtObject {
    enum class Kind { Thread, Event, File, Find, Mutex };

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
    std::condition_variable changed;
    bool signalled;
    // Pulses (PulseEvent): waits in progress, the pulse count when each began, and the waits a
    // pulse still lets through (a wait that began before the latest pulse takes one).
    int waiters = 0;
    unsigned pulses = 0;
    int pulseReleases = 0;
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
// True while the object is not freed, for leak checks in tests.
bool isLive(const KernelObject* object);

}  // namespace detail
}  // namespace win32
