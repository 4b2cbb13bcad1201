// The framework's render and device locks.
#include "app/framework/locks.h"

#include "gfx/device/graphics_device.h"
#include "system/mgfx/system.h"

namespace vantor {

namespace {

// Keeps the two lock pointers, both null until created, and routes enter and leave through helpers
// that accept null. The pointers themselves are unguarded, so creation and release must not
// overlap with use.
mgfx::CDX9CriticalSection* g_renderLock = nullptr;
mgfx::CDX9CriticalSection* g_deviceLock = nullptr;

// Takes the pointer by reference so that one body serves both globals. An existing lock is kept,
// as overwriting it would lose its reference; without a graphics system the answer is false.
bool create(mgfx::CDX9CriticalSection*& lock) {
    if (!lock) {
        if (mgfx::CDX9System* system = mgfx::getSystem()) {
            lock = mgfx::createCriticalSection(system);
        }
    }
    return lock != nullptr;
}

void enter(mgfx::CDX9CriticalSection* lock) {
    if (lock) {
        lock->enter();
    }
}

void leave(mgfx::CDX9CriticalSection* lock) {
    if (lock) {
        lock->leave();
    }
}

}  // namespace

mgfx::CDX9GraphicsDevice* getGraphicsDevice() { return mgfx::CDX9GraphicsDevice::instance(); }

bool createDeviceLock() { return create(g_deviceLock); }
bool createRenderLock() { return create(g_renderLock); }
void releaseRenderLock() { mgfx::safeRelease(g_renderLock); }
void releaseDeviceLock() { mgfx::safeRelease(g_deviceLock); }

void lockRender() { enter(g_renderLock); }
void unlockRender() { leave(g_renderLock); }
void lockDevice() { enter(g_deviceLock); }
void unlockDevice() { leave(g_deviceLock); }

bool waitDeviceLock() {
    if (!g_deviceLock) {
        return false;
    }
    g_deviceLock->enter();
    g_deviceLock->leave();
    return true;
}

void unbindDeviceStateLocked() {
    if (!g_renderLock || !g_deviceLock) {
        return;
    }
    // Render before device: a thread taking them the other way round could deadlock with this one.
    g_renderLock->enter();
    g_deviceLock->enter();
    g_deviceLock->leave();
    // Both locks can exist while there is no device.
    if (mgfx::CDX9GraphicsDevice* device = getGraphicsDevice()) {
        device->unbindAll();
    }
    g_renderLock->leave();
}

}  // namespace vantor
