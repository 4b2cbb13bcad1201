// The two framework locks: the render lock (game-thread drawing) and the device lock
// (now-loading drawing), and the guarded release of the device's bindings.
//
// Both are recursive critical sections created by the framework's initialize after the device
// and released by its finalize, on the framework's thread. In between any thread may take
// them; the order is always the render lock before the device lock. Every function does
// nothing when its lock does not exist.
#pragma once

namespace mgfx {
class CDX9GraphicsDevice;
}

namespace vantor {

// The graphics device the framework draws with, or null (set when the device is created).
mgfx::CDX9GraphicsDevice* getGraphicsDevice();

// Create the lock through the graphics system; true when the lock exists afterwards (one
// already there is kept).
bool createDeviceLock();
bool createRenderLock();
// Drop the lock's reference and clear it.
void releaseRenderLock();
void releaseDeviceLock();

void lockRender();
void unlockRender();
void lockDevice();
void unlockDevice();

// Enters and at once leaves the device lock, so returns once no other thread holds it; false
// when the lock does not exist.
bool waitDeviceLock();
// Under the render lock, after waiting out the device lock, drops every binding of the
// framework's graphics device. Nothing unless both locks exist.
void unbindDeviceStateLocked();

}  // namespace vantor
