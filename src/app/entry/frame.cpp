// One frame of the game: time, engine services, the application's hooks, drawing, present and
// the device-lost watch.
#include "app/entry/frame.h"

#include <atomic>
#include <cstdint>

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/framework/now_loading.h"
#include "app/input/input.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "save/achievement/store_bridge.h"
#include "scene/task/task.h"
#include "sound/system/sound_system.h"
#include "system/files/engine_files.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

// Turns the ticks between two calls into seconds, hands them to the services and the application's
// hooks, draws under two locks and then feeds the clamped time to the device-lost watch. The watch
// works on the flags below: a loss sets one, a reset exchanges it for the recovering flag, and two
// seconds of field frames clear that. The field mark has to be set before the watch runs in the
// same frame, since the watch ends by clearing it.
constexpr float kRecoverySeconds = 2.0f;

std::int64_t g_lastFrameTick = 0;

// Written on the game thread (the resolver callbacks run inside present); read from others.
std::atomic<std::uint8_t> g_deviceLost{0};
std::atomic<std::uint8_t> g_deviceRecovering{0};
std::atomic<std::uint8_t> g_fieldRunning{0};
float g_fieldSeconds = 0.0f;

// Without a system, or with a frequency of zero, ticks count as thousandths of a second, so the
// division by this value never meets zero.
double counterFrequency() {
    if (const mgfx::CDX9System* system = mgfx::getSystem()) {
        if (system->getCounterFrequency() > 0) {
            return static_cast<double>(system->getCounterFrequency());
        }
    }
    return 1000.0;
}

void measureFrameTime(VNFramework& framework) {
    const std::int64_t now = mgfx::getTimerTicks();
    // A requested reset moves the last tick to now, so this frame measures 0 s and a long pause
    // does not reach the updates.
    if (framework.resetFrameTimer.load() != 0) {
        framework.resetFrameTimer.store(0);
        g_lastFrameTick = now;
    }
    const double exact = static_cast<double>(now - g_lastFrameTick) / counterFrequency();
    const float seconds = static_cast<float>(exact);
    framework.unclampedFrameTime = seconds;
    framework.frameTime = seconds > framework.maxFrameTime ? framework.maxFrameTime : seconds;
    // Adds the double rather than the rounded float, so the running total does not gather the
    // rounding of every frame.
    framework.elapsedTime += exact > framework.maxFrameTime ? framework.maxFrameTime : exact;
    g_lastFrameTick = now;
}

void updateServices(VNFramework& framework) {
    runStoreCallbacks();
    updateFiles();
    pollInput();
    updateInputEnvelope(framework.unclampedFrameTime);
    updateSoundSystem(framework.frameTime);
    processTaskChanges();
    framework.onUpdate(framework.frameTime);
    // The flag is read again because onUpdate may itself have asked for the exit.
    if (framework.exitRequested.load() == 0) framework.onLateUpdate(framework.frameTime);
}

void drawFrame(VNFramework& framework, mgfx::CDX9GraphicsDevice* device) {
    framework.frameLock.acquire();
    VNNowLoading* indicator = framework.getNowLoading();
    if (indicator != nullptr) indicator->pause();
    lockRender();
    framework.onPreDraw();
    if (device != nullptr) {
        framework.drawFrameContents();
        device->presentWithSound(getSoundDeviceEntry(0), 0);
    }
    unlockRender();
    // Set even when there was no device to draw with.
    framework.frameDrawn.store(1);
    if (indicator != nullptr) indicator->resume();
    framework.frameLock.release();
}

}  // namespace

int doFrame() {
    VNFramework* framework = getFramework();
    if (framework == nullptr) return 0;
    measureFrameTime(*framework);
    // The shaders' shared timer follows the run's time; pausing or scaling it belongs here.
    if (mgfx::CShaderStateManager* states = mgfx::CShaderStateManager::instance()) {
        states->setElapsedTime(framework->elapsedTime);
    }
    if (framework->loaded.load() != 0 && framework->getLoadingThread() != nullptr) {
        framework->joinLoadingThread();
    }
    if (framework->exitRequested.load() == 0) updateServices(*framework);
    mgfx::CDX9GraphicsDevice* device = framework->frameDevice();
    drawFrame(*framework, device);
    watchDeviceLost(device, framework->frameTime);
    return 0;
}

void watchDeviceLost(mgfx::CDX9GraphicsDevice* device, float frameTime) {
    // A null device skips only the query; the recovery count below still runs.
    if (device != nullptr &&
        device->testCooperativeLevel() == mgfx::CDX9GraphicsDevice::LEVEL_LOST) {
        g_deviceLost = 1;
        g_fieldSeconds = 0.0f;
        g_fieldRunning = 0;
    }
    if (g_deviceRecovering != 0 && g_fieldRunning != 0) {
        g_fieldSeconds += frameTime;
        // Reaching the limit exactly is enough: marked frames of 1.5 s and 0.5 s end the recovery.
        if (g_fieldSeconds >= kRecoverySeconds) {
            g_deviceRecovering = 0;
            g_fieldSeconds = 0.0f;
        }
    }
    // The mark counts for the frame that set it only, so frames outside the field never count.
    g_fieldRunning = 0;
}

bool isDeviceLost() { return g_deviceLost != 0; }
bool isDeviceRecovering() { return g_deviceRecovering != 0; }
void markFieldRunning() { g_fieldRunning = 1; }

// Leaves the recovering flag alone, so a loss during recovery keeps both set until the next reset.
void onDeviceLostCallback() {
    g_deviceLost = 1;
    g_fieldSeconds = 0.0f;
}

void onDeviceResetCallback() {
    g_deviceLost = 0;
    g_deviceRecovering = 1;
    g_fieldSeconds = 0.0f;
}

// The last frame tick is not part of the watch and keeps its value.
void resetDeviceLostWatch() {
    g_deviceLost = 0;
    g_deviceRecovering = 0;
    g_fieldRunning = 0;
    g_fieldSeconds = 0.0f;
}

}  // namespace vantor
