// The effect random generator, the fast cube root and the lattice noise.
#include "gfx/effect/particle/effect_random.h"

#include <cmath>

#include "gfx/effect/particle/effect_random_detail.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace effect_random_detail {

// The function-local static is built on first use, and C++ makes that construction thread-safe, so
// no caller depends on the initialization order of other globals.
State& state() {
    static State s;
    return s;
}

}  // namespace effect_random_detail

namespace {

using EffectRandomGlobals = effect_random_detail::State;
inline EffectRandomGlobals& randomState() { return effect_random_detail::state(); }

// Each value 0..255 appears once, so two different low bytes give two different results. Every
// entry is below 256, so a lookup result can index the 256-entry tables directly. Changing or
// reordering entries changes every noise field.
constexpr std::uint32_t kNoisePermutation[256] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70,  213, 69,  158, 33,  252,  //
    5,   82,  173, 133, 222, 139, 174, 27,  9,   71,  90,  246, 75,  130, 91,  191,  //
    169, 138, 2,   151, 194, 235, 81,  7,   25,  113, 228, 159, 205, 253, 134, 142,  //
    248, 65,  224, 217, 22,  121, 229, 63,  89,  103, 96,  104, 156, 17,  201, 129,  //
    36,  8,   165, 110, 237, 117, 231, 56,  132, 211, 152, 20,  181, 111, 239, 218,  //
    170, 163, 51,  172, 157, 47,  80,  212, 176, 250, 87,  49,  99,  242, 136, 189,  //
    162, 115, 44,  43,  124, 94,  150, 16,  141, 247, 32,  10,  198, 223, 255, 72,   //
    53,  131, 84,  57,  220, 197, 58,  50,  208, 11,  241, 28,  3,   192, 62,  202,  //
    18,  215, 153, 24,  76,  41,  15,  179, 39,  46,  55,  6,   128, 167, 23,  188,  //
    106, 34,  187, 140, 164, 73,  112, 182, 244, 195, 227, 13,  35,  77,  196, 185,  //
    26,  200, 226, 119, 31,  123, 168, 125, 249, 68,  183, 230, 177, 135, 160, 180,  //
    12,  1,   243, 148, 102, 166, 38,  238, 251, 37,  240, 126, 64,  74,  161, 40,   //
    184, 149, 171, 178, 101, 66,  29,  59,  146, 61,  254, 107, 42,  86,  154, 4,    //
    236, 232, 120, 21,  233, 209, 45,  98,  193, 114, 78,  19,  206, 14,  118, 127,  //
    48,  79,  147, 85,  30,  207, 219, 54,  88,  234, 190, 122, 95,  67,  143, 109,  //
    137, 214, 145, 93,  92,  100, 245, 0,   216, 186, 60,  83,  105, 97,  204, 52,
};

// P(i) = noisePermutation[i & 255]. Lattice sums are taken modulo 2^32 (only the low byte
// matters), so no input overflows.
inline std::uint32_t noiseP(std::uint32_t i) { return kNoisePermutation[i & 255u]; }
// The conversion wraps modulo 2^32, so cell -1 becomes 0xFFFFFFFF and reads entry 255. Adding 1 to
// the unsigned index also wraps, where a signed index would overflow at INT32_MAX.
inline std::uint32_t noiseU(std::int32_t i) { return static_cast<std::uint32_t>(i); }

// One generator step; the caller holds the lock (or there is none).
inline float randomStep(EffectRandomGlobals& s) {
    // Unsigned wraparound is part of the sequence. Seed 1 steps to 69070, whose top half is 1, so
    // the first draw is 1/65535. Seed 0 is valid too and steps to 1.
    s.seed = s.seed * 69069u + 1u;
    // The high half is used because the low bits of a power-of-two congruential sequence repeat
    // after short periods.
    return static_cast<float>(s.seed >> 16) / 65535.0f;
}

// The lattice cell of a coordinate: floor(16 v) as an integer and the fraction.
struct NoiseCell {
    std::int32_t index;
    float fraction;
};
inline NoiseCell noiseCellOf(float x) {
    const float v = 16.0f * x;
    // Floor rather than truncation keeps the fraction non-negative for negative coordinates: x =
    // -0.140625 gives v = -2.25, cell -3 and fraction 0.75. For a tiny negative v the subtraction
    // can round up to exactly 1, which simply selects the upper neighbour.
    const float f = std::floor(v);
    // Out of range (or NaN) gives the integer indefinite value, as the truncating conversion
    // of the target does; the fraction is then NaN or meaningless, never undefined.
    const bool inRange = f >= -2147483648.0f && f < 2147483648.0f;
    // The upper bound is exclusive because 2^31 is representable as a float but does not fit in
    // the integer, and converting it would be undefined.
    return {inRange ? static_cast<std::int32_t>(f) : INT32_MIN, v - f};
}

