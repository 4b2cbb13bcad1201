// The engine's sound system (provisional: state and the sound device's entry only).
#include "sound/system/sound_system.h"

#include "sound/bgm/bgm_front.h"
#include "sound/system/sound_device.h"

namespace vantor {
namespace {
mgfx::IMemoryAllocator* g_heap = nullptr;
bool g_running = false;
double g_time = 0.0;
}  // namespace

bool startSoundSystem(mgfx::IMemoryAllocator* soundHeap) {
    if (!soundHeap || g_running) return false;
    if (!msnd::openSoundDeviceEntry(0)) return false;
    g_heap = soundHeap;
    g_running = true;
    g_time = 0.0;
    return true;
}

void updateSoundSystem(float frameTime) {
    if (!g_running) return;
    g_time += frameTime;
    updateBgm(frameTime);
}

void stopSoundSystem() {
    if (g_running) msnd::closeSoundDeviceEntry(0);
    g_running = false;
    g_heap = nullptr;
}

bool isSoundSystemRunning() { return g_running; }
mgfx::IMemoryAllocator* getSoundSystemHeap() { return g_heap; }
double getSoundSystemTime() { return g_time; }

}  // namespace vantor
