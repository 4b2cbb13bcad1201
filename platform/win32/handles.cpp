// The handle registry, CloseHandle, WaitForSingleObject and the wake-up of waits on several
// objects.
#include <chrono>

#include "platform/win32/kernel_object.h"

namespace win32 {
namespace detail {
namespace {

// Keeps track of which kernel objects exist and decides when each is deleted. A handle is the
// object's own address, so it is looked up in the live set before anything is read through it. Two
// counts, guarded by the registry lock, keep an object alive: open handles, and internal
// references held by calls in progress. Whichever of CloseHandle and release brings both to zero
// removes the object under the lock and deletes it after unlocking. Waits pin their object first,
// then sleep on its own mutex and condition variable.
struct Registry : platform::CrtObject {
    std::mutex mutex;
    platform::CrtUnorderedSet<KernelObject*> live;
    platform::CrtMap<platform::CrtString, KernelObject*> named;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: detached threads may outlive main
    return *r;
}

// Caller holds the registry lock. True when the object must now be deleted.
bool dropIfUnreferenced(Registry& r, KernelObject* object) {
    // The name goes with the last handle, even while a running call keeps the object alive, so the
    // next open by that name creates a new object.
    if (object->handles == 0 && !object->name.empty()) {
        auto it = r.named.find(object->name);
        // The name may already belong to a newer object, whose entry must stay when the older one
        // is finally released.
        if (it != r.named.end() && it->second == object) r.named.erase(it);
    }
    if (object->handles > 0 || object->internal > 0) return false;
    r.live.erase(object);
    return true;
}

}  // namespace

HANDLE registerObject(KernelObject* object, int internalRefs) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    object->handles = 1;
    object->internal = internalRefs;
    r.live.insert(object);
    return object;
}

KernelObject* acquireAny(HANDLE handle) {
    if (handle == nullptr) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Membership is tested first, as an unknown handle must not be dereferenced. An object with no
    // handles left is closed to new callers even if still in use.
    if (r.live.count(handle) == 0 || handle->handles == 0) return nullptr;
    ++handle->internal;
    return handle;
}

KernelObject* acquire(HANDLE handle, KernelObject::Kind kind) {
    KernelObject* object = acquireAny(handle);
    if (object != nullptr && object->kind != kind) {
        // The reference just taken is given back, or the object could never be deleted.
        release(object);
        return nullptr;
    }
    return object;
}

void release(KernelObject* object) {
    Registry& r = registry();
    bool dead;
    {
        std::lock_guard lock(r.mutex);
        --object->internal;
        dead = dropIfUnreferenced(r, object);
    }
    // Deleted outside the lock, so a destructor that uses the registry does not block on it. No
    // other thread can reach the object by now.
    if (dead) delete object;
}

HANDLE openOrRegisterNamed(KernelObject* fresh, const char* name) {
    Registry& r = registry();
    const platform::CrtString key(name);
    KernelObject* existing = nullptr;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.named.find(key);
        if (it != r.named.end()) {
            existing = it->second;
            // Counted under the same lock as the lookup, so the object cannot vanish in between.
            ++existing->handles;
        } else {
            fresh->handles = 1;
            fresh->name = key;
            r.live.insert(fresh);
            r.named.emplace(key, fresh);
            return fresh;
        }
    }
    // Takes ownership of 'fresh' either way; callers go on with the returned handle only.
    delete fresh;
    return existing;
}

MultiWaitGate& multiWaitGate() {
    static MultiWaitGate* gate = new MultiWaitGate;  // never destroyed, as the registry
    return *gate;
}

void wakeMultipleWaits() {
    MultiWaitGate& gate = multiWaitGate();
    {
        std::lock_guard lock(gate.mutex);
        // Changed under the gate's mutex, so a waiter that compares generations under it cannot
        // miss the change between its test and its sleep.
        ++gate.generation;
    }
    gate.changed.notify_all();
}

bool isLive(const KernelObject* object) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Compares the address without reading through it, so a stale pointer may be asked about.
    // Objects kept only by internal references count as live.
    return r.live.count(const_cast<KernelObject*>(object)) != 0;
}

}  // namespace detail

BOOL CloseHandle(HANDLE handle) {
    if (handle == nullptr) return FALSE;
    detail::Registry& r = detail::registry();
    bool dead;
    {
        std::lock_guard lock(r.mutex);
        if (r.live.count(handle) == 0 || handle->handles == 0) return FALSE;
        --handle->handles;
        // During FindClose the internal reference keeps the object: counts go from 1 and 1 to 0
        // and 1 here, and the later release deletes it.
        dead = detail::dropIfUnreferenced(r, handle);
    }
    if (dead) delete handle;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    KernelObject* object = detail::acquireAny(handle);
    if (object == nullptr) return WAIT_FAILED;
    bool got;
    {
        std::unique_lock lock(object->mutex);
        // Only a pulse that comes after this point can release the wait; an earlier one leaves the
        // count equal.
        const unsigned pulsesBefore = object->pulses;
        auto released = [object, pulsesBefore] {
            return object->signalled ||
                   (object->pulses != pulsesBefore && object->pulseReleases > 0);
        };
        ++object->waiters;
        if (milliseconds == INFINITE) {
            object->changed.wait(lock, released);
            got = true;
        } else {
            // A fixed deadline keeps early wake-ups from extending the wait. With 0 ms the state
            // is tested once and the call returns.
            auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            got = object->changed.wait_until(lock, deadline, released);
        }
        --object->waiters;
        if (got && object->signalled) {
            object->takeSignal();
        } else if (got) {
            // Each pulse release lets one waiter through: with one left, the first to wake takes
            // it and the next sleeps on.
            --object->pulseReleases;
        }
    }
    // Called after the object's mutex is unlocked, since this may delete the object and the mutex
    // with it.
    detail::release(object);
    return got ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace win32
