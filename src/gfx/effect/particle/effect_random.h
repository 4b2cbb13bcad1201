// The one process-wide effect random generator, the fast cube root and the lattice noise of the
// particle effects.
//
// The generator is a 32-bit linear congruential sequence (seed x 69069 + 1) whose every draw
// takes and leaves one shared re-entrant lock; the lock object exists from the first acquire to
// the matching last release (its count changes under the graphics system's lock). The noise
// tables are filled once per process by the first caller's seed and only read afterwards; the
// noise functions take no lock. The lattice has 16 cells per unit.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

// Creates the lock object (count 1) or adds a reference; false when none exists afterwards.
bool acquireEffectRandom();
// Drops a reference (nothing without a lock object); answers the remaining count.
std::int32_t releaseEffectRandom();
void effectRandomSeed(std::uint32_t seed);
std::uint32_t effectRandomState();
// One step: u = (new seed >> 16) / 65535, in [0, 1] with both ends reachable.
float effectRandomUnit();
// (u - 0.5) x 2, in [-1, 1].
float effectRandomSigned();

// Cube root by a quartic on the mantissa (single precision; fastCbrt(1) = 1.0001929).
float fastCbrt(float x);

// The fixed permutation of 0..255, read at i & 255.
std::uint32_t noisePermutation(std::int32_t i);
std::uint32_t noiseHash1(std::int32_t i);
std::uint32_t noiseHash2(std::int32_t i, std::int32_t j);
std::uint32_t noiseHash3(std::int32_t i, std::int32_t j, std::int32_t k);
std::uint32_t noiseHashN(const std::int32_t* values, std::int32_t n);
float smoothLerp(float a, float b, float t);

// Fill a table once (later seeds change nothing, not even the generator).
void initNoiseValueTable(std::uint32_t seed);
void initNoiseVectorTable(std::uint32_t seed);
// The tables (256 entries each), for checks.
const float* noiseValueTable();
const Vector4* noiseVectorTable();

float valueNoise(float x);
float valueNoiseSigned(float x);
float valueNoiseSum(float x, std::int32_t octaves);
float valueNoiseSumSigned(float x, std::int32_t octaves);
void latticeVectorNoise(Vector4& out, const Vector4& p);
void latticeVectorNoiseSum(Vector4& out, const Vector4& p, float amplitude, std::int32_t octaves);
// dimensions 1 to 4.
void vectorNoise(Vector4& out, const Vector4& p, std::int32_t dimensions);
void vectorNoiseSum(Vector4& out, const Vector4& p, float amplitude, std::int32_t octaves,
                    std::int32_t dimensions);
void curveVectorNoise(Vector4& out, float x, std::int32_t offset);
void curveVectorNoiseSum(Vector4& out, float x, std::int32_t octaves, std::int32_t offset);

namespace effect_random_detail {
// The process-wide state, for the test build's reset only.
struct State;
State& state();
}  // namespace effect_random_detail

}  // namespace mgfx
