// Test tones for the sound writers: sines, square waves, clicks and seeded noise as interleaved
// 16-bit samples, so that every fixture's samples are known to the test that made it.
// Every channel of a frame carries the same value. Pure functions.
#pragma once

#include <cstdint>
#include <vector>

namespace z64test {

// peak x sin(2 pi frequency t), t = frame / rate.
std::vector<std::int16_t> sineTone(std::uint32_t frames, std::uint32_t rate, double frequency,
                                   std::int16_t peak, std::uint32_t channels = 1);
// +peak for the first half of each period, -peak for the second.
std::vector<std::int16_t> squareTone(std::uint32_t frames, std::uint32_t rate, double frequency,
                                     std::int16_t peak, std::uint32_t channels = 1);
// peak at frames 0, period, 2 x period, ...; 0 elsewhere.
std::vector<std::int16_t> clickTrain(std::uint32_t frames, std::uint32_t period, std::int16_t peak,
                                     std::uint32_t channels = 1);
// Uniform noise in -peak..peak from a 32-bit LCG started at the seed.
std::vector<std::int16_t> seededNoise(std::uint32_t frames, std::uint32_t seed, std::int16_t peak,
                                      std::uint32_t channels = 1);

}  // namespace z64test
