// Tests of the effect random generator, the fast cube root and the lattice noise.
#include "gfx/effect/particle/effect_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "gfx/effect/particle/effect_random_detail.h"
#include "system/mgfx/system.h"
#include "system/mgfx/system_test_support.h"
#include "testing/effect_random_reset.h"
#include "testing/failing_allocator.h"

namespace mgfx {
namespace {

// The generator replayed on its own: one step of seed x 69069 + 1 and its draw.
struct EffectRandomReplay {
    std::uint32_t seed;
    float unit() {
        seed = seed * 69069u + 1u;
        return static_cast<float>(seed >> 16) / 65535.0f;
    }
};

// The multiplicative inverse of 69069 modulo 2^32 (Newton's iteration on odd numbers).
std::uint32_t effectRandomInverseMultiplier() {
    std::uint32_t inverse = 69069u;
    for (int i = 0; i < 5; ++i) inverse *= 2u - 69069u * inverse;
    return inverse;
}

// The seed whose next step is 'next'.
std::uint32_t effectRandomSeedBefore(std::uint32_t next) {
    return (next - 1u) * effectRandomInverseMultiplier();
}

std::uint32_t effectRandomP(std::int32_t i) { return noisePermutation(i); }

CDX9CriticalSection* effectRandomLockObject() { return effect_random_detail::state().lock.load(); }

TEST(EffectRandomTest, FirstDrawFromSeedOne) {
    z64test::resetEffectRandom(1);
    EXPECT_EQ(effectRandomState(), 1u);
    EXPECT_EQ(effectRandomUnit(), 1.0f / 65535.0f);
    EXPECT_EQ(effectRandomState(), 69070u);
    // Then the sequence goes on from the new seed.
    EffectRandomReplay replay{69070u};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(effectRandomUnit(), replay.unit());
    EXPECT_EQ(effectRandomState(), replay.seed);
}

TEST(EffectRandomTest, BothEndsAreReachable) {
    ASSERT_EQ(effectRandomInverseMultiplier() * 69069u, 1u);
    // Top 16 bits all ones: exactly 1.0, and 1.0 signed.
    effectRandomSeed(effectRandomSeedBefore(0xFFFF1234u));
    EXPECT_EQ(effectRandomUnit(), 1.0f);
    EXPECT_EQ(effectRandomState(), 0xFFFF1234u);
    effectRandomSeed(effectRandomSeedBefore(0xFFFF0000u));
    EXPECT_EQ(effectRandomSigned(), 1.0f);
    // Top 16 bits all zeros: exactly 0, and -1 signed.
    effectRandomSeed(effectRandomSeedBefore(0x0000FFFFu));
    EXPECT_EQ(effectRandomUnit(), 0.0f);
    effectRandomSeed(effectRandomSeedBefore(0x00000000u));
    EXPECT_EQ(effectRandomSigned(), -1.0f);
    // Signed is (u - 0.5) x 2 of the same step.
    effectRandomSeed(12345u);
    EffectRandomReplay replay{12345u};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(effectRandomSigned(), (replay.unit() - 0.5f) * 2.0f);
}

TEST(EffectRandomTest, FastCubeRoot) {
    EXPECT_EQ(fastCbrt(1.0f), 1.0001929f);
    EXPECT_EQ(fastCbrt(8.0f), 2.0003858f);
    EXPECT_EQ(fastCbrt(-27.0f), -2.9999976f);
    EXPECT_EQ(fastCbrt(0.0f), 0.0f);
    EXPECT_EQ(fastCbrt(-0.0f), 0.0f);
    // The polynomial sees only the mantissa: the error repeats at every power of 8, both ways.
    EXPECT_EQ(fastCbrt(64.0f), 4.0007716f);
    EXPECT_EQ(fastCbrt(0.125f), 0.50009644f);
    // Odd, and within 2.5e-4 (relative) of the cube root everywhere, small and large exponents.
    for (float x : {1e-30f, 3e-7f, 0.001f, 0.3f, 0.5f, 0.7499f, 0.75f, 0.99999f, 2.0f, 3.0f, 5.0f,
                    7.0f, 100.0f, 12345.0f, 1e20f, 3e38f}) {
        SCOPED_TRACE(x);
        const double expected = std::cbrt(static_cast<double>(x));
        EXPECT_NEAR(fastCbrt(x), expected, 2.5e-4 * expected);
        EXPECT_EQ(fastCbrt(-x), -fastCbrt(x));
    }
}

TEST(EffectRandomTest, PermutationAndHashes) {
    std::vector<bool> seen(256, false);
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t v = effectRandomP(i);
        ASSERT_LT(v, 256u);
        EXPECT_FALSE(seen[v]) << "value " << v << " appears twice";
        seen[v] = true;
    }
    // The table as listed: the corners of its rows and a few inside.
    EXPECT_EQ(effectRandomP(0), 225u);
    EXPECT_EQ(effectRandomP(15), 252u);
    EXPECT_EQ(effectRandomP(16), 5u);
    EXPECT_EQ(effectRandomP(127), 202u);
    EXPECT_EQ(effectRandomP(128), 18u);
    EXPECT_EQ(effectRandomP(240), 137u);
    EXPECT_EQ(effectRandomP(247), 0u);
    EXPECT_EQ(effectRandomP(255), 52u);
    // Read at i & 255.
    EXPECT_EQ(effectRandomP(256), 225u);
    EXPECT_EQ(effectRandomP(-1), 52u);
    EXPECT_EQ(effectRandomP(-256), 225u);

