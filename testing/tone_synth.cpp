// Test tone synthesis.
#include "testing/tone_synth.h"

#include <cmath>
#include <numbers>

namespace z64test {

namespace tones {

// Builds interleaved 16-bit test tones from one shared frame loop. The loop asks a per-frame
// function for a value and repeats it for each channel, and the four public functions differ in
// the function they pass. It calls that function once per frame in rising order, which the noise
// tone relies on because its generator state carries over from call to call.
template <typename F>
std::vector<std::int16_t> frameTone(std::uint32_t frames, std::uint32_t channels, F value) {
    std::vector<std::int16_t> out;
    out.reserve(std::size_t{frames} * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::int16_t v = value(i);
        for (std::uint32_t c = 0; c < channels; ++c) out.push_back(v);
    }
    return out;
}

}  // namespace tones

std::vector<std::int16_t> sineTone(std::uint32_t frames, std::uint32_t rate, double frequency,
                                   std::int16_t peak, std::uint32_t channels) {
    return tones::frameTone(frames, channels, [&](std::uint32_t i) {
        // The chain starts with a double, so i / rate is not cut to an integer: rate 8, frequency
        // 1 and frame 2 give pi / 2, and thus peak.
        const double phase = 2.0 * std::numbers::pi * frequency * i / rate;
        return static_cast<std::int16_t>(std::lround(peak * std::sin(phase)));
    });
}

std::vector<std::int16_t> squareTone(std::uint32_t frames, std::uint32_t rate, double frequency,
                                     std::int16_t peak, std::uint32_t channels) {
    return tones::frameTone(frames, channels, [&](std::uint32_t i) {
        const double cycles = frequency * i / rate;
        // Only the fraction of the cycle count decides: 1.25 cycles leave 0.25 and give +peak, 1.5
        // leave 0.5 and give -peak.
        return cycles - std::floor(cycles) < 0.5 ? peak : static_cast<std::int16_t>(-peak);
    });
}

std::vector<std::int16_t> clickTrain(std::uint32_t frames, std::uint32_t period, std::int16_t peak,
                                     std::uint32_t channels) {
    return tones::frameTone(frames, channels, [&](std::uint32_t i) {
        // The zero test comes first, so a period of 0 gives silence and not a modulo by zero.
        return period != 0 && i % period == 0 ? peak : std::int16_t{0};
    });
}

std::vector<std::int16_t> seededNoise(std::uint32_t frames, std::uint32_t seed, std::int16_t peak,
                                      std::uint32_t channels) {
    std::uint32_t state = seed;
    return tones::frameTone(frames, channels, [&](std::uint32_t) {
        // Unsigned arithmetic wraps at 32 bits, so the same seed repeats the same samples. The
        // state steps before its first use.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits give 0 to just below 1; 0 maps to -peak and 0.5 to 0.
        const double unit = static_cast<double>(state >> 8) / double(1u << 24);  // 0..1
        return static_cast<std::int16_t>(std::lround((unit * 2.0 - 1.0) * peak));
    });
}

}  // namespace z64test