// The slope is 0 at t = 0 and t = 1, so curves blended with this weight join without a kink at
// cell borders.
inline float noiseSmoothWeight(float t) { return (3.0f - 2.0f * t) * t * t; }

inline void noiseScaleAdd(Vector4& out, const Vector4& v, float a) {
    out.x += a * v.x;
    out.y += a * v.y;
    out.z += a * v.z;
    out.w += a * v.w;
}

inline Vector4 noiseScaled(const Vector4& p, float a) {
    return {p.x * a, p.y * a, p.z * a, p.w * a};
}

// H(a, b, c, d) = P(d + P(a + P(b + P(c)))), V = T[H].
inline float noiseLatticeValue(const float* table, std::uint32_t a, std::uint32_t b,
                               std::uint32_t c, std::uint32_t d) {
    // The outer lookup yields a value below 256, so the table index is in range for any a, b, c
    // and d.
    return table[noiseP(d + noiseP(a + noiseP(b + noiseP(c))))];
}

}  // namespace

// --- Generator -----------------------------------------------------------------------------

bool acquireEffectRandom() {
    EffectRandomGlobals& s = randomState();
    CDX9System* system = getSystem();
    // The whole acquire under the system lock (re-entrant: the count change inside takes it
    // again), so two first acquires cannot both create a lock object.
    if (system != nullptr) system->lockSystem();
    CDX9CriticalSection* lock = s.lock.load(std::memory_order_acquire);
    if (lock == nullptr) {
        lock = createCriticalSection(system);
        // If creation failed this stores null again, so the state still reads as not held and the
        // next acquire tries afresh.
        s.lock.store(lock, std::memory_order_release);
    } else {
        lock->addRef();
    }
    if (system != nullptr) system->unlockSystem();
    return lock != nullptr;
}

// Only acquireEffectRandom adds references here, so each successful acquire needs one release, and
// a thread should keep its reference for as long as it draws. The result 0 means either that the
// last reference went or that there was none.
std::int32_t releaseEffectRandom() {
    EffectRandomGlobals& s = randomState();
    CDX9System* system = getSystem();
    if (system != nullptr) system->lockSystem();
    CDX9CriticalSection* lock = s.lock.load(std::memory_order_acquire);
    std::int32_t remaining = 0;
    if (lock != nullptr) {
        // Clear the pointer before the last release destroys the object.
        if (lock->getRefCount() <= 1) s.lock.store(nullptr, std::memory_order_release);
        remaining = lock->release();
    }
    if (system != nullptr) system->unlockSystem();
    return remaining;
}

// Taking the lock keeps the new seed from landing between the read and the write of another
// thread's step, which would overwrite it.
void effectRandomSeed(std::uint32_t seed) {
    EffectRandomGlobals& s = randomState();
    CScopedLock guard(s.lock.load(std::memory_order_acquire));
    s.seed = seed;
}

// Passing the returned value to effectRandomSeed later resumes the sequence at the same point.
std::uint32_t effectRandomState() {
    EffectRandomGlobals& s = randomState();
    CScopedLock guard(s.lock.load(std::memory_order_acquire));
    return s.seed;
}

float effectRandomUnit() {
    EffectRandomGlobals& s = randomState();
    CScopedLock guard(s.lock.load(std::memory_order_acquire));
    // The guard spans both the read and the write of the seed, so two threads sharing the lock
    // cannot receive the same step.
    return randomStep(s);
}

float effectRandomSigned() {
    EffectRandomGlobals& s = randomState();
    CScopedLock guard(s.lock.load(std::memory_order_acquire));
    // Uses up one step, just like effectRandomUnit. The result is never exactly 0, since u = 0.5
    // would need the half step 32767.5 / 65535.
    return (randomStep(s) - 0.5f) * 2.0f;
}

// --- Cube root -----------------------------------------------------------------------------