    for (int i : {-300, -1, 0, 7, 255, 1000}) {
        for (int j : {-5, 0, 3, 200}) {
            EXPECT_EQ(noiseHash1(i), effectRandomP(i));
            EXPECT_EQ(noiseHash2(i, j), effectRandomP(i + static_cast<int>(effectRandomP(j))));
            for (int k : {0, 9, 511}) {
                const std::uint32_t expected = effectRandomP(
                    i + static_cast<int>(effectRandomP(j + static_cast<int>(effectRandomP(k)))));
                EXPECT_EQ(noiseHash3(i, j, k), expected);
                // Over bytes, the hash of n values chains from the first: hashN(k, j, i) is
                // hash3(i, j, k).
                const std::int32_t bytes[3] = {k & 255, j & 255, i & 255};
                EXPECT_EQ(noiseHashN(bytes, 3), noiseHash3(i & 255, j & 255, k & 255));
            }
        }
    }
    // Values are taken as bytes.
    const std::int32_t wide[2] = {0x1234507, 0x7FFFFF03};
    const std::int32_t narrow[2] = {0x07, 0x03};
    EXPECT_EQ(noiseHashN(wide, 2), noiseHashN(narrow, 2));
    EXPECT_EQ(noiseHashN(narrow, 2), effectRandomP(static_cast<int>(effectRandomP(7)) + 3));
    EXPECT_EQ(noiseHashN(narrow, 1), effectRandomP(7));
    // Extreme lattice indices do not overflow.
    EXPECT_EQ(noiseHash2(INT32_MAX, INT32_MAX),
              effectRandomP(static_cast<int>((0xFFu + effectRandomP(0xFF)) & 255u)));
}

TEST(EffectRandomTest, SmoothLerp) {
    EXPECT_EQ(smoothLerp(2.0f, 6.0f, 0.0f), 2.0f);
    EXPECT_EQ(smoothLerp(2.0f, 6.0f, 1.0f), 6.0f);
    EXPECT_EQ(smoothLerp(2.0f, 6.0f, 0.5f), 4.0f);
    // s = (3 - 2t) t^2 at t = 0.25 is 0.15625.
    EXPECT_FLOAT_EQ(smoothLerp(0.0f, 1.0f, 0.25f), 0.15625f);
}

TEST(EffectRandomTest, ValueTableIsFilledOnce) {
    z64test::resetEffectRandom(1);
    initNoiseValueTable(7u);
    EffectRandomReplay replay{7u};
    const float* table = noiseValueTable();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], replay.unit()) << i;
    EXPECT_EQ(effectRandomState(), replay.seed);
    const std::vector<float> first(table, table + 256);

    // A second call with another seed: neither the table nor the seed changes.
    effectRandomSeed(999u);
    initNoiseValueTable(8u);
    EXPECT_EQ(std::vector<float>(table, table + 256), first);
    EXPECT_EQ(effectRandomState(), 999u);

    // The reset of the test build empties it again.
    z64test::resetEffectRandom(5);
    initNoiseValueTable(8u);
    EXPECT_NE(std::vector<float>(table, table + 256), first);
}

