// The effect processors' sample loops, each in a SIMD (SSE2) and a scalar form that compute the
// same values bit for bit: the biquad kernel (direct form I), peak search, gain, and the level
// meter's per-channel measurement. Samples are 32-bit float, interleaved by channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/msnd/msnd_types.h"

namespace msnd {

constexpr std::uint32_t kBiquadMaxChannels = 12;

// The memory of one biquad over up to 12 channels.
struct SBiquadState {
    alignas(16) float x1[kBiquadMaxChannels];
    alignas(16) float x2[kBiquadMaxChannels];
    alignas(16) float y1[kBiquadMaxChannels];
    alignas(16) float y2[kBiquadMaxChannels];
};

// Filters `frames` frames of `channels` channels in place.
using BiquadRoutine = void (*)(float* samples, std::uint32_t frames, std::uint32_t channels,
                               const SBiquadParams& params, SBiquadState& state);

// The routine for a channel count: specialised for 1, 2, 4, 6, 8 and 12 channels, the general
// loop for the other counts up to 12; null above 12 (the samples pass unchanged).
BiquadRoutine chooseBiquadRoutine(std::uint32_t channels, bool simd);

// The largest |x| of the samples, 0 for none; NaN samples are passed over.
float peakAbs(const float* samples, std::size_t count, bool simd);

// Multiplies every sample by gain.
void scaleSamples(float* samples, std::size_t count, float gain, bool simd);

// For each of the first `channels` (at most 8) channels of frames `stride` samples apart:
// peak[c] = largest |x| (NaN passed over) and meanSquare[c] = sum of x^2 / frames (frames > 0).
void measureChannels(const float* samples, std::uint32_t frames, std::uint32_t stride,
                     std::uint32_t channels, float* peak, float* meanSquare, bool simd);

// rms[c] = sqrt(mean) when mean > 0.00001, else 0, where mean = (sum of ring[0..29][c]) x
// 0.033333335, for 8 channels.
void ringRms(const float (*ring)[8], std::uint32_t entries, float* rms, bool simd);

}  // namespace msnd
