// Biquad filter design: filter descriptors and the direct designs turned into the parameter block
// the filter effects run, at the fixed engine rate of 48000 Hz.
//
// - isValidFilterDesc is the one validity rule of SFilterDesc, shared by every caller: type 0..15;
//   type 0 uses nothing, 9 and 10 the frequency, 3, 6 and 7 frequency and gain, 8, 14 and 15
//   frequency, Q and gain, the others frequency and Q; frequency in [20, 20000] Hz, Q in
//   [0.5, 10], gain in [0.1, 10], bounds included. Fields a type does not use are ignored.
// - The direct designs take the frequency normalised to the engine rate (Hz / 48000) and refuse
//   f outside [0, 0.5], Q outside [0.05, 20] and gain outside (0, 10].
// - Every design computes in float, sets enabled = 1 and returns true; a refused descriptor or
//   argument returns false and leaves the block as it was.
// Pure functions on the caller's block; callable from any thread.
#pragma once

#include "sound/msnd/msnd_types.h"

namespace msnd {

bool isValidFilterDesc(const SFilterDesc& desc);

// Designs the descriptor's filter into the block; false for an invalid descriptor.
bool designFilter(SBiquadParams& block, const SFilterDesc& desc);

// Second-order low-pass and high-pass at normalised frequency f with quality q.
bool designLowPass(SBiquadParams& block, float f, float q);
bool designHighPass(SBiquadParams& block, float f, float q);

// Peaking band at normalised frequency f with quality q and linear gain at its centre.
bool designPeaking(SBiquadParams& block, float f, float q, float gain);

// Stores the feed-forward coefficients as given and the feedback ones (a1, a2, already divided
// by a0) negated, and enables the block.
void setFilterCoefficients(SBiquadParams& block, float b0, float b1, float b2, float a1, float a2);

}  // namespace msnd