TEST(EffectRandomTest, VectorTableAveragesToZeroAndIsFilledOnce) {
    z64test::resetEffectRandom(1);
    initNoiseVectorTable(11u);

    // The table's construction, replayed: three draws per entry, then the mean taken away.
    EffectRandomReplay replay{11u};
    std::vector<Vector4> expected(256);
    Vector4 sum{0, 0, 0, 0};
    for (Vector4& e : expected) {
        const float u1 = replay.unit(), u2 = replay.unit(), u3 = replay.unit();
        const float r = fastCbrt(u1);
        float sine = 0, cosine = 0;
        fastSinCos(6.2831855f * u2, &sine, &cosine);
        const float c = 2.0f * u3 - 1.0f;
        const float s = std::sqrt(1.0f - c * c);
        e = {r * s * sine, r * s * cosine, r * c, 0.0f};
        sum.x += e.x;
        sum.y += e.y;
        sum.z += e.z;
    }
    EXPECT_EQ(effectRandomState(), replay.seed);

    const Vector4* table = noiseVectorTable();
    double mean[4] = {0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(table[i].x, expected[i].x - sum.x / 256.0f, 1e-6);
        EXPECT_NEAR(table[i].y, expected[i].y - sum.y / 256.0f, 1e-6);
        EXPECT_NEAR(table[i].z, expected[i].z - sum.z / 256.0f, 1e-6);
        EXPECT_EQ(table[i].w, 0.0f);
        // Points of the unit ball, moved by the (small) mean.
        EXPECT_LE(
            std::sqrt(table[i].x * table[i].x + table[i].y * table[i].y + table[i].z * table[i].z),
            1.1f);
        for (int c = 0; c < 4; ++c) mean[c] += table[i].data()[c];
    }
    for (double& m : mean) EXPECT_NEAR(m / 256.0, 0.0, 1e-6);

    const float* words = table->data();
    const std::vector<float> before(words, words + 1024);
    effectRandomSeed(4u);
    initNoiseVectorTable(12u);
    EXPECT_EQ(std::vector<float>(words, words + 1024), before);
    EXPECT_EQ(effectRandomState(), 4u);
}

// Known tables for the noise functions.
class EffectNoiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        z64test::resetEffectRandom(1);
        initNoiseValueTable(1234u);
        initNoiseVectorTable(4321u);
        T = noiseValueTable();
        VT = noiseVectorTable();
    }
    float V(int a, int b, int c, int d) const {
        return T[effectRandomP(
            d + static_cast<int>(effectRandomP(
                    a + static_cast<int>(effectRandomP(b + static_cast<int>(effectRandomP(c)))))))];
    }
    const float* T = nullptr;
    const Vector4* VT = nullptr;
};

