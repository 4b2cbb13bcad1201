// SIMD and scalar forms of the effect processors' sample loops. Both forms evaluate every
// sample's expression with the same operations in the same order, so they agree exactly.
#include "sound/msnd/msnd_fx_kernel.h"

#include <emmintrin.h>

#include <cmath>

namespace msnd {

namespace {

// ---- biquad ----------------------------------------------------------------------------------

// y = b0 x + b1 x1 + b2 x2 + a1n y1 + a2n y2, summed left to right.
inline void biquadScalarLoop(float* samples, std::uint32_t frames, std::uint32_t channels,
                             const SBiquadParams& p, SBiquadState& st) {
    for (std::uint32_t f = 0; f < frames; ++f) {
        float* x = samples + std::size_t{f} * channels;
        for (std::uint32_t c = 0; c < channels; ++c) {
            // The input is saved first because the output overwrites it in place, and the history
            // below still needs it.
            const float in = x[c];
            // The feedback terms are added, so a1n and a2n must already carry their sign. With b0
            // = 1, a1n = 0.5 and the rest 0, the input 1, 0, 0 gives 1, 0.5, 0.25.
            const float y =
                p.b0 * in + p.b1 * st.x1[c] + p.b2 * st.x2[c] + p.a1n * st.y1[c] + p.a2n * st.y2[c];
            x[c] = y;
            // The older slot is filled before the newer one is overwritten; the other order would
            // put the same sample in both.
            st.x2[c] = st.x1[c];
            st.x1[c] = in;
            st.y2[c] = st.y1[c];
            st.y1[c] = y;
        }
    }
}

// Four channels are computed side by side, not four frames, because each output depends on the two
// outputs before it in the same channel.
inline void biquadSimdLoop(float* samples, std::uint32_t frames, std::uint32_t channels,
                           const SBiquadParams& p, SBiquadState& st) {
    const __m128 b0 = _mm_set1_ps(p.b0);
    const __m128 b1 = _mm_set1_ps(p.b1);
    const __m128 b2 = _mm_set1_ps(p.b2);
    const __m128 a1 = _mm_set1_ps(p.a1n);
    const __m128 a2 = _mm_set1_ps(p.a2n);
    for (std::uint32_t f = 0; f < frames; ++f) {
        float* x = samples + std::size_t{f} * channels;
        std::uint32_t c = 0;
        // Whole groups of four channels go here and the remainder to the loop below: 6 channels
        // take one group and then channels 4 and 5 singly.
        for (; c + 4 <= channels; c += 4) {
            // A frame may start at any float, so samples use unaligned loads. The state arrays are
            // 16-byte aligned and c is a multiple of 4 here, so theirs can be aligned.
            const __m128 in = _mm_loadu_ps(x + c);
            const __m128 x1 = _mm_load_ps(st.x1 + c);
            const __m128 y1 = _mm_load_ps(st.y1 + c);
            // The terms are added in the scalar loop's order. Float addition is not associative,
            // so regrouping them could change the last bits and break the match between the two
            // forms.
            __m128 y = _mm_add_ps(_mm_mul_ps(b0, in), _mm_mul_ps(b1, x1));
            y = _mm_add_ps(y, _mm_mul_ps(b2, _mm_load_ps(st.x2 + c)));
            y = _mm_add_ps(y, _mm_mul_ps(a1, y1));
            y = _mm_add_ps(y, _mm_mul_ps(a2, _mm_load_ps(st.y2 + c)));
            _mm_storeu_ps(x + c, y);
            _mm_store_ps(st.x2 + c, x1);
            _mm_store_ps(st.x1 + c, in);
            _mm_store_ps(st.y2 + c, y1);
            _mm_store_ps(st.y1 + c, y);
        }
        // The single-lane loads and stores touch one float each, so neither the next frame's
        // samples nor the neighbouring state is disturbed.
        for (; c < channels; ++c) {
            const __m128 in = _mm_load_ss(x + c);
            const __m128 x1 = _mm_load_ss(st.x1 + c);
            const __m128 y1 = _mm_load_ss(st.y1 + c);
            __m128 y = _mm_add_ss(_mm_mul_ss(b0, in), _mm_mul_ss(b1, x1));
            y = _mm_add_ss(y, _mm_mul_ss(b2, _mm_load_ss(st.x2 + c)));
            y = _mm_add_ss(y, _mm_mul_ss(a1, y1));
            y = _mm_add_ss(y, _mm_mul_ss(a2, _mm_load_ss(st.y2 + c)));
            _mm_store_ss(x + c, y);
            _mm_store_ss(st.x2 + c, x1);
            _mm_store_ss(st.x1 + c, in);
            _mm_store_ss(st.y2 + c, y1);
            _mm_store_ss(st.y1 + c, y);
        }
    }
}

// Fixed channel counts let the compiler unroll the channel loop.
template <std::uint32_t N>
void biquadScalar(float* s, std::uint32_t frames, std::uint32_t, const SBiquadParams& p,
                  SBiquadState& st) {
    // N replaces the channel count passed by the caller, so a specialised routine must be run only
    // with the count it was chosen for.
    biquadScalarLoop(s, frames, N, p, st);
}
template <std::uint32_t N>
void biquadSimd(float* s, std::uint32_t frames, std::uint32_t, const SBiquadParams& p,
                SBiquadState& st) {
    biquadSimdLoop(s, frames, N, p, st);
}
void biquadScalarGeneral(float* s, std::uint32_t frames, std::uint32_t channels,
                         const SBiquadParams& p, SBiquadState& st) {
    biquadScalarLoop(s, frames, channels, p, st);
}
void biquadSimdGeneral(float* s, std::uint32_t frames, std::uint32_t channels,
                       const SBiquadParams& p, SBiquadState& st) {
    biquadSimdLoop(s, frames, channels, p, st);
}

// |x| > current ? |x| : current, as _mm_max_ps(|x|, current) answers (NaN keeps current).
inline float maxKeep(float a, float current) { return a > current ? a : current; }

// Clears the sign bit of each lane, which turns -0.5 into 0.5 and leaves a NaN a NaN.
inline __m128 absMask() { return _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)); }

}  // namespace

