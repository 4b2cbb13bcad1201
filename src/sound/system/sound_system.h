// The engine's sound system: slot 0's sound device, the shared four-voice in-memory stream player
// (voices 0..2 the voice slots, voice 3 the stream sound effect), the three engine sound objects
// (music channels, sound-effect player, voice player), the 3D listener and the reverb preset.
// The framework sets it up while it creates its services, updates it every frame and finalises it
// at shut-down. The WAV and device outputs of the audio engine are registered before the first
// core is created; they follow Z64_AUDIO_WAV and Z64_AUDIO_DEVICE. Game thread only.
#pragma once

#include <cstdint>

#include "sound/msnd/msnd_listener.h"

namespace mgfx {
class IMemoryAllocator;
class CSoundDevice;
class CSoundInMemoryStreamPlayer;
}  // namespace mgfx

namespace msnd {
struct SReverbParams;
}  // namespace msnd

namespace vantor {

constexpr std::int32_t kReverbPresetCount = 5;
constexpr std::uint32_t kInMemoryVoices = 4;

// Creates the device in slot 0 (on the audio engine's clocked form), the in-memory player and
// initialises the three objects, applies reverb preset 0 and the default listener. False without
// an allocator, when already running or when the device cannot be created (the objects are then
// left uninitialised).
bool initSoundSystem(mgfx::IMemoryAllocator* allocator);
// The voice player's update, then the sound-effect player's; nothing while not running.
void updateSoundSystem(float dt);
// Releases the voice player, the music channels, the sound-effect player, the in-memory player
// and the device, in that order. Safe when not running.
void finalizeSoundSystem();

bool isSoundSystemRunning();
mgfx::IMemoryAllocator* getSoundAllocator();
mgfx::CSoundDevice* getSoundSystemDevice();
mgfx::CSoundInMemoryStreamPlayer* getSoundInMemoryPlayer();

// The listener record's four vectors (mask 15) or one scale (mask 16, 32 or 64); the device's
// result (0 success, -1 not running, -5 refused).
std::int32_t setSoundListener(const msnd::SVector4& position, const msnd::SVector4& velocity,
                              const msnd::SVector4& front, const msnd::SVector4& top);
std::int32_t setSoundListenerParam16(float unitScale);
std::int32_t setSoundListenerParam32(float rolloffScale);
std::int32_t setSoundListenerParam64(float dopplerScale);
// The record as last stored.
const msnd::SListenerParams& getSoundListener();
// True unless the point lies 300 units or more behind the listener.
bool isInListenerRange(const msnd::SVector4& point);

// Presets 0..4 go to the device's reverb at level 1 and are logged; others are ignored.
void setReverbPreset(std::int32_t preset);
std::int32_t getReverbPreset();
// Row 0..4 of the presets; null outside.
const msnd::SReverbParams* reverbPresetRow(std::int32_t preset);

// The master equaliser's first band; the other three are set to zero.
void getEqualizerBand(float* frequency, float* gain, float* q, std::uint32_t* type);
void setEqualizerBand(float frequency, float gain, float q, std::uint32_t type);

// The device's listener and reverb calls; true when it answers 0.
bool setDeviceListener(const msnd::SListenerParams& params, std::uint32_t mask);
bool setDeviceReverb(const msnd::SReverbParams& params, float level);

// Whether the application has been asked to quit; the framework installs it (null: never).
using SoundQuitQuery = bool (*)();
void setSoundQuitQuery(SoundQuitQuery query);
bool isSoundQuitRequested();

}  // namespace vantor