void expectNoiseVectorNear(const Vector4& a, const Vector4& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

TEST_F(EffectNoiseTest, ValueNoise) {
    for (float x : {0.0f, 0.3f, -2.7f, 100.0f}) {
        EXPECT_EQ(valueNoiseSum(x, 0), 0.0f);
        EXPECT_EQ(valueNoiseSumSigned(x, 0), 0.0f);
    }
    // At a lattice point (16 x integral) the noise is T[P(16 x)], negative cells included.
    for (int k = -40; k <= 300; ++k) {
        SCOPED_TRACE(k);
        const float x = static_cast<float>(k) / 16.0f;
        EXPECT_EQ(valueNoise(x), T[effectRandomP(k)]);
        EXPECT_EQ(valueNoiseSigned(x), 2.0f * T[effectRandomP(k)] - 1.0f);
    }
    // Between lattice points: the smooth step of the two neighbours.
    const float x = (5.0f + 0.25f) / 16.0f;
    EXPECT_FLOAT_EQ(valueNoise(x), smoothLerp(T[effectRandomP(5)], T[effectRandomP(6)], 0.25f));
    const float x2 = (-3.0f + 0.75f) / 16.0f;  // floor is -3
    EXPECT_FLOAT_EQ(valueNoise(x2), smoothLerp(T[effectRandomP(-3)], T[effectRandomP(-2)], 0.75f));
    // Octaves: sum of 0.5^k valueNoise(2^k x).
    const float y = 0.4321f;
    EXPECT_FLOAT_EQ(valueNoiseSum(y, 3),
                    valueNoise(y) + 0.5f * valueNoise(2.0f * y) + 0.25f * valueNoise(4.0f * y));
    EXPECT_FLOAT_EQ(valueNoiseSumSigned(y, 2),
                    valueNoiseSigned(y) + 0.5f * valueNoiseSigned(2.0f * y));
    EXPECT_EQ(valueNoiseSum(y, 1), valueNoise(y));
}

TEST_F(EffectNoiseTest, LatticeVectorNoise) {
    // Cell (3, -2, 5, 7), fw = 0: only the lower w layer counts.
    const Vector4 p{3.0f / 16.0f, -2.0f / 16.0f, 5.0f / 16.0f, 7.0f / 16.0f};
    Vector4 out{9, 9, 9, 9};
    latticeVectorNoise(out, p);
    EXPECT_EQ(out.x, V(4, -2, 5, 7) - V(3, -2, 5, 7));
    EXPECT_EQ(out.y, V(3, -1, 5, 7) - V(3, -2, 5, 7));
    EXPECT_EQ(out.z, V(3, -2, 6, 7) - V(3, -2, 5, 7));
    EXPECT_EQ(out.w, 0.0f);
    // The x, y and z fractions are not used: constant within the cell.
    Vector4 inside;
    latticeVectorNoise(inside, {p.x + 0.9f / 16.0f, p.y + 0.5f / 16.0f, p.z + 0.01f / 16.0f, p.w});
    EXPECT_EQ(inside.x, out.x);
    EXPECT_EQ(inside.y, out.y);
    EXPECT_EQ(inside.z, out.z);
    // Linear in w: at fw = 0.5 the mean of the two layers' differences.
    Vector4 half;
    latticeVectorNoise(half, {p.x, p.y, p.z, (7.0f + 0.5f) / 16.0f});
    const float upper = V(4, -2, 5, 8) - V(3, -2, 5, 8);
    EXPECT_FLOAT_EQ(half.x, 0.5f * upper + 0.5f * out.x);

    // Octave sums: amplitude times the first, then halved amplitudes at doubled coordinates.
    Vector4 sum;
    latticeVectorNoiseSum(sum, p, 3.0f, 2);
    Vector4 second;
    latticeVectorNoise(second, {2 * p.x, 2 * p.y, 2 * p.z, 2 * p.w});
    expectNoiseVectorNear(sum,
                          {3 * out.x + 1.5f * second.x, 3 * out.y + 1.5f * second.y,
                           3 * out.z + 1.5f * second.z, 0.0f},
                          1e-6f);
    latticeVectorNoiseSum(sum, p, 2.0f, 1);
    expectNoiseVectorNear(sum, {2 * out.x, 2 * out.y, 2 * out.z, 0.0f}, 0.0f);
}

TEST_F(EffectNoiseTest, VectorNoiseIsMultilinearOverTheTable) {
    const int cell[4] = {3, -1, 250, 17};
    const Vector4 lattice{3.0f / 16.0f, -1.0f / 16.0f, 250.0f / 16.0f, 17.0f / 16.0f};
    for (int dims = 1; dims <= 4; ++dims) {
        SCOPED_TRACE(dims);
        // At a lattice point every weight but the lower corner's is 0.
        std::uint32_t h = static_cast<std::uint32_t>(cell[0]) & 255u;
        for (int j = 1; j < dims; ++j)
            h = effectRandomP(static_cast<int>(h)) + (static_cast<std::uint32_t>(cell[j]) & 255u);
        Vector4 out{7, 7, 7, 7};
        vectorNoise(out, lattice, dims);
        expectNoiseVectorNear(out, VT[effectRandomP(static_cast<int>(h))], 0.0f);
    }
    // One dimension halfway: the mean of the two neighbours' vectors.
    Vector4 out;
    vectorNoise(out, {(3.0f + 0.5f) / 16.0f, 0, 0, 0}, 1);
    const Vector4& a = VT[effectRandomP(3)];
    const Vector4& b = VT[effectRandomP(4)];
    expectNoiseVectorNear(out, {0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z), 0.0f},
                          1e-6f);
    // Two dimensions at fractions (0.25, 0.5): bilinear weights over the four corners.
    vectorNoise(out, {(3.0f + 0.25f) / 16.0f, (1.0f + 0.5f) / 16.0f, 0, 0}, 2);
    Vector4 expected{0, 0, 0, 0};
    for (int corner = 0; corner < 4; ++corner) {
        const int cx = 3 + (corner & 1), cy = 1 + (corner >> 1);
        const float w = ((corner & 1) ? 0.25f : 0.75f) * 0.5f;
        const Vector4& v = VT[effectRandomP(static_cast<int>(effectRandomP(cx)) + cy)];
        expected.x += w * v.x;
        expected.y += w * v.y;
        expected.z += w * v.z;
    }
    expectNoiseVectorNear(out, expected, 1e-6f);
    // Sums as for the lattice noise.
    const Vector4 p{0.1f, 0.2f, 0.3f, 0.4f};
    Vector4 first, second, sum;
    vectorNoise(first, p, 3);
    vectorNoise(second, {2 * p.x, 2 * p.y, 2 * p.z, 2 * p.w}, 3);
    vectorNoiseSum(sum, p, 2.0f, 2, 3);
    expectNoiseVectorNear(sum,
                          {2 * first.x + second.x, 2 * first.y + second.y, 2 * first.z + second.z,
                           2 * first.w + second.w},
                          1e-6f);
}

