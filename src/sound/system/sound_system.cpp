// The engine's sound system (provisional: state only).
#include "sound/system/sound_system.h"

namespace vantor {
namespace {
mgfx::IMemoryAllocator* g_heap = nullptr;
bool g_running = false;
double g_time = 0.0;
}  // namespace

bool startSoundSystem(mgfx::IMemoryAllocator* soundHeap) {
    if (!soundHeap || g_running) return false;
    g_heap = soundHeap;
    g_running = true;
    g_time = 0.0;
    return true;
}

void updateSoundSystem(float frameTime) {
    if (g_running) g_time += frameTime;
}

void stopSoundSystem() {
    g_running = false;
    g_heap = nullptr;
}

bool isSoundSystemRunning() { return g_running; }
mgfx::IMemoryAllocator* getSoundSystemHeap() { return g_heap; }
double getSoundSystemTime() { return g_time; }

}  // namespace vantor
