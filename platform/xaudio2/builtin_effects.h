// The audio stand-in's built-in effects, made through COM: a volume meter and a small reverb.
//
// Contract, in brief:
// - CLSID_AudioVolumeMeter and CLSID_AudioReverb are registered with the COM layer at start-up
//   of any program that names them (registerBuiltinEffects registers them again, e.g. after a
//   test replaced them; idempotent, any thread); CoCreateInstance then answers IXAPO,
//   IXAPOParameters or IUnknown of a new object (one reference, C-runtime memory, freed by the
//   last Release).
// - Both take 32-bit float (plain tag 3 or the extensible float sub-format, 32 valid bits), one
//   input and one output buffer, input and output at the same rate. The meter keeps channels
//   (1..64, equal on both sides); the reverb takes 1 or 2 channels in and gives 1..8 out.
//   Rejected formats answer XAPO_E_FORMAT_UNSUPPORTED with a suggestion (plain float record,
//   CoTaskMemFree) when asked; a null record, one without channels or rate, or another side
//   that is not float answers E_INVALIDARG. LockForProcess takes what negotiation accepts, one
//   to (sample rate) frames the same on both sides, and may be called again to change them.
// - Process works in place or between two buffers; with more output than input channels the
//   buffer holds frames x output channels floats. A silent input buffer reads as zeros.
// - Volume meter: the audio passes unchanged; GetParameters fills VolumeMeterLevels with the
//   peak (largest magnitude) and RMS of each channel over the valid frames of the last pass;
//   a silent buffer or a disabled meter reports zeros.
// - Reverb: parameters are ReverbParameters (SetParameters, or Initialize with the record),
//   clamped to the ranges below on arrival (NaN takes the lower bound). Defaults (silent):
//   wet/dry 100, room, room HF, reflections and reverb -10000 mB, decay 1 s, decay HF ratio
//   0.5, reflections delay 0.02 s, reverb delay 0.04 s, diffusion and density 100, 5000 Hz.
//   Output channel c carries the left side (input 0) when c is even and the right side (input
//   1, or input 0 for mono input) when odd; with 6 outputs (5.1) channels 2 and 3 stay silent.
//   Output = dry x (100 - WetDryMix) % + wet x WetDryMix %, wet = room x (reflections x early
//   taps + reverb x late tail). Room at -10000 mB makes the wet part exactly silent; so does
//   reflections or reverb at -10000 mB for its own part; wet/dry 100 drops the dry part; a
//   silent result is exactly 0.0f. The late tail: four comb filters per side (lengths 29.7,
//   37.1, 41.1, 43.7 ms scaled by 0.5 + Density / 200, the right side's 0.6 ms longer;
//   feedback for the tail to fall 60 dB in DecayTime, and through a one-pole damping in
//   DecayTime x DecayHFRatio at the top of the band, ratios above 1 taken as 1), then two
//   all-pass stages (5.0 and 1.7 ms, gain 0.7 x Diffusion / 100). Four early taps over 15 ms
//   start at ReflectionsDelay (the right side's 1.1 ms later), the tail's input at
//   ReflectionsDelay + ReverbDelay. The room input is shelved
//   above HFReference by RoomHFLevel. Disabled, the reverb copies the dry input to its outputs
//   (by the channel rule above) and forgets its tail. Same input, same output, every run.
// Process runs on the rendering thread; the other calls on any thread (parameters and levels
// are handed over under a lock).
#pragma once

#include <cstdint>

#include "platform/xaudio2/xapo.h"

namespace xaudio2 {

extern const win32::CLSID CLSID_AudioVolumeMeter;
extern const win32::CLSID CLSID_AudioReverb;

void registerBuiltinEffects();

constexpr std::uint32_t VOLUMEMETER_MAX_CHANNELS = 64;

// The meter's GetParameters record (SetParameters is ignored).
struct VolumeMeterLevels {
    std::uint32_t ChannelCount;  // channels measured (the locked count; 0 before the first lock)
    float PeakLevels[VOLUMEMETER_MAX_CHANNELS];  // linear, channels beyond ChannelCount 0
    float RMSLevels[VOLUMEMETER_MAX_CHANNELS];
};

// The reverb's native record, 52 bytes. Ranges (applied by ReverbConvertI3DL2ToNative and
// by the effect):
//   WetDryMix 0..100 %, RoomLevel and RoomHFLevel -10000..0 mB, RoomRolloffFactor 0..10 (kept
//   for the record; distance roll-off is not the effect's work), DecayTime 0.1..20 s,
//   DecayHFRatio 0.1..2, ReflectionsLevel -10000..1000 mB, ReflectionsDelay 0..0.3 s,
//   ReverbLevel -10000..2000 mB, ReverbDelay 0..0.1 s (after the reflections), Diffusion and
//   Density 0..100 %, HFReference 20..20000 Hz.
struct ReverbParameters {
    float WetDryMix;
    float RoomLevel;
    float RoomHFLevel;
    float RoomRolloffFactor;
    float DecayTime;
    float DecayHFRatio;
    float ReflectionsLevel;
    float ReflectionsDelay;
    float ReverbLevel;
    float ReverbDelay;
    float Diffusion;
    float Density;
    float HFReference;
};
static_assert(sizeof(ReverbParameters) == 52);

// The I3DL2 environment record: levels in whole millibels, the rest as the native record.
struct ReverbI3DL2Parameters {
    float WetDryMix;
    std::int32_t Room;
    std::int32_t RoomHF;
    float RoomRolloffFactor;
    float DecayTime;
    float DecayHFRatio;
    std::int32_t Reflections;
    float ReflectionsDelay;
    std::int32_t Reverb;
    float ReverbDelay;
    float Diffusion;
    float Density;
    float HFReference;
};

// Field by field into the native record, each value clamped to its range above (a NaN takes
// the lower bound; levels convert exactly, e.g. Reflections 300 gives ReflectionsLevel
// 300.0f). Null pointers do nothing.
void ReverbConvertI3DL2ToNative(const ReverbI3DL2Parameters* i3dl2, ReverbParameters* native);

namespace builtin_effect_hooks {
// Built-in effect objects alive (made and not yet released to 0).
long liveEffects();
}  // namespace builtin_effect_hooks

}  // namespace xaudio2
