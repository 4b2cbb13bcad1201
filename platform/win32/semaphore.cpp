// Semaphores and waits on several objects.
#include <chrono>

#include "platform/win32/kernel_object.h"
#include "platform/win32/native_path.h"
#include "platform/win32/win32_sync.h"

namespace win32 {
namespace {

// Implements counting semaphores as kernel objects, and a wait that takes the first signalled of
// several objects. A semaphore's signalled flag mirrors count > 0: ReleaseSemaphore raises both
// under the object lock, and a successful wait lowers them through takeSignal.
// WaitForMultipleObjects keeps a reference to each object while it alternates between scanning
// them and sleeping on a shared gate, whose generation number tells it that a new scan is due.
struct Semaphore final : KernelObject {
    Semaphore(LONG initial, LONG maximum)
        : KernelObject(Kind::Semaphore, false, initial > 0), count(initial), maximum(maximum) {}

    // Runs with the object lock held and the signal set: from 2 the count drops to 1 and another
    // wait can pass; from 1 it drops to 0 and the signal clears.
    void takeSignal() override {
        --count;
        signalled = count > 0;
    }

    LONG count;  // object lock
    const LONG maximum;
};

// Takes the signal of the first signalled object; -1 when none is.
int takeFirstSignalled(KernelObject* const* objects, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        // Test and take happen under one hold of the lock, so two waiters cannot take the same
        // unit. The lowest signalled index wins.
        std::lock_guard lock(objects[i]->mutex);
        if (objects[i]->signalled) {
            objects[i]->takeSignal();
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

HANDLE CreateSemaphoreA(void* security, LONG initialCount, LONG maximumCount, const char* name) {
    (void)security;
    if ((name != nullptr && name[0] != '\0') || maximumCount < 1 || initialCount < 0 ||
        initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return detail::registerObject(new Semaphore(initialCount, maximumCount), 0);
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
    KernelObject* object = detail::acquire(handle, KernelObject::Kind::Semaphore);
    if (object == nullptr) return detail::fail(ERROR_INVALID_HANDLE);
    auto* semaphore = static_cast<Semaphore*>(object);
    DWORD error = ERROR_SUCCESS;
    {
        std::lock_guard lock(semaphore->mutex);
        // Comparing with the room left cannot overflow, as count + releaseCount could. With
        // maximum 5 and count 3, releasing 2 succeeds; releasing 3 fails and leaves count and
        // *previousCount alone.
        if (releaseCount < 1) {
            error = ERROR_INVALID_PARAMETER;
        } else if (releaseCount > semaphore->maximum - semaphore->count) {
            error = ERROR_TOO_MANY_POSTS;
        } else {
            if (previousCount != nullptr) *previousCount = semaphore->count;
            semaphore->count += releaseCount;
            semaphore->signalled = true;
        }
    }
    if (error == ERROR_SUCCESS) semaphore->changed.notify_all();
    detail::release(semaphore);
    return error == ERROR_SUCCESS ? TRUE : detail::fail(error);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr || waitAll != FALSE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    KernelObject* objects[MAXIMUM_WAIT_OBJECTS] = {};
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = detail::acquireAny(handles[i]);
        if (objects[i] == nullptr) {
            for (DWORD j = 0; j < i; ++j) detail::release(objects[j]);
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    detail::MultiWaitGate& gate = detail::multiWaitGate();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int taken = -1;
    for (;;) {
        unsigned long long seen;
        {
            std::lock_guard lock(gate.mutex);
            // Read before the scan: if the generation moves during the scan, the predicate below
            // is already true and the wait returns at once instead of missing the change.
            seen = gate.generation;
        }
        taken = takeFirstSignalled(objects, count);
        if (taken >= 0) break;
        std::unique_lock lock(gate.mutex);
        auto moved = [&gate, seen] { return gate.generation != seen; };
        if (milliseconds == INFINITE) {
            gate.changed.wait(lock, moved);
        } else if (!gate.changed.wait_until(lock, deadline, moved)) {
            // The scan locks the objects, so the gate is let go first; the two kinds of lock are
            // not nested in this function.
            lock.unlock();
            taken = takeFirstSignalled(objects, count);  // a last look at the deadline
            break;
        }
    }
    for (DWORD i = 0; i < count; ++i) detail::release(objects[i]);
    return taken >= 0 ? WAIT_OBJECT_0 + static_cast<DWORD>(taken) : WAIT_TIMEOUT;
}

}  // namespace win32
