// The engine's sound system: started once on the sound heap at engine start-up, advanced once per
// frame, stopped at shut-down (provisional).
//
// Starting creates slot 0's sound device of the graphics library (sound/mgfx/sound_device.h)
// with the game's parameters (equaliser, limiter and meters; the default device; 8 speaker
// channels; no send submixes) in one block of the sound heap, on the audio engine's clocked form,
// so that each frame's present updates its core; stopping releases it. Until the game's sounds land
// nothing plays into it: the mix is silence. The WAV and device outputs of the audio engine are
// registered before the first core is created; they follow Z64_AUDIO_WAV and Z64_AUDIO_DEVICE.
// Besides, the system keeps the heap it was given, whether it runs and the time it has been
// advanced by. Game thread only.
#pragma once

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {

// false without a heap, when slot 0 holds a device, when already running, or when the device
// cannot be created (nothing is left started).
bool startSoundSystem(mgfx::IMemoryAllocator* soundHeap);
// Advances the players by the frame time (seconds), the music channels' fades among them;
// nothing while stopped.
void updateSoundSystem(float frameTime);
// Releases the device (its last release destroys the core and frees the block). Safe after a
// failed start and when called twice.
void stopSoundSystem();

bool isSoundSystemRunning();
mgfx::IMemoryAllocator* getSoundSystemHeap();
// Seconds advanced since the start.
double getSoundSystemTime();

}  // namespace vantor