TEST_F(EffectNoiseTest, CurveVectorNoise) {
    for (int offset : {0, 5, -3, 300}) {
        for (int k : {-2, 0, 9}) {
            SCOPED_TRACE(offset * 1000 + k);
            Vector4 out;
            curveVectorNoise(out, static_cast<float>(k) / 16.0f, offset);
            expectNoiseVectorNear(out, VT[effectRandomP((offset + k) & 255)], 0.0f);
        }
    }
    Vector4 out;
    curveVectorNoise(out, (9.0f + 0.5f) / 16.0f, 5);
    const Vector4& a = VT[effectRandomP(14)];
    const Vector4& b = VT[effectRandomP(15)];
    expectNoiseVectorNear(out, {0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z), 0.0f},
                          1e-6f);
    const float x = 0.37f;
    Vector4 first, second, third, sum;
    curveVectorNoise(first, x, 2);
    curveVectorNoise(second, 2 * x, 2);
    curveVectorNoise(third, 4 * x, 2);
    curveVectorNoiseSum(sum, x, 3, 2);
    expectNoiseVectorNear(
        sum,
        {first.x + 0.5f * second.x + 0.25f * third.x, first.y + 0.5f * second.y + 0.25f * third.y,
         first.z + 0.5f * second.z + 0.25f * third.z, 0.0f},
        1e-6f);
}

// With a graphics system: the lock object's life.
class EffectRandomLockTest : public SystemFixture {
protected:
    void SetUp() override {
        SystemFixture::SetUp();
        ASSERT_EQ(effectRandomLockObject(), nullptr) << "a test before this one kept the lock";
    }
    void TearDown() override {
        while (effectRandomLockObject() != nullptr) releaseEffectRandom();
        SystemFixture::TearDown();
    }
};

