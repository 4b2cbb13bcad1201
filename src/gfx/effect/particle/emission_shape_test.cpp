// Tests of the emission shapes: the rows of the twelve kinds, their defaults and
// derived values, sampling in the documented draw order, measures, inside tests, wraps, kind 11's
// references and the record check.
#include "gfx/effect/particle/emission_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "gfx/effect/particle/effect_random.h"
#include "system/mgfx/resource.h"
#include "testing/effect_random_reset.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_shape_records.h"

namespace mgfx {
namespace {

using z64test::EmissionShapeRecord;

// The float nearest to pi, 3.14159274, which lies slightly above the true value. Kind 0's default
// angles are compared with it by exact equality, so another rounding here would fail those checks.
constexpr float kEmissionTestPi = 3.1415927f;

// A record inside a block at byte 4 (so only 4-byte aligned, as in effect data), bound.
class EmissionShapeHolder {
public:
    // The four reserved bytes come first, so m_at is 4 and the record gets the weak alignment of
    // effect data. Binding has to happen here because ops() follows the row pointer in bytes 8 to
    // 15, which until then holds whatever the record writer put there.
    explicit EmissionShapeHolder(const EmissionShapeRecord& record) {
        m_block.reserve(4);
        m_at = z64test::placeEmissionShape(m_block, record);
        shape()->bindOperations();
    }
    // The address is worked out from the block's bytes on each call instead of being kept, so it
    // follows the storage this holder owns. The result must not outlive the holder.
    S_EMISSION_SHAPE* shape() {
        return reinterpret_cast<S_EMISSION_SHAPE*>(m_block.bytes().data() + m_at);
    }
    const S_EMISSION_SHAPE_OPS& ops() { return *shape()->operations(); }
    bool contains(float x, float y, float z) { return ops().contains(shape(), {x, y, z, 1.0f}); }
    // The output starts at -1 in all four components, so one that the operation leaves unwritten
    // shows up in the comparison. The operation must also return the address it was given.
    Vector4 wrap(const Vector4& p) {
        Vector4 out{-1, -1, -1, -1};
        EXPECT_EQ(ops().wrapPoint(shape(), &out, p), &out);
        return out;
    }
    Vector4 sample() {
        Vector4 out{-1, -1, -1, -1};
        EXPECT_EQ(ops().samplePoint(shape(), &out), &out);
        return out;
    }
    float measure() { return ops().measure(shape()); }

private:
    z64test::ParticleBlockWriter m_block;
    std::size_t m_at = 0;
};

// The parameters may be a leading part of the kind's list: {50, 50} for kind 0 gives just the two
// radii and relies on the record writer for the angles. Derived values are left unset here too, so
// a case that needs odd ones sets them on the returned record.
EmissionShapeRecord emissionTestRecord(
    std::uint32_t kind, std::vector<float> parameters = {},
    z64test::ShapeMatrix matrix = z64test::shapeIdentityMatrix()) {
    EmissionShapeRecord r;
    r.kind = kind;
    r.parameters = std::move(parameters);
    r.matrix = matrix;
    return r;
}

// With tolerance 0 the components must be equal, which the wrap and copy checks use where the
// arithmetic is exact.
void expectEmissionPoint(const Vector4& actual, const Vector4& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Distance from p to the point (ox, oy, oz), with w ignored. For a placed shape the caller passes
// the matrix translation as the centre.
float emissionDistance(const Vector4& p, float ox = 0, float oy = 0, float oz = 0) {
    const float dx = p.x - ox, dy = p.y - oy, dz = p.z - oz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The generator replayed on its own, one draw per step.
struct EmissionDrawReplay {
    std::uint32_t seed;
    // One step modulo 2^32, then the upper 16 bits scaled to 0..1 with both ends reachable. From
    // seed 1 the state becomes 69070, whose upper half is 1, giving 1/65535 or about 0.0000153.
    // The division is by 65535, so a draw of exactly 1 is possible and a sample can land on a
    // shape's outer bound.
    float unit() {
        seed = seed * 69069u + 1u;
        return static_cast<float>(seed >> 16) / 65535.0f;
    }
};

// One row of the edge-case table. The check gets a freshly bound holder and the generator at seed
// 1, so rows do not depend on each other's draws.
struct EmissionEdgeCase {
    const char* name;
    EmissionShapeRecord record;
    std::function<void(EmissionShapeHolder&)> check;
};

TEST(EmissionShapeTest, EdgeCasesOfThePart) {
    const float pi = kEmissionTestPi;
    // The derived words are given by hand: 10000 is 100 squared minus 0 squared, the other two are
    // absurd on purpose. A full circle must never consult them, so any azimuth test that did would
    // refuse points and fail the row.
    EmissionShapeRecord completeWithWildTangents = emissionTestRecord(4, {0, 100, -pi, pi});
    completeWithWildTangents.derived = std::vector<float>{10000.0f, 1e30f, -1e30f};
    const EmissionEdgeCase cases[] = {
        {"kind 0 defaults: within 100 of the origin, measure about 4.19 million",
         emissionTestRecord(0, {}, z64test::shapeScaleTranslateMatrix(1, 1, 1, 10, -20, 30)),
         [](EmissionShapeHolder& h) {
             // Radius cubed difference 1e6, cosine difference 2 and azimuth range 2 pi, divided by
             // 3, give about 4188790. Floats are 0.25 apart at that size, so a tolerance of 1
             // allows only a few rounding steps.
             EXPECT_NEAR(h.measure(), 1e6 * 2.0 * 2.0 * kEmissionTestPi / 3.0, 1.0);
             EXPECT_NEAR(h.measure(), 4.19e6, 0.01e6);
             float farthest = 0.0f;
             for (int i = 0; i < 2000; ++i) {
                 const Vector4 p = h.sample();
                 EXPECT_EQ(p.w, 1.0f);
                 farthest = std::max(farthest, emissionDistance(p, 10, -20, 30));
             }
             // 100 up to the fast cube root's 1.0002 at a draw of exactly 1.
             EXPECT_LE(farthest, 100.0f * fastCbrt(1.0f) + 1e-3f);
             // The radius grows with the cube root of the draw, and 0.95 cubed is about 0.857, so
             // roughly one sample in seven lies beyond 95. A radius taken straight from the draw
             // would crowd the points towards the centre instead.
             EXPECT_GT(farthest, 95.0f);
         }},
        {"kind 0 shell at 50: every sample at 50 fastCbrt(1)", emissionTestRecord(0, {50, 50}),
         [](EmissionShapeHolder& h) {
             // Equal radii make the cubed ratio 1, so the cube root's argument is 1 whatever the
             // draw. The fast cube root of 1 is about 1.0002, hence 50.0096 and not 50.
             for (int i = 0; i < 200; ++i)
                 EXPECT_NEAR(emissionDistance(h.sample()), 50.0096f, 1e-3f);
         }},
        {"kind 1: a point on a face is outside", emissionTestRecord(1, {100, 100, 100}),
         [](EmissionShapeHolder& h) {
             // The half size is 50 and the comparison is strict on both sides, unlike the
             // cylinder, whose end planes and outer radius count as inside.
             EXPECT_FALSE(h.contains(50, 0, 0));
             EXPECT_FALSE(h.contains(-50, 0, 0));
             EXPECT_FALSE(h.contains(0, 50, 0));
             EXPECT_FALSE(h.contains(0, 0, -50));
             EXPECT_TRUE(h.contains(49.99f, -49.99f, 49.99f));
         }},
        {"kind 2: the top and the outer radius are inside", emissionTestRecord(2),
         [](EmissionShapeHolder& h) {
             // The default length 100 is centred on the origin, so the end planes are at y = 50
             // and y = -50.
             EXPECT_TRUE(h.contains(0, 50, 0));
             EXPECT_TRUE(h.contains(0, -50, 0));
             EXPECT_TRUE(h.contains(100, 0, 0));
             EXPECT_TRUE(h.contains(0, 50, -100));
             EXPECT_FALSE(h.contains(0, 50.01f, 0));
             EXPECT_FALSE(h.contains(100.01f, 0, 0));
         }},
        {"narrow sector 0 to pi/2 (kind 4)", emissionTestRecord(4, {0, 100, 0, pi / 2}),
         [](EmissionShapeHolder& h) {
             // Azimuth runs from +z towards +x, since x takes the sine and z the cosine. The range
             // 0 to pi/2 is therefore the quadrant with x and z both positive: (1, 0, 1) is at
             // pi/4, while (-1, 0, 1) is at -pi/4.
             EXPECT_TRUE(h.contains(1, 0, 1));
             EXPECT_FALSE(h.contains(-1, 0, 1));
             EXPECT_FALSE(h.contains(1, 0, -1));
             EXPECT_FALSE(h.contains(-1, 0, -1));
         }},
        {"narrow sector 0 to pi/2 (kind 2)", emissionTestRecord(2, {0, 100, 0, pi / 2, 100}),
         [](EmissionShapeHolder& h) {
             EXPECT_TRUE(h.contains(1, 0, 1));
             EXPECT_FALSE(h.contains(-1, 0, 1));
             EXPECT_FALSE(h.contains(1, 0, -1));
         }},
        {"narrow sector 0 to pi/2 (kind 0)", emissionTestRecord(0, {0, 100, 0, pi / 2, 0, pi}),
         [](EmissionShapeHolder& h) {
             // With y = 0 the polar angle from +y is pi/2, well within 0 to pi, so only the
             // azimuth decides these three points.
             EXPECT_TRUE(h.contains(1, 0, 1));
             EXPECT_FALSE(h.contains(-1, 0, 1));
             EXPECT_FALSE(h.contains(1, 0, -1));
         }},
        {"wide but incomplete sector -3pi/4 to 3pi/4 (kind 4)",
         emissionTestRecord(4, {0, 100, -0.75f * pi, 0.75f * pi}),
         [](EmissionShapeHolder& h) {
             // Only the quarter turn around -z is left out. Past half a turn a point may be on the
             // inner side of just one bounding edge and still be in the sector: (0.9, 0, -0.5) is
             // at about 119 degrees, within 135 but more than 180 from the edge at -135. Requiring
             // both edges, as for a narrow sector, would refuse it. (0.383, 0, -0.924) is at about
             // 157 degrees and so outside.
             EXPECT_TRUE(h.contains(0, 0, 1));
             EXPECT_TRUE(h.contains(1, 0, 0));
             EXPECT_TRUE(h.contains(-1, 0, 0));
             EXPECT_TRUE(h.contains(0.9f, 0, -0.5f));
             EXPECT_FALSE(h.contains(0, 0, -1));
             EXPECT_FALSE(h.contains(0.383f, 0, -0.924f));
             EXPECT_FALSE(h.contains(-0.383f, 0, -0.924f));
         }},
        {"complete circle -pi to pi: no azimuth test", completeWithWildTangents,
         [](EmissionShapeHolder& h) {
             // Sixteen directions, pi/8 apart, go once round at radius 50, so both sides of the
             // seam at pi are covered.
             for (int i = 0; i < 16; ++i) {
                 float s = 0, c = 0;
                 fastSinCos(static_cast<float>(i) * kEmissionTestPi / 8.0f, &s, &c);
                 EXPECT_TRUE(h.contains(50 * s, 0, 50 * c)) << i;
             }
         }},
        {"box wrap with sizeX 10", emissionTestRecord(1, {10, 10, 10}),
         [](EmissionShapeHolder& h) {
             // A coordinate beyond half the size moves by one full size: 6 - 10 = -4 and -7 + 10 =
             // 3. A coordinate exactly on a face stays put, although the inside test calls it
             // outside. The w component is carried over from the input.
             expectEmissionPoint(h.wrap({6, 0, 0, 0.5f}), {-4, 0, 0, 0.5f}, 0.0f);
             expectEmissionPoint(h.wrap({-7, 0, 0, 1}), {3, 0, 0, 1}, 0.0f);
             expectEmissionPoint(h.wrap({5, -5, 0, 1}), {5, -5, 0, 1}, 0.0f);
             expectEmissionPoint(h.wrap({1, 8, -9, 2}), {1, -2, 1, 2}, 0.0f);
         }},
        {"sphere wrap with rOuter 10", emissionTestRecord(0, {0, 10}),
         [](EmissionShapeHolder& h) {
             // Beyond the outer radius the point moves back along its own ray by the diameter: 12
             // - 20 = -8, so it enters again on the opposite side.
             expectEmissionPoint(h.wrap({12, 0, 0, 1}), {-8, 0, 0, 1}, 1e-6f);
         }},
        {"kind 10 samplePoints(3): three translations, no draw",
         emissionTestRecord(10, {}, z64test::shapeScaleTranslateMatrix(2, 2, 2, 1, 2, 3)),
         [](EmissionShapeHolder& h) {
             // The state is read before the call because a point shape must leave the generator
             // untouched; a stray draw would shift the sequence for whatever samples next.
             const std::uint32_t seed = effectRandomState();
             Vector4 out[4] = {};
             // A fourth element past the requested count, which shows any write beyond it.
             out[3] = {9, 9, 9, 9};
             h.ops().samplePoints(h.shape(), 3, out);
             for (int i = 0; i < 3; ++i) expectEmissionPoint(out[i], {1, 2, 3, 1}, 0.0f);
             expectEmissionPoint(out[3], {9, 9, 9, 9}, 0.0f);
             EXPECT_EQ(effectRandomState(), seed);
         }},
    };
    for (const EmissionEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each row, so that adding, removing or reordering rows does not change the
        // samples of the others.
        z64test::resetEffectRandom(1);
        EmissionShapeHolder holder(c.record);
        c.check(holder);
    }
}

// The local point of a kind from its parameter words and the draws in their documented order.
Vector4 emissionExpectedLocal(std::uint32_t kind, const std::vector<float>& p,
                              EmissionDrawReplay& draw) {
    // Takes one draw and advances the caller's replay through the reference. The sine and cosine
    // come from fastSinCos, so the expectation carries that function's approximation error and the
    // tolerance can stay small.
    auto azimuth = [&](float phiMin, float phiMax) {
        const float phi = phiMin + draw.unit() * (phiMax - phiMin);
        Vector4 sc{0, 0, 0, 0};
        fastSinCos(phi, &sc.x, &sc.y);
        return sc;  // x: sine, y: cosine
    };
    // Draws are taken in separate statements because the order of evaluation inside one arithmetic
    // expression is not fixed. Swapping two of these statements would hand the draws to the wrong
    // coordinates, even though the distribution would look the same.
    switch (kind) {
        case 0: {
            const Vector4 a = azimuth(p[2], p[3]);
            // p[7] and p[8] are the cosines of the largest and smallest polar angle. Interpolating
            // the cosine, not the angle, spreads the points evenly over the sphere; even angles
            // would crowd them at the poles.
            const float c = p[7] + draw.unit() * (p[8] - p[7]);
            const float s = std::sqrt(1 - c * c);
            // k is the cubed radius ratio, and the draw is spread evenly over the cube of the
            // radius, that is over volume. For radii 10 and 40, k is 1/64; a draw of 0.5 gives
            // 0.5078, whose cube root is about 0.798, so r is about 31.9 and not the midpoint 25.
            const float k = (p[0] / p[1]) * (p[0] / p[1]) * (p[0] / p[1]);
            const float r = p[1] * fastCbrt((1 - k) * draw.unit() + k);
            return {r * s * a.x, r * c, r * s * a.y, 1};
        }
        case 1: {
            // Subtracting 0.5 centres the box on the origin, so a draw of 0 gives -size/2 and a
            // draw of 1 gives +size/2.
            const float x = (draw.unit() - 0.5f) * p[0];
            const float y = (draw.unit() - 0.5f) * p[1];
            const float z = (draw.unit() - 0.5f) * p[2];
            return {x, y, z, 1};
        }
        case 2: {
            const Vector4 a = azimuth(p[2], p[3]);
            const float y = (draw.unit() - 0.5f) * p[4];
            // The draw is spread over the squared radius, which gives even density over the ring's
            // area. For radii 5 and 25 a draw of 0.5 gives the root of 325, about 18.03, where a
            // linear choice would give 15.
            const float rho = std::sqrt(draw.unit() * (p[1] * p[1] - p[0] * p[0]) + p[0] * p[0]);
            return {rho * a.x, y, rho * a.y, 1};
        }
        case 3: {
            const Vector4 a = azimuth(p[1], p[2]);
            // The radius is fixed, so only azimuth and polar cosine are drawn. Kind 3 has one
            // radius word and two derived words less ahead of its cosines than kind 0, which puts
            // them at 5 and 6.
            const float c = p[5] + draw.unit() * (p[6] - p[5]);
            const float s = std::sqrt(1 - c * c);
            return {p[0] * s * a.x, p[0] * c, p[0] * s * a.y, 1};
        }
        case 4: {
            const Vector4 a = azimuth(p[2], p[3]);
            const float rho = std::sqrt(draw.unit() * (p[1] * p[1] - p[0] * p[0]) + p[0] * p[0]);
            return {rho * a.x, 0, rho * a.y, 1};
        }
        case 5: {
            const float x = (draw.unit() - 0.5f) * p[0];
            // The second size runs along z; the rectangle lies in the plane y = 0.
            const float z = (draw.unit() - 0.5f) * p[1];
            return {x, 0, z, 1};
        }
        case 6: {
            const Vector4 a = azimuth(p[1], p[2]);
            const float y = (draw.unit() - 0.5f) * p[3];
            return {p[0] * a.x, y, p[0] * a.y, 1};
        }
        case 7: {
            const Vector4 a = azimuth(p[2], p[3]);
            // sin(halfAngle) from the derived cosine, as the sampler takes it.
            const float s = std::sqrt(draw.unit() * p[5] + p[0] * p[0]);
            const float sinHalf = std::sqrt(1 - p[6] * p[6]);
            // s is the distance along the slope from the apex at the origin, and the axis is +y.
            // p[5] is the difference of the squared slant bounds: for 2 and 20 it is 396, and a
            // draw of 0.5 gives the root of 202, about 14.2. The circumference grows with s, so
            // the square root is what keeps the density even.
            return {s * sinHalf * a.x, s * p[6], s * sinHalf * a.y, 1};
        }
        case 8: {
            const Vector4 a = azimuth(p[1], p[2]);
            return {p[0] * a.x, 0, p[0] * a.y, 1};
        }
        case 9:
            return {0, (draw.unit() - 0.5f) * p[0], 0, 1};
        // Kinds 10 and 11 take no draw and sit at the local origin.
        default:
            return {0, 0, 0, 1};
    }
}

// Row vector times matrix: element 4 * row + column, with the translation in elements 12 to 14.
// That translation takes effect only because the local points have w = 1.
Vector4 emissionPlaceExpected(const z64test::ShapeMatrix& m, const Vector4& v) {
    Vector4 out{};
    for (int c = 0; c < 4; ++c)
        out.data()[c] = v.x * m[c] + v.y * m[4 + c] + v.z * m[8 + c] + v.w * m[12 + c];
    return out;
}

// Each sample is compared with an independent replay of the generator, in position and in state. A
// sampler that draws in another order, or once too often, fails here even if its points still lie
// on the shape.
TEST(EmissionShapeTest, DrawsComeInThePartsOrder) {
    struct Case {
        std::uint32_t kind;
        std::vector<float> parameters;
        int draws;
    };
    const Case cases[] = {
        {0, {10, 40, -1.0f, 2.0f, 0.3f, 2.5f}, 3},
        {1, {10, 20, 30}, 3},
        {2, {5, 25, -2.0f, 1.0f, 40}, 3},
        {3, {30, 0.5f, 2.5f, 0.2f, 1.4f}, 2},
        {4, {5, 25, -1.5f, 1.5f}, 2},
        {5, {12, 34}, 2},
        {6, {15, -3.0f, 3.0f, 8}, 2},
        {7, {2, 20, 0.5f, 4.0f, 0.7f}, 2},
        {8, {17, -1.0f, 1.0f}, 1},
        {9, {42}, 1},
        {10, {}, 0},
        {11, {}, 0},
    };
    // A rotation about z with scales and a translation.
    const z64test::ShapeMatrix m = {0.8f, 0.6f, 0,    0, -1.2f, 1.6f,  0,    0,
                                    0,    0,    1.5f, 0, 5.0f,  -3.0f, 2.0f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EmissionShapeRecord record = emissionTestRecord(c.kind, c.parameters, m);
        EmissionShapeHolder holder(record);
        // The derived values go directly behind the user parameters, as in a record, because
        // emissionExpectedLocal indexes both through one list. The rows must therefore give every
        // user parameter; a shortened list would shift the derived ones.
        std::vector<float> words = c.parameters;
        const std::vector<float> derived =
            z64test::emissionShapeDerivedValues(c.kind, c.parameters);
        words.insert(words.end(), derived.begin(), derived.end());

        for (std::uint32_t seed : {1u, 0xDEADBEEFu, 777u}) {
            SCOPED_TRACE(seed);
            z64test::resetEffectRandom(seed);
            // The replay has to begin from the seed the generator was just reset to, since the two
            // are advanced separately and compared after each point.
            EmissionDrawReplay replay{seed};
            for (int i = 0; i < 5; ++i) {
                const Vector4 local = emissionExpectedLocal(c.kind, words, replay);
                // For the two point kinds the whole result is the matrix translation, (5, -3, 2),
                // so the expectation is written out.
                const Vector4 expected =
                    c.kind >= 10 ? Vector4{5, -3, 2, 1} : emissionPlaceExpected(m, local);
                const Vector4 actual = holder.sample();
                // The tolerance grows with the distance from the origin but never drops below that
                // for distance 1. At distance 50 it is 0.001.
                const float scale = std::max(1.0f, emissionDistance(expected));
                expectEmissionPoint(actual, expected, 2e-5f * scale);
                // Exactly the kind's number of steps per point.
                EXPECT_EQ(effectRandomState(), replay.seed);
            }
            // samplePoints: the same points one after the other.
            z64test::resetEffectRandom(seed);
            Vector4 one[4];
            for (Vector4& v : one) v = holder.sample();
            const std::uint32_t after = effectRandomState();
            z64test::resetEffectRandom(seed);
            Vector4 many[4];
            holder.ops().samplePoints(holder.shape(), 4, many);
            EXPECT_EQ(effectRandomState(), after);
            // Compared bit for bit, all four floats: the batch operation must do the same
            // arithmetic as repeated single samples, not merely come close.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(&one[i], &many[i], 16), 0) << i;
            // Draw counts: 4 points take 4 x draws steps.
            EmissionDrawReplay steps{seed};
            // Kind 0 takes 12 steps for four points, kind 8 takes 4. For kinds 10 and 11 the loop
            // does nothing and the state must still be the seed.
            for (int i = 0; i < 4 * c.draws; ++i) steps.unit();
            EXPECT_EQ(after, steps.seed);
        }
    }
}

TEST(EmissionShapeTest, KindTables) {
    const std::int32_t dimensions[12] = {3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 0, 0};
    // All words from byte 80, user parameters followed by derived values. Kind 0 has 11 words of
    // which 6 are user parameters, leaving 5 derived.
    const std::uint32_t words[12] = {11, 3, 8, 7, 7, 2, 4, 7, 3, 1, 0, 0};
    const std::uint32_t users[12] = {6, 3, 5, 5, 4, 2, 4, 5, 3, 1, 0, 0};
    const std::uint32_t sizes[12] = {124, 92, 112, 108, 108, 88, 96, 108, 92, 84, 80, 152};
    for (std::uint32_t kind = 0; kind < kEmissionShapeKindCount; ++kind) {
        SCOPED_TRACE(kind);
        const S_EMISSION_SHAPE_OPS& ops = emissionShapeOps(kind);
        EXPECT_EQ(ops.dimension(), dimensions[kind]);
        EXPECT_EQ(ops.parameterWordCount(), words[kind]);
        EXPECT_EQ(ops.userParameterCount(), users[kind]);
        EXPECT_EQ(emissionShapeSize(kind), sizes[kind]);
        // Sizes are the head and the words (kind 11: its texture-source description).
        if (kind != EMISSION_TEXTURE_POINT) {
            EXPECT_EQ(sizes[kind], 80 + 4 * words[kind]);
        }
        // The writer agrees.
        EXPECT_EQ(z64test::emissionShapeRecordSize(kind), sizes[kind]);
        EXPECT_EQ(z64test::emissionShapeWordCount(kind), words[kind]);
        EXPECT_EQ(z64test::emissionShapeUserWordCount(kind), users[kind]);
    }
    // The size lookup answers 0 for a kind past the table. The row lookup is not asked for such a
    // kind, because its precondition forbids it.
    EXPECT_EQ(emissionShapeSize(12), 0u);
    EXPECT_EQ(emissionShapeSize(0xFFFFFFFFu), 0u);
}

TEST(EmissionShapeTest, InitWritesTheDefaultsAndTheirDerivedValues) {
    for (std::uint32_t kind = 0; kind < kEmissionShapeKindCount; ++kind) {
        SCOPED_TRACE(kind);
        // 160 bytes behind the first four exceed the largest record, 152 bytes, so at least 8
        // filler bytes follow each kind's record and reveal a write past its end.
        std::vector<std::uint8_t> bytes(4 + 160, 0xCD);
        void* at = bytes.data() + 4;  // only 4-byte aligned
        ASSERT_TRUE(initEmissionShape(at, kind));
        const auto* shape = static_cast<const S_EMISSION_SHAPE*>(at);
        EXPECT_EQ(shape->size, emissionShapeSize(kind));
        EXPECT_EQ(shape->kind, kind);
        EXPECT_EQ(shape->operations(), &emissionShapeOps(kind));
        // Byte for byte what the writer lays out with the bound row.
        EmissionShapeRecord record = emissionTestRecord(kind);
        const S_EMISSION_SHAPE_OPS* row = &emissionShapeOps(kind);
        // The row's address is copied as bytes into the record's operation word, so that bytes 8
        // to 15 match too and the whole record can be compared at once.
        std::memcpy(&record.operationWord, &row, sizeof row);
        const std::vector<std::uint8_t> expected = z64test::emissionShapeRecord(record);
        ASSERT_EQ(expected.size(), shape->size);
        EXPECT_EQ(std::memcmp(at, expected.data(), expected.size()), 0);
        // Nothing written behind the record.
        for (std::size_t i = 4 + shape->size; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xCD);
        EXPECT_TRUE(checkEmissionShape(at, shape->size));
        EXPECT_EQ(shape->texture(0), nullptr);
        EXPECT_EQ(shape->texture(1), nullptr);
    }
    std::vector<std::uint8_t> bytes(160, 0xCD);
    EXPECT_FALSE(initEmissionShape(bytes.data(), 12));
    // A refused kind must leave the buffer as it was, down to the size and kind words.
    for (std::uint8_t b : bytes) ASSERT_EQ(b, 0xCD);

    // Kind 0's defaults spelled out.
    std::vector<std::uint8_t> shell(124);
    ASSERT_TRUE(initEmissionShape(shell.data(), 0));
    const float* p = reinterpret_cast<S_EMISSION_SHAPE*>(shell.data())->parameters();
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 100.0f);
    EXPECT_EQ(p[2], -kEmissionTestPi);
    EXPECT_EQ(p[3], kEmissionTestPi);
    EXPECT_EQ(p[4], 0.0f);
    EXPECT_EQ(p[5], kEmissionTestPi);
    // Derived from the six words above: 100 cubed minus 0 cubed, then the cosines of pi and of 0.
    // The smaller cosine comes first because the larger angle has it.
    EXPECT_EQ(p[6], 1e6f);
    EXPECT_EQ(p[7], -1.0f);
    EXPECT_EQ(p[8], 1.0f);
    EXPECT_NEAR(p[9], 0.0f, 1e-6f);
    EXPECT_NEAR(p[10], 0.0f, 1e-6f);
}

TEST(EmissionShapeTest, UpdateDerivedFillsTheDerivedColumn) {
    const std::vector<std::vector<float>> parameters = {{10, 40, -1.0f, 2.0f, 0.3f, 2.5f},
                                                        {1, 2, 3},
                                                        {5, 25, -2.0f, 1.0f, 40},
                                                        {30, 0.5f, 2.5f, 0.2f, 1.4f},
                                                        {5, 25, -1.5f, 1.5f},
                                                        {12, 34},
                                                        {15, -3.0f, 3.0f, 8},
                                                        {2, 20, 0.5f, 4.0f, 0.7f},
                                                        {17, -1.0f, 1.0f},
                                                        {42},
                                                        {},
                                                        {}};
    for (std::uint32_t kind = 0; kind < kEmissionShapeKindCount; ++kind) {
        SCOPED_TRACE(kind);
        EmissionShapeRecord record = emissionTestRecord(kind, parameters[kind]);
        // The writer leaves the derived words uncomputed, so the values checked below can only
        // come from updateDerived.
        record.deriveValues = false;
        EmissionShapeHolder holder(record);
        holder.ops().updateDerived(holder.shape());
        const std::vector<float> derived =
            z64test::emissionShapeDerivedValues(kind, parameters[kind]);
        const std::uint32_t users = z64test::emissionShapeUserWordCount(kind);
        ASSERT_EQ(users + derived.size(), z64test::emissionShapeWordCount(kind));
        const float* p = holder.shape()->parameters();
        // User parameters must come back unchanged. The derived words start at index users and are
        // compared exactly, so the writer's formulas have to round the same way as the
        // operation's.
        for (std::uint32_t i = 0; i < users; ++i) EXPECT_EQ(p[i], parameters[kind][i]);
        for (std::size_t i = 0; i < derived.size(); ++i) EXPECT_EQ(p[users + i], derived[i]) << i;
    }
}

TEST(EmissionShapeTest, MeasuresUnderAScalingPlacement) {
    const double pi = kEmissionTestPi;
    const double twoPi = 2.0 * pi;
    // Kind 7's default half angle, pi/6, whose sine is 0.5.
    const double half = 0.5235988;
    const z64test::ShapeMatrix m = z64test::shapeScaleTranslateMatrix(2, 3, 4, 7, 8, 9);
    // Scales of 2, 3 and 4 multiply a volume by 24. Disc and rectangle lie in x and z, so they
    // take 2 * 4 = 8, and the line along y takes 3. The expectations for sphere surface, cylinder
    // side, cone side and circle carry no scale. For example, the second kind 2 row is 24 * 300 *
    // 5 * 2 * 0.5 = 36000.
    const double det = 24.0, area = 2.0 * 4.0;
    struct Case {
        std::uint32_t kind;
        std::vector<float> parameters;
        double expected;
    };
    const Case cases[] = {
        {0, {}, det * 1e6 * 2.0 * twoPi / 3.0},
        {0,
         {20, 40, 0, 1, 0.5f, 2.0f},
         det * (64000.0 - 8000.0) * (std::cos(0.5) - std::cos(2.0)) / 3.0},
        {1, {}, det * 1e6},
        {1, {1, 2, 3}, det * 6.0},
        {2, {}, det * 1e4 * 100.0 * twoPi * 0.5},
        {2, {10, 20, 0, 2, 5}, det * 300.0 * 5.0 * 2.0 * 0.5},
        {3, {}, 2.0 * twoPi * 1e4},  // no placement scale
        {4, {}, area * 1e4 * twoPi * 0.5},
        {4, {3, 5, -1, 1}, area * 16.0 * 2.0 * 0.5},
        {5, {}, area * 1e4},
        {5, {2, 7}, area * 14.0},
        {6, {}, twoPi * 100.0 * 100.0},
        {7, {}, std::sin(half) * 1e4 * twoPi * 0.5},
        {7, {1, 3, 0, 1, 0.25f}, std::sin(0.25) * 8.0 * 0.5},
        {8, {}, twoPi * 100.0},
        {8, {5, 1, 3}, 10.0},
        {9, {}, 3.0 * 100.0},
        {10, {}, 1.0},
        {11, {}, 1.0},
        // Reversed bounds and negative sizes still give a positive measure.
        {1, {-1, 2, 3}, det * 6.0},
        {8, {5, 3, 1}, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EmissionShapeHolder holder(emissionTestRecord(c.kind, c.parameters, m));
        // The tolerance is relative, so each expected value must be positive. For the default box,
        // 24 million, it allows 48, where neighbouring floats are 2 apart.
        EXPECT_NEAR(holder.measure(), c.expected, 2e-6 * c.expected);
        EXPECT_GE(holder.measure(), 0.0f);
    }
    // The identity placement: the plain formulas.
    EmissionShapeHolder unit(emissionTestRecord(1, {2, 3, 4}));
    EXPECT_EQ(unit.measure(), 24.0f);
    // A rotation does not change a volume.
    const z64test::ShapeMatrix rotated = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0,
                                          0,    0,    1, 0, 1,     2,    3, 1};
    EmissionShapeHolder box(emissionTestRecord(1, {2, 3, 4}, rotated));
    // 0.8 and 0.6 are not exact in float, so the determinant may miss 1 by a rounding step and
    // equality cannot be asked for.
    EXPECT_NEAR(box.measure(), 24.0f, 1e-4f);
}

TEST(EmissionShapeTest, InsideTestsOfTheOtherKinds) {
    // Kind 0 with an incomplete polar range: a cone of directions about +y.
    EmissionShapeHolder cap(
        emissionTestRecord(0, {0, 100, -kEmissionTestPi, kEmissionTestPi, 0, 0.5f}));
    // The polar limit 0.5 is about 29 degrees from +y. (10, 50, 0) is at about 0.2 radians and
    // inside; (50, 10, 0) is at about 1.37 and outside. (0, 101, 0) has the right direction and
    // fails on the radius alone.
    EXPECT_TRUE(cap.contains(0, 50, 0));
    EXPECT_TRUE(cap.contains(10, 50, 0));
    EXPECT_FALSE(cap.contains(50, 10, 0));
    EXPECT_FALSE(cap.contains(0, -50, 0));
    EXPECT_FALSE(cap.contains(0, 101, 0));
    // An inner radius.
    EmissionShapeHolder shell(emissionTestRecord(0, {20, 100}));
    // The inner radius itself counts as inside: 20 is accepted, 19 is not.
    EXPECT_FALSE(shell.contains(0, 19, 0));
    EXPECT_TRUE(shell.contains(0, 20, 0));
    EmissionShapeHolder ring(emissionTestRecord(4, {20, 100, -kEmissionTestPi, kEmissionTestPi}));
    // (10, 10) in x and z is about 14.1 from the axis, short of the inner radius 20.
    EXPECT_FALSE(ring.contains(10, 0, 10));
    EXPECT_TRUE(ring.contains(30, 500, 0));  // y is ignored
    EmissionShapeHolder rect(emissionTestRecord(5, {10, 20}));
    EXPECT_TRUE(rect.contains(4.9f, 1000, -9.9f));
    // Edges are outside, as with the box: half of 10 is 5 and half of 20 is 10. The y coordinate
    // takes no part.
    EXPECT_FALSE(rect.contains(5, 0, 0));
    EXPECT_FALSE(rect.contains(0, 0, 10));
    EmissionShapeHolder line(emissionTestRecord(9, {10}));
    // Only y is tested, so a point far from the line in x and z still counts. The ends at 5 and -5
    // are outside.
    EXPECT_TRUE(line.contains(100, 4.9f, -100));
    EXPECT_FALSE(line.contains(0, -5, 0));
    // These kinds contain no point, not even the origin, which is exactly where the local point of
    // kinds 10 and 11 lies.
    for (std::uint32_t kind : {3u, 6u, 7u, 8u, 10u, 11u}) {
        SCOPED_TRACE(kind);
        EmissionShapeHolder never(emissionTestRecord(kind));
        EXPECT_FALSE(never.contains(0, 0, 0));
        EXPECT_FALSE(never.contains(1, 1, 1));
    }
}

TEST(EmissionShapeTest, WrapsOfTheOtherKinds) {
    // Cylinder: radial over x and z, axis over y.
    EmissionShapeHolder cylinder(
        emissionTestRecord(2, {2, 10, -kEmissionTestPi, kEmissionTestPi, 6}));
    // The axis and the radius wrap separately: y = 4 is past half of 6 and becomes -2, while the
    // radial distance 12 becomes 12 - 20 = -8. The w value 3 passes through.
    expectEmissionPoint(cylinder.wrap({0, 4, 12, 3}), {0, -2, -8, 3}, 1e-6f);
    expectEmissionPoint(cylinder.wrap({1, 0, 0, 1}), {-3, 0, 0, 1}, 1e-6f);    // inside rInner
    expectEmissionPoint(cylinder.wrap({0, 0, 0, 1}), {0, 0, 0, 1}, 0.0f);      // d = 0: f = 1
    expectEmissionPoint(cylinder.wrap({3, -4, 4, 1}), {-3, 2, -4, 1}, 1e-6f);  // within: mirrored
    // Sphere: inside rInner and within the shell.
    EmissionShapeHolder sphere(emissionTestRecord(0, {4, 10}));
    // The three radial cases in turn. Inside the inner radius the distance drops by twice that
    // radius, 1 - 8 = -7. Within the shell the point is mirrored through the centre. Beyond the
    // outer radius it drops by twice the outer one, 13 - 20 = -7, which turns z = -13 into 7.
    expectEmissionPoint(sphere.wrap({0, 1, 0, 1}), {0, -7, 0, 1}, 1e-5f);
    expectEmissionPoint(sphere.wrap({3, 0, 4, 1}), {-3, 0, -4, 1}, 1e-6f);
    expectEmissionPoint(sphere.wrap({0, 0, -13, 1}), {0, 0, 7, 1}, 1e-5f);
    // Disc: x and z only.
    EmissionShapeHolder disc(emissionTestRecord(4, {0, 10, -kEmissionTestPi, kEmissionTestPi}));
    expectEmissionPoint(disc.wrap({12, 77, 0, 1}), {-8, 77, 0, 1}, 1e-5f);
    // Rectangle: x and z, y kept.
    EmissionShapeHolder rect(emissionTestRecord(5, {10, 4}));
    // Each axis uses its own size: 6 - 10 = -4 in x and -3 + 4 = 1 in z.
    expectEmissionPoint(rect.wrap({6, 50, -3, 1}), {-4, 50, 1, 1}, 0.0f);
    // Line: y only.
    EmissionShapeHolder line(emissionTestRecord(9, {10}));
    expectEmissionPoint(line.wrap({60, 7, -70, 1}), {60, -3, -70, 1}, 0.0f);
    for (std::uint32_t kind : {3u, 6u, 7u, 8u, 10u, 11u}) {
        SCOPED_TRACE(kind);
        EmissionShapeHolder copy(emissionTestRecord(kind));
        // Kinds with nothing to wrap copy the point through exactly, w included.
        expectEmissionPoint(copy.wrap({123, -456, 789, 2}), {123, -456, 789, 2}, 0.0f);
    }
}

// A counted stand-in for a texture object.
class EmissionTestTexture : public CResource {
public:
    // Only counts. The objects are local variables of the test, so they must not be deleted when
    // their count reaches 0, and the counter can still be read afterwards.
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

TEST(EmissionShapeTest, KindElevenAddsAndDropsItsReferences) {
    EmissionTestTexture primary, secondary;
    // Counts start at 0, so these calls leave primary at 1 and secondary at 2. The different
    // counts make a mix-up of the two slots visible.
    primary.addRef();
    secondary.addRef();
    secondary.addRef();
    EmissionShapeHolder holder(emissionTestRecord(11));
    S_EMISSION_SHAPE* shape = holder.shape();
    ASSERT_EQ(shape->texture(0), nullptr);
    ASSERT_EQ(shape->texture(1), nullptr);
    // setTexture stores the pointer and takes no reference; the counts 2 and 3 further down come
    // from the single addReferences call.
    shape->setTexture(0, &primary);
    shape->setTexture(1, &secondary);
    EXPECT_EQ(shape->texture(0), &primary);
    EXPECT_EQ(shape->texture(1), &secondary);
    // An index past the two slots gives null.
    EXPECT_EQ(shape->texture(2), nullptr);

    holder.ops().addReferences(shape);
    EXPECT_EQ(primary.getRefCount(), 2);
    EXPECT_EQ(secondary.getRefCount(), 3);
    // Dropping also clears both pointers, so that a repeated drop cannot release the same
    // reference twice.
    holder.ops().dropReferences(shape);
    EXPECT_EQ(primary.getRefCount(), 1);
    EXPECT_EQ(secondary.getRefCount(), 2);
    EXPECT_EQ(shape->texture(0), nullptr);
    EXPECT_EQ(shape->texture(1), nullptr);
    EXPECT_EQ(primary.finalReleases + secondary.finalReleases, 0);
    // Dropping again with both pointers null does nothing.
    holder.ops().dropReferences(shape);
    // Adding must skip null slots as well, so both counts stay where they were.
    holder.ops().addReferences(shape);
    EXPECT_EQ(primary.getRefCount(), 1);
    EXPECT_EQ(secondary.getRefCount(), 2);

    // Only the second one bound; an object whose count reaches 0 is destroyed.
    EmissionTestTexture last;
    // With slot 0 null and slot 1 set, each slot has to be handled on its own; stopping at the
    // first null would leave this count at 0.
    shape->setTexture(1, &last);
    holder.ops().addReferences(shape);
    EXPECT_EQ(last.getRefCount(), 1);
    holder.ops().dropReferences(shape);
    EXPECT_EQ(last.getRefCount(), 0);
    EXPECT_EQ(last.finalReleases, 1);
    EXPECT_EQ(shape->texture(1), nullptr);

    // Other kinds have no references: their words at 80 and 88 are parameters.
    for (std::uint32_t kind = 0; kind < 11; ++kind) {
        SCOPED_TRACE(kind);
        EmissionShapeHolder other(emissionTestRecord(kind));
        // A snapshot of the bound record. setTexture must do nothing for these kinds, as it would
        // overwrite their parameters at byte 80; a kind 10 record ends at byte 80, so the write
        // would even land behind it.
        std::vector<std::uint8_t> before(other.shape()->size);
        std::memcpy(before.data(), other.shape(), before.size());
        EXPECT_EQ(other.shape()->texture(0), nullptr);
        other.shape()->setTexture(0, &primary);
        other.ops().addReferences(other.shape());
        other.ops().dropReferences(other.shape());
        EXPECT_EQ(std::memcmp(before.data(), other.shape(), before.size()), 0);
    }
    EXPECT_EQ(primary.getRefCount(), 1);
    primary.release();
    // One release for each of the two addRef calls at the top, after which each object must have
    // seen exactly one final release.
    secondary.release();
    secondary.release();
    EXPECT_EQ(primary.finalReleases, 1);
    EXPECT_EQ(secondary.finalReleases, 1);
}

TEST(EmissionShapeTest, CheckRefusesWhatTheOperationsMayNotUse) {
    auto withKind = [](std::uint32_t kind) { return emissionTestRecord(kind); };
    // size is what the record's head claims and bytes is how much is laid out. Setting them apart
    // lets a row claim 123 in a 124-byte record, or 128 where only 124 exist.
    auto withSize = [](std::uint32_t kind, std::uint32_t size, std::uint32_t bytes) {
        EmissionShapeRecord r = emissionTestRecord(kind);
        r.size = size;
        r.recordBytes = bytes;
        return r;
    };
    // The word is a full 64-bit pointer. The row with 1 << 40 has its lower half zero, so a check
    // that read only 32 bits would let it through.
    auto withTextureWord = [](std::uint32_t which, std::uint64_t value) {
        EmissionShapeRecord r = emissionTestRecord(11);
        r.textureWords[which] = value;
        return r;
    };
    EmissionShapeRecord anyOps = emissionTestRecord(11);
    anyOps.operationWord = 0x1122334455667788ull;
    // The same bytes that must be zero for kind 11 are ordinary sizes for kind 1, so the texture
    // rule may apply to kind 11 alone.
    EmissionShapeRecord paramsAtEighty = emissionTestRecord(1, {1e9f, -3, 7});
    struct Case {
        const char* name;
        EmissionShapeRecord record;
        // Overrides how many bytes the check is told about without changing the record. With 7 not
        // even the size and kind words fit, so the length has to be tested before the kind is
        // read.
        std::optional<std::uint32_t> available;  // default: the record's bytes
        bool accepted;
    };
    const Case cases[] = {
        {"kind 0 defaults", withKind(0), {}, true},
        {"kind 11 defaults", withKind(11), {}, true},
        {"kind 11 with any row word", anyOps, {}, true},
        {"kind 1 with any words at 80 and 88", paramsAtEighty, {}, true},
        {"a longer record than the kind needs", withSize(9, 100, 100), {}, true},
        {"kind 12", withSize(12, 200, 200), {}, false},
        {"kind 0xFFFFFFFF", withSize(0xFFFFFFFFu, 200, 200), {}, false},
        {"kind 0 one byte short", withSize(0, 123, 124), {}, false},
        {"kind 11 of a point's size", withSize(11, 80, 152), {}, false},
        {"size above the available bytes", withSize(0, 128, 124), {}, false},
        {"available short of the kind's size", withKind(2), 111u, false},
        {"available shorter than the head", withKind(10), 7u, false},
        {"nothing available", withKind(10), 0u, false},
        {"kind 11 with a primary texture word", withTextureWord(0, 0x1000), {}, false},
        {"kind 11 with a secondary texture word", withTextureWord(1, 1ull << 40), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::ParticleBlockWriter block;
        block.reserve(4);
        const std::size_t at = z64test::placeEmissionShape(block, c.record);
        // The four leading bytes are not part of the record and are subtracted.
        const std::uint32_t bytes = static_cast<std::uint32_t>(block.size() - at);
        EXPECT_EQ(checkEmissionShape(block.bytes().data() + at, c.available.value_or(bytes)),
                  c.accepted);
    }
    // Null is refused whatever length is claimed.
    EXPECT_FALSE(checkEmissionShape(nullptr, 1000));
}

TEST(EmissionShapeTest, RowsAreBoundFromTheKindAlone) {
    EmissionShapeRecord record = emissionTestRecord(5);
    // Binding must overwrite this word without following it, since it is no valid address.
    record.operationWord = 0xFFFFFFFFFFFFFFFFull;  // whatever the file holds
    EmissionShapeHolder holder(record);
    EXPECT_EQ(holder.shape()->operations(), &emissionShapeOps(5));
    // A changed kind rebinds to its own row.
    holder.shape()->kind = EMISSION_LINE;
    holder.shape()->bindOperations();
    EXPECT_EQ(holder.shape()->operations(), &emissionShapeOps(EMISSION_LINE));
}

}  // namespace
}  // namespace mgfx
