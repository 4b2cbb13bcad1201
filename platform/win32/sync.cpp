// Events (auto- and manual-reset, optionally named) and critical sections.
#include <algorithm>
#include <new>

#include "platform/win32/kernel_object.h"

namespace win32 {
namespace {

// Puts events on the shared kernel object, and critical sections on a recursive mutex built inside
// the caller's storage. The calls that signal, clear or pulse an event turn its handle into a held
// reference, change the state under the object lock, wake waiters if needed and then drop the
// reference. A critical section has no handle: InitializeCriticalSection must come before its
// other calls, and DeleteCriticalSection ends the mutex's life.
struct Event final : KernelObject {
    Event(bool manual, bool initial) : KernelObject(Kind::Event, manual, initial) {}
};

BOOL setSignal(HANDLE handle, bool value) {
    KernelObject* event = detail::acquire(handle, KernelObject::Kind::Event);
    if (event == nullptr) return FALSE;
    {
        std::lock_guard lock(event->mutex);
        event->signalled = value;
    }
    if (value) event->changed.notify_all();
    detail::release(event);
    return TRUE;
}

using Lock = std::recursive_mutex;
// The mutex lives in the section's raw bytes, so a library whose recursive_mutex needs more than
// 64 bytes has to stop the build here.
static_assert(sizeof(Lock) <= sizeof(CRITICAL_SECTION::storage));
static_assert(alignof(Lock) <= alignof(CRITICAL_SECTION));

Lock* lockOf(CRITICAL_SECTION* section) {
    return std::launder(reinterpret_cast<Lock*>(section->storage));
}

}  // namespace

HANDLE CreateEventA(BOOL manualReset, BOOL initialState, const char* name) {
    auto* event = new Event(manualReset != FALSE, initialState != FALSE);
    if (name == nullptr || name[0] == '\0') return detail::registerObject(event, 0);
    return detail::openOrRegisterNamed(event, name);
}

BOOL SetEvent(HANDLE event) { return setSignal(event, true); }
BOOL ResetEvent(HANDLE event) { return setSignal(event, false); }

BOOL PulseEvent(HANDLE handle) {
    KernelObject* event = detail::acquire(handle, KernelObject::Kind::Event);
    if (event == nullptr) return FALSE;
    bool wake = false;
    {
        std::lock_guard lock(event->mutex);
        event->signalled = false;
        if (event->waiters > 0) {
            ++event->pulses;
            // A manual-reset pulse frees every present waiter; an auto-reset one adds a single
            // release, capped at the waiters. With 2 waiting and none yet woken, three pulses give
            // 1, 2, 2.
            event->pulseReleases = event->manualReset
                                       ? event->waiters
                                       : std::min(event->pulseReleases + 1, event->waiters);
            wake = true;
        }
    }
    if (wake) event->changed.notify_all();
    detail::release(event);
    return TRUE;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) { new (section->storage) Lock; }
void DeleteCriticalSection(CRITICAL_SECTION* section) { lockOf(section)->~Lock(); }
void EnterCriticalSection(CRITICAL_SECTION* section) { lockOf(section)->lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { lockOf(section)->unlock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
    return lockOf(section)->try_lock() ? TRUE : FALSE;
}

}  // namespace win32
