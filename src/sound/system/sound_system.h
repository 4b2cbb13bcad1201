// The engine's sound system: started once on the sound heap at engine start-up, advanced once per
// frame, stopped at shut-down (provisional).
//
// So far there is no audio behind it: it keeps the heap it was given, whether it runs and the
// time it has been advanced by, and holds entry 0 of the sound device table (sound_device.h)
// open while it runs. Game thread only.
#pragma once

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {

// false without a heap or when entry 0 is taken (nothing is started then), or when already
// running.
bool startSoundSystem(mgfx::IMemoryAllocator* soundHeap);
// Advances the players by the frame time (seconds), the music channels' fades among them;
// nothing while stopped.
void updateSoundSystem(float frameTime);
// Safe after a failed start and when called twice.
void stopSoundSystem();

bool isSoundSystemRunning();
mgfx::IMemoryAllocator* getSoundSystemHeap();
// Seconds advanced since the start.
double getSoundSystemTime();

}  // namespace vantor
