// Random numbers on the C runtime's generator (one state per thread, values 0..32767).
//
// r below is rand() x 1/32767 in single precision, so it lies in [0, 1] with both ends
// reachable. The integer forms take rand() modulo their span directly. Nothing is shared
// between threads: each thread draws from its own generator.
#pragma once

#include <cstdint>

namespace vantor {

// 1/32767 in single precision.
inline constexpr float kRandomUnit = 3.0518509e-05f;

// Seeds the calling thread's generator with the calendar time in seconds.
void seedRandom();

float randomFloat01();                     // r
float randomFloatScaled(float x);          // r * x
float randomFloatSigned(float x);          // r * 2x - (x + 0.0001)
float randomFloatRange(float a, float b);  // bounds swapped when a > b; b when equal;
                                           // else a + r * (b + 0.0001 - a)

std::int32_t randomInt(std::int32_t n);       // 0 for n == 0 (no draw); else rand % n
std::int32_t randomIntFrom1(std::int32_t n);  // 0 for n == 0 (no draw); else rand % n + 1
// low..high inclusive (bounds swapped when a > b; the value itself when equal, no draw).
std::int32_t randomIntRange(std::int32_t a, std::int32_t b);
std::int32_t randomIntSigned(std::int32_t n);      // -n..n
std::int32_t randomIntSignedOpen(std::int32_t n);  // -(n - 1)..n - 1; 1 for n == 0

// rand % 100 < p.
bool chancePercent(std::int32_t p);
// rand % 100 < x * 100 truncated; a product outside the 32-bit range (or NaN) is false.
bool chanceRate(float x);

}  // namespace vantor