float fastCbrt(float x) {
    // Zero must leave early: its mantissa is 0, outside the range the polynomial fits, and the
    // result would not be 0. Negative zero comes back as positive zero.
    if (x == 0.0f) return 0.0f;
    if (!std::isfinite(x)) return x;
    // 2^(r/3) for the exponent remainders r = 0, 1 and 2.
    static constexpr float kC[3] = {1.0f, 1.2599211f, 1.587401f};
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    int e = 0;
    // |x| = m * 2^e with m in [0.5, 1), so d below lies in [-0.25, 0.25), centred for the quartic.
    const float m = std::frexp(std::fabs(x), &e);
    const float d = m - 0.75f;
    const float d2 = d * d;
    const float d3 = d2 * d;
    const float d4 = d3 * d;
    const float q =
        0.9085603f + 0.40380457f * d - 0.1794687f * d2 + 0.13293977f * d3 - 0.11816869f * d4;
    // Integer division truncates toward zero, so negative exponents are lowered by 2 first to get
    // the floor. For e = -4, -6 / 3 gives k = -2 and remainder 2; without the shift the remainder
    // would be -1 and index outside kC.
    const int shifted = e < 0 ? e - 2 : e;
    const int k = shifted / 3;  // truncating: floor(e / 3)
    // For x = 8, m = 0.5 and e = 4, so k = 1 and the remainder is 1: 0.79385 * 2 * 1.25992 =
    // 2.00039.
    return sign * std::ldexp(q, k) * kC[e - 3 * k];
}

// --- Hashes --------------------------------------------------------------------------------

std::uint32_t noisePermutation(std::int32_t i) { return noiseP(noiseU(i)); }
std::uint32_t noiseHash1(std::int32_t i) { return noiseP(noiseU(i)); }
// The argument order matters: (0, 1) gives P(0 + 155) = 13, while (1, 0) gives P(1 + 225) = 147.
std::uint32_t noiseHash2(std::int32_t i, std::int32_t j) {
    return noiseP(noiseU(i) + noiseP(noiseU(j)));
}
std::uint32_t noiseHash3(std::int32_t i, std::int32_t j, std::int32_t k) {
    return noiseP(noiseU(i) + noiseP(noiseU(j) + noiseP(noiseU(k))));
}

// The first value is the innermost one, so the array {k, j, i} matches noiseHash3(i, j, k) in
// reverse order. For {7, 3}, P(7) = 144 and the result is P(147) = 140. A null or empty array
// gives P(0) = 225.
std::uint32_t noiseHashN(const std::int32_t* values, std::int32_t n) {
    if (values == nullptr || n <= 0) return noiseP(0);
    std::uint32_t h = noiseU(values[0]) & 255u;
    for (std::int32_t k = 1; k < n; ++k) h = noiseP(h) + (noiseU(values[k]) & 255u);
    return noiseP(h);
}

// t is not clamped; the result stays between a and b only for t in [0, 1]. At t = 2 the weight is
// already -4.
float smoothLerp(float a, float b, float t) {
    const float s = noiseSmoothWeight(t);
    return (1.0f - s) * a + s * b;
}

// --- Tables --------------------------------------------------------------------------------

void initNoiseValueTable(std::uint32_t seed) {
    EffectRandomGlobals& s = randomState();
    // This acquire load pairs with the release store at the end, so a caller that sees true also
    // sees the filled table.
    if (s.valueTableReady.load(std::memory_order_acquire)) return;
    CScopedLock guard(s.lock.load(std::memory_order_acquire));
    if (s.valueTableReady.load(std::memory_order_relaxed)) return;  // filled while we waited
    // The fill restarts the shared generator, and later draws go on from 256 steps after this
    // seed.
    s.seed = seed;
    // Stepping under the one guard keeps other threads' draws from interleaving, so the contents
    // depend on the seed alone.
    for (float& value : s.valueTable) value = randomStep(s);
    s.valueTableReady.store(true, std::memory_order_release);
}

