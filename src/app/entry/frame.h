// One frame of the game and the device-lost watch.
//
// doFrame runs on the game thread only: time, engine services, the application's updates,
// drawing under the frame spin lock and the render lock with the now-loading indicator paused,
// present, then the watch. The watch's values are plain bytes and a float of the game thread
// (the resolver callbacks run inside present on the same thread).
#pragma once

#include <cstdint>

namespace mgfx {
class CDX9GraphicsDevice;
}

namespace vantor {

// One whole frame of the global framework; 0.
int doFrame();

void watchDeviceLost(mgfx::CDX9GraphicsDevice* device, float frameTime);
bool isDeviceLost();
bool isDeviceRecovering();
void markFieldRunning();
// The two callbacks the framework registers with the application's device-lost resolver.
void onDeviceLostCallback();
void onDeviceResetCallback();
// Back to the start-up values (tests).
void resetDeviceLostWatch();

}  // namespace vantor