BiquadRoutine chooseBiquadRoutine(std::uint32_t channels, bool simd) {
    switch (channels) {
        case 1:
            return simd ? biquadSimd<1> : biquadScalar<1>;
        case 2:
            return simd ? biquadSimd<2> : biquadScalar<2>;
        case 4:
            return simd ? biquadSimd<4> : biquadScalar<4>;
        case 6:
            return simd ? biquadSimd<6> : biquadScalar<6>;
        case 8:
            return simd ? biquadSimd<8> : biquadScalar<8>;
        case 12:
            return simd ? biquadSimd<12> : biquadScalar<12>;
        default:
            break;
    }
    // The state has 12 slots per array, so a larger count would index past them. Counts such as 3
    // or 5 fall through to the general loop.
    if (channels == 0 || channels > kBiquadMaxChannels) return nullptr;
    return simd ? biquadSimdGeneral : biquadScalarGeneral;
}

float peakAbs(const float* samples, std::size_t count, bool simd) {
    std::size_t i = 0;
    float peak = 0.0f;
    if (simd) {
        __m128 acc = _mm_setzero_ps();
        for (; i + 4 <= count; i += 4) {
            // The operand order matters: _mm_max_ps returns its second operand when either is NaN,
            // so keeping acc second drops NaN samples.
            acc = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), absMask()), acc);
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, acc);
        // The four lane maxima are folded into one, and the loop below carries on from it.
        for (float lane : lanes) peak = maxKeep(lane, peak);
    }
    // Takes what the vectors left, or everything without SIMD: of 10 samples, two vectors cover 8
    // and this loop the last 2.
    for (; i < count; ++i) peak = maxKeep(std::fabs(samples[i]), peak);
    return peak;
}

void scaleSamples(float* samples, std::size_t count, float gain, bool simd) {
    std::size_t i = 0;
    if (simd) {
        const __m128 g = _mm_set1_ps(gain);
        for (; i + 4 <= count; i += 4) {
            _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_loadu_ps(samples + i), g));
        }
    }
    // Continues from i, so no sample is scaled twice.
    for (; i < count; ++i) samples[i] = samples[i] * gain;
}

void measureChannels(const float* samples, std::uint32_t frames, std::uint32_t stride,
                     std::uint32_t channels, float* peak, float* meanSquare, bool simd) {
    const float count = static_cast<float>(frames);
    std::uint32_t c = 0;
    if (simd) {
        for (; c + 4 <= channels; c += 4) {
            __m128 pk = _mm_setzero_ps();
            __m128 sum = _mm_setzero_ps();
            for (std::uint32_t f = 0; f < frames; ++f) {
                // The stride is the full frame width and may exceed the channels measured: with
                // 10-channel frames and 8 measured, each step still skips 10 floats.
                const __m128 v = _mm_loadu_ps(samples + std::size_t{f} * stride + c);
                pk = _mm_max_ps(_mm_and_ps(v, absMask()), pk);
                sum = _mm_add_ps(sum, _mm_mul_ps(v, v));
            }
            _mm_storeu_ps(peak + c, pk);
            // The sum is divided by the frame count, so zero frames would give 0/0, a NaN.
            _mm_storeu_ps(meanSquare + c, _mm_div_ps(sum, _mm_set1_ps(count)));
        }
    }
    // Channels left over from the groups of four are walked one at a time through all frames.
    for (; c < channels; ++c) {
        float pk = 0.0f;
        float sum = 0.0f;
        for (std::uint32_t f = 0; f < frames; ++f) {
            const float v = samples[std::size_t{f} * stride + c];
            pk = maxKeep(std::fabs(v), pk);
            sum = sum + v * v;
        }
        peak[c] = pk;
        meanSquare[c] = sum / count;
    }
}

void ringRms(const float (*ring)[8], std::uint32_t entries, float* rms, bool simd) {
    // The factor is fixed at about 1/30, so the result is a true mean only when entries is 30.
    // Thirty entries of 0.25 sum to 7.5, giving a mean of 0.25 and an RMS of 0.5.
    constexpr float kInvEntries = 0.033333335f;
    constexpr float kFloor = 0.00001f;
    if (simd) {
        for (std::uint32_t c = 0; c < 8; c += 4) {
            __m128 sum = _mm_setzero_ps();
            for (std::uint32_t i = 0; i < entries; ++i)
                sum = _mm_add_ps(sum, _mm_loadu_ps(&ring[i][c]));
            const __m128 mean = _mm_mul_ps(sum, _mm_set1_ps(kInvEntries));
            const __m128 root = _mm_sqrt_ps(mean);
            // The comparison gives all ones or all zeros per lane, so the AND keeps the root or
            // yields 0. A NaN mean compares false and becomes 0, as in the scalar form.
            const __m128 keep = _mm_cmpgt_ps(mean, _mm_set1_ps(kFloor));
            _mm_storeu_ps(rms + c, _mm_and_ps(root, keep));
        }
        return;
    }
    for (std::uint32_t c = 0; c < 8; ++c) {
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < entries; ++i) sum = sum + ring[i][c];
        const float mean = sum * kInvEntries;
        rms[c] = mean > kFloor ? std::sqrt(mean) : 0.0f;
    }
}

}  // namespace msnd