void initNoiseVectorTable(std::uint32_t seed) {
    EffectRandomGlobals& s = randomState();
    if (s.vectorTableReady.load(std::memory_order_acquire)) return;
    CScopedLock guard(s.lock.load(std::memory_order_acquire));
    if (s.vectorTableReady.load(std::memory_order_relaxed)) return;
    s.seed = seed;
    Vector4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (Vector4& entry : s.vectorTable) {
        // Separate statements fix the order of the three draws; as arguments of one call their
        // order would be unspecified.
        const float u1 = randomStep(s);
        const float u2 = randomStep(s);
        const float u3 = randomStep(s);
        // Volume grows with the cube of the radius, so the cube root spreads the points evenly
        // through the ball instead of crowding them at the centre.
        const float r = fastCbrt(u1);
        float sine = 0.0f;
        float cosine = 1.0f;
        fastSinCos(kFastTwoPi * u2, &sine, &cosine);
        const float c = 2.0f * u3 - 1.0f;
        // u3 lies in [0, 1], so c lies in [-1, 1] and the root never sees a negative number.
        const float sc = std::sqrt(1.0f - c * c);
        entry = {r * sc * sine, r * sc * cosine, r * c, 0.0f};
        noiseScaleAdd(sum, entry, 1.0f);
    }
    const Vector4 mean = noiseScaled(sum, 1.0f / 256.0f);
    // Removing the mean makes the entries average to zero, so the noise has no constant drift. It
    // can push a vector slightly beyond length 1.
    for (Vector4& entry : s.vectorTable) noiseScaleAdd(entry, mean, -1.0f);
    s.vectorTableReady.store(true, std::memory_order_release);
}

const float* noiseValueTable() { return randomState().valueTable; }
const Vector4* noiseVectorTable() { return randomState().vectorTable; }

// --- Scalar noise --------------------------------------------------------------------------

float valueNoise(float x) {
    // The ready flag is not checked. Before initNoiseValueTable the table is all zeros, so this
    // returns 0 and valueNoiseSigned returns -1.
    const float* table = randomState().valueTable;
    const NoiseCell cell = noiseCellOf(x);
    const float s = noiseSmoothWeight(cell.fraction);
    const std::uint32_t i = noiseU(cell.index);
    // The permutation repeats after 256 cells, so the noise has a period of 16 units in x.
    return (1.0f - s) * table[noiseP(i)] + s * table[noiseP(i + 1u)];
}

float valueNoiseSigned(float x) { return 2.0f * valueNoise(x) - 1.0f; }

namespace {

// Octave k adds 0.5^k times the octave at 2^k x.
template <float (*Octave)(float)>
float noiseOctaveSum(float x, std::int32_t octaves) {
    // The sum is not normalised: three octaves can reach 1 + 0.5 + 0.25 = 1.75 times the range of
    // one. A count of 0 or less gives 0.
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (std::int32_t k = 0; k < octaves; ++k) {
        sum += amplitude * Octave(frequency * x);
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum;
}

}  // namespace

float valueNoiseSum(float x, std::int32_t octaves) { return noiseOctaveSum<&valueNoise>(x, octaves); }

float valueNoiseSumSigned(float x, std::int32_t octaves) {
    return noiseOctaveSum<&valueNoiseSigned>(x, octaves);
}

// --- Vector noise --------------------------------------------------------------------------

void latticeVectorNoise(Vector4& out, const Vector4& p) {
    const float* T = randomState().valueTable;
    // Only the cell matters in x, y and z, so the result is constant inside a cell and jumps at
    // its walls; w alone is interpolated.
    const std::uint32_t ix = noiseU(noiseCellOf(p.x).index);
    const std::uint32_t iy = noiseU(noiseCellOf(p.y).index);
    const std::uint32_t iz = noiseU(noiseCellOf(p.z).index);
    const NoiseCell w = noiseCellOf(p.w);
    const std::uint32_t iw = noiseU(w.index);
    const float fw = w.fraction;
    const float lowerBase = noiseLatticeValue(T, ix, iy, iz, iw);
    const float upperBase = noiseLatticeValue(T, ix, iy, iz, iw + 1u);
    // Forward difference from the cell's base corner to one neighbour, taken in both w layers and
    // blended linearly by fw.
    auto difference = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return (noiseLatticeValue(T, a, b, c, iw + 1u) - upperBase) * fw +
               (noiseLatticeValue(T, a, b, c, iw) - lowerBase) * (1.0f - fw);
    };
    out.x = difference(ix + 1u, iy, iz);
    out.y = difference(ix, iy + 1u, iz);
    out.z = difference(ix, iy, iz + 1u);
    out.w = 0.0f;
}