TEST_F(EffectRandomLockTest, AcquireAndReleaseCountReferences) {
    IMemoryAllocator* heap = system->getAllocator();
    EXPECT_EQ(releaseEffectRandom(), 0);  // nothing held: nothing happens
    ASSERT_TRUE(acquireEffectRandom());
    CDX9CriticalSection* lock = effectRandomLockObject();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->getRefCount(), 1);
    EXPECT_GT(heap->getUsedSize(), baseline);
    ASSERT_TRUE(acquireEffectRandom());
    EXPECT_EQ(effectRandomLockObject(), lock);  // the same object, one more reference
    EXPECT_EQ(lock->getRefCount(), 2);
    EXPECT_EQ(releaseEffectRandom(), 1);
    EXPECT_EQ(effectRandomLockObject(), lock);
    EXPECT_EQ(lock->getRefCount(), 1);
    EXPECT_EQ(releaseEffectRandom(), 0);
    EXPECT_EQ(effectRandomLockObject(), nullptr);
    EXPECT_EQ(heap->getUsedSize(), baseline);  // destroyed and given back
    EXPECT_EQ(releaseEffectRandom(), 0);

    // A new acquire after the last release makes a new object.
    ASSERT_TRUE(acquireEffectRandom());
    EXPECT_EQ(effectRandomLockObject()->getRefCount(), 1);
    EXPECT_EQ(releaseEffectRandom(), 0);
}

TEST_F(EffectRandomLockTest, DrawsAndFillsUnderTheReentrantLock) {
    ASSERT_TRUE(acquireEffectRandom());
    // Held by this thread already: the draws and the table fill enter it again.
    CDX9CriticalSection* lock = effectRandomLockObject();
    lock->enter();
    z64test::resetEffectRandom(3);
    EXPECT_EQ(effectRandomUnit(), EffectRandomReplay{3}.unit());
    z64test::resetEffectRandom(3);
    initNoiseValueTable(3u);
    EXPECT_EQ(noiseValueTable()[0], EffectRandomReplay{3}.unit());
    // Another thread waits for it.
    bool free = true;
    std::thread other([&] { free = win32::TryEnterCriticalSection(lock->get()) != win32::FALSE; });
    other.join();
    EXPECT_FALSE(free);
    lock->leave();
    z64test::resetEffectRandom(1);
    EXPECT_EQ(releaseEffectRandom(), 0);
}

TEST_F(EffectRandomLockTest, DrawsFromTwoThreadsNeverLoseAStep) {
    ASSERT_TRUE(acquireEffectRandom());
    constexpr int kDraws = 20000;
    const std::uint32_t start = 0xC0FFEEu;
    z64test::resetEffectRandom(start);
    std::vector<float> drawn[2];
    std::atomic<int> ready{0};
    auto draw = [&ready](std::vector<float>* out) {
        out->reserve(kDraws);
        // Both threads draw at the same time.
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int i = 0; i < kDraws; ++i) out->push_back(effectRandomUnit());
    };
    std::thread a(draw, &drawn[0]);
    std::thread b(draw, &drawn[1]);
    a.join();
    b.join();

    // Every step of the single-thread sequence exactly once: the same multiset of draws and
    // the seed exactly 2 x kDraws steps on.
    EffectRandomReplay replay{start};
    std::vector<float> expected;
    for (int i = 0; i < 2 * kDraws; ++i) expected.push_back(replay.unit());
    EXPECT_EQ(effectRandomState(), replay.seed);
    std::vector<float> all = drawn[0];
    all.insert(all.end(), drawn[1].begin(), drawn[1].end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(all == expected);
    z64test::resetEffectRandom(1);
    EXPECT_EQ(releaseEffectRandom(), 0);
}

TEST(EffectRandomAllocationTest, AcquireAnswersFalseWhenTheLockCannotBeAllocated) {
    ASSERT_EQ(getSystem(), nullptr);
    z64test::FailingAllocator heap;
    S_SYSTEM_CONFIG config = defaultSystemConfig();
    config.fileSystem.flags = 0;
    CDX9System* system = createSystem(&heap, &config);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(effectRandomLockObject(), nullptr);
    heap.failAt(heap.requests());  // the lock object's request
    EXPECT_FALSE(acquireEffectRandom());
    EXPECT_EQ(effectRandomLockObject(), nullptr);
    EXPECT_EQ(releaseEffectRandom(), 0);
    // The next one succeeds.
    EXPECT_TRUE(acquireEffectRandom());
    EXPECT_EQ(releaseEffectRandom(), 0);
    EXPECT_EQ(system->release(), 0);
    EXPECT_EQ(heap.live(), 0);
    EXPECT_EQ(getSystem(), nullptr);
}

}  // namespace
}  // namespace mgfx