void latticeVectorNoiseSum(Vector4& out, const Vector4& p, float amplitude, std::int32_t octaves) {
    Vector4 octave;
    latticeVectorNoise(octave, p);
    // The first octave is added even when octaves is 0 or negative, unlike in valueNoiseSum. out
    // is written before the loop reads p again, so the two must be different vectors.
    out = noiseScaled(octave, amplitude);
    float weight = amplitude;
    float frequency = 1.0f;
    for (std::int32_t k = 1; k < octaves; ++k) {
        weight *= 0.5f;
        frequency *= 2.0f;
        latticeVectorNoise(octave, noiseScaled(p, frequency));
        noiseScaleAdd(out, octave, weight);
    }
}

void vectorNoise(Vector4& out, const Vector4& p, std::int32_t dimensions) {
    // p is read only after this write, so out must not be the same vector as p.
    out = {0.0f, 0.0f, 0.0f, 0.0f};
    if (dimensions < 1) return;
    if (dimensions > 4) dimensions = 4;
    const Vector4* table = randomState().vectorTable;
    const float* coordinates = p.data();
    std::uint32_t lower[4];
    float g[4];
    for (std::int32_t j = 0; j < dimensions; ++j) {
        const NoiseCell cell = noiseCellOf(coordinates[j]);
        lower[j] = noiseU(cell.index);
        // g is the weight of the lower corner, the complement of the fraction.
        g[j] = 1.0f - cell.fraction;
    }
    const std::int32_t corners = 1 << dimensions;
    for (std::int32_t corner = 0; corner < corners; ++corner) {
        float weight = 1.0f;
        std::uint32_t h = 0;
        for (std::int32_t j = 0; j < dimensions; ++j) {
            // Bit j of corner picks the upper neighbour on axis j. With fractions (0.25, 0.5),
            // corner 2 is lower in x and upper in y and weighs 0.75 * 0.5 = 0.375. The weights of
            // all corners add up to 1.
            const bool upper = (corner >> j & 1) != 0;
            weight *= upper ? 1.0f - g[j] : g[j];
            const std::uint32_t c = (upper ? lower[j] + 1u : lower[j]) & 255u;
            // Same chaining as noiseHashN, with the first coordinate innermost; the last
            // permutation is applied at the table lookup.
            h = j == 0 ? c : noiseP(h) + c;
        }
        noiseScaleAdd(out, table[noiseP(h)], weight);
    }
}

void vectorNoiseSum(Vector4& out, const Vector4& p, float amplitude, std::int32_t octaves,
                    std::int32_t dimensions) {
    Vector4 octave;
    vectorNoise(octave, p, dimensions);
    out = noiseScaled(octave, amplitude);
    float weight = amplitude;
    float frequency = 1.0f;
    for (std::int32_t k = 1; k < octaves; ++k) {
        weight *= 0.5f;
        frequency *= 2.0f;
        vectorNoise(octave, noiseScaled(p, frequency), dimensions);
        noiseScaleAdd(out, octave, weight);
    }
}

void curveVectorNoise(Vector4& out, float x, std::int32_t offset) {
    const Vector4* table = randomState().vectorTable;
    const NoiseCell cell = noiseCellOf(x);
    const float s = noiseSmoothWeight(cell.fraction);
    // The offset slides along one shared curve: offset 5 at cell 9 reads the same entry as offset
    // 0 at cell 14. When a is 255, the a + 1 below wraps to entry 0 inside noiseP.
    const std::uint32_t a = (noiseU(offset) + noiseU(cell.index)) & 255u;
    const Vector4& v0 = table[noiseP(a)];
    const Vector4& v1 = table[noiseP(a + 1u)];
    out = {(1.0f - s) * v0.x + s * v1.x, (1.0f - s) * v0.y + s * v1.y, (1.0f - s) * v0.z + s * v1.z,
           (1.0f - s) * v0.w + s * v1.w};
}

void curveVectorNoiseSum(Vector4& out, float x, std::int32_t octaves, std::int32_t offset) {
    Vector4 octave;
    curveVectorNoise(out, x, offset);
    float weight = 1.0f;
    float frequency = 1.0f;
    for (std::int32_t k = 1; k < octaves; ++k) {
        weight *= 0.5f;
        frequency *= 2.0f;
        // Only x is scaled per octave. The offset stays the same number of cells, so in the sum it
        // is not equivalent to shifting x.
        curveVectorNoise(octave, frequency * x, offset);
        noiseScaleAdd(out, octave, weight);
    }
}

}  // namespace mgfx
