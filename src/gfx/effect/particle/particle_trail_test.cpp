// Trail groups: the history ring (fading, laying, trimming, used length, smoothing) of kinds 4,
// 5 and 6, their rows (culling, constants, restart binding, parameter blocks, frame bytes), the
// record check and the sample trail block.
#include "gfx/effect/particle/particle_trail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_messages.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_strip_draw.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "system/mgfx/system_test_support.h"
#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_operator_records.h"
#include "testing/particle_trail_records.h"
#include "testing/recording_effect_engine.h"

namespace mgfx {
namespace {

using TrailVec = std::array<float, 4>;

// Copies the bytes out with memcpy, because a particle record is a plain byte array: the offset
// may be unaligned for a float, and a pointer cast would break the aliasing rules. The word and
// vector helpers below work the same way.
float trailTestFloat(const std::uint8_t* p, std::uint32_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
void trailTestPut(std::uint8_t* p, std::uint32_t at, float v) { std::memcpy(p + at, &v, sizeof v); }
std::uint32_t trailTestWord(const std::uint8_t* p, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
TrailVec trailTestVec(const std::uint8_t* p, std::uint32_t at) {
    TrailVec v;
    std::memcpy(v.data(), p + at, sizeof v);
    return v;
}
void trailTestPutVec(std::uint8_t* p, std::uint32_t at, const TrailVec& v) {
    std::memcpy(p + at, v.data(), sizeof v);
}
// Compares component by component with an absolute tolerance. The fourth component is usually the
// trail width or 1, so it is held to the same limit as the coordinates.
void trailTestExpectNear(const TrailVec& got, const TrailVec& want, float tolerance) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

// Gives the settings most tests share. Tests that need flags, a fade rate or a frame animation set
// them on the returned plan before building a block from it.
z64test::TrailGroupPlan trailTestPlan(std::uint32_t kind, std::uint16_t length, float interval) {
    z64test::TrailGroupPlan t;
    t.kind = kind;
    t.length = length;
    t.interval = interval;
    // 0.25 has an exact binary form, so tests can compare the width slot of a point with
    // EXPECT_EQ. spawn() writes the same value into each particle.
    t.width = 0.25f;
    return t;
}

// A trail group in a block of its own (reinitialised, so its template holds its callback),
// with a pool block of its own; particles are started as their spawn commands would start them.
class TrailTestGroup {
public:
    // Builds the block first and reinitialises the group afterwards, since binding stores
    // addresses into m_bytes, which must have reached its final place by then. The edit callback
    // runs after the defaults are set and can therefore override them, for example to add a draw
    // flag.
    explicit TrailTestGroup(const z64test::TrailGroupPlan& trail, float fadeLevel = 1.0f,
                            const std::function<void(z64test::ParticleGroupPlan&)>& edit = {}) {
        z64test::ParticleSystemPlan system;
        system.fadeLevel = fadeLevel;
        m_bytes = z64test::particleSystemBlock(system, [&](z64test::ParticleBlockWriter& w) {
            z64test::ParticleGroupPlan plan = z64test::trailGroupPlan(trail);
            // Both pool counts are zero, so the block brings no particle storage along; spawn()
            // creates the storage on first use through m_allocator.
            plan.poolA = 0;
            plan.poolB = 0;
            if (edit) edit(plan);
            // The record offset is known once the writer has placed the group. It is kept as an
            // offset and not as a pointer, because the bytes are still being assembled here.
            m_record = z64test::placeParticleGroup(w, plan).record;
            return std::vector<std::size_t>{m_record};
        });
        reinitialiseGroup(group());
    }
    // Frees the block chain through the group, then clears the group's link so that nothing points
    // at freed memory. The live count is checked last: a block left allocated by the test fails it
    // at this point.
    ~TrailTestGroup() {
        freeBlockChain(group()->firstBlock());
        group()->setFirstBlock(nullptr);
        EXPECT_EQ(m_allocator.live(), 0);
    }
    // Copying is ruled out because the template holds the address of the group inside m_bytes: a
    // copied vector would still point at the source's group. Both objects would also free the same
    // block chain.
    TrailTestGroup(const TrailTestGroup&) = delete;
    TrailTestGroup& operator=(const TrailTestGroup&) = delete;

    // Resolves the group from the stored offset on each call, so the result points into m_bytes
    // and is valid as long as this object lives.
    CParticleGroup* group() { return CParticleGroup::at(m_bytes.data() + m_record); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    bool ribbon() { return group()->kind() == 6; }

    // A live particle at 'position' (kind 6: the identity with that position row and the axis
    // 'axis'), alpha 1, a long life and an empty ring.
    std::uint8_t* spawn(const TrailVec& position, const TrailVec& axis = {0, 1, 0, 0}) {
        CParticleGroup* g = group();
        std::uint8_t* templ = g->renderDescription();
        // The first spawn creates the block and makes it both the first and the current one; later
        // spawns take further records from that same block.
        if (g->firstBlock() == nullptr) {
            S_PARTICLE_BLOCK* block = createStandaloneBlock(&m_allocator, templ, 8);
            EXPECT_NE(block, nullptr);
            g->setFirstBlock(block);
            g->setCurrentBlock(block);
        }
        std::uint8_t* p = takeRecord(g->firstBlock(), nullptr);
        EXPECT_NE(p, nullptr);
        // Bytes 32 to 63 of the template include the callback pointer at 48 and the group pointer
        // at 56. Without this copy the particle would hold neither, and its draw record could not
        // be built into vertices.
        std::memcpy(p + 32, templ + 32, 32);
        // The colour word sits at a place that depends on the kind, so it is copied on its own
        // after the shared range.
        const std::uint32_t colourAt = ribbon() ? RIBBON_COLOUR : TRAIL_COLOUR;
        std::memcpy(p + colourAt, templ + colourAt, 4);
        // Alpha, width and lifetime are reached through the group's field offsets, not fixed ones,
        // so one piece of code serves both record layouts. The lifetime of 100 is far longer than
        // the steps that tests pass to the update.
        trailTestPut(p, static_cast<std::uint32_t>(g->fieldOffset(kTrailAlphaField)), 1.0f);
        trailTestPut(p, static_cast<std::uint32_t>(g->fieldOffset(kTrailWidthField)), 0.25f);
        trailTestPut(p, static_cast<std::uint32_t>(g->fieldOffset(PARTICLE_FIELD_LIFETIME)),
                     100.0f);
        if (ribbon()) {
            // Row 1 carries the axis, from which the second edge is derived, and row 3 the
            // position. The other two rows stay those of the identity.
            const TrailVec rows[4] = {{1, 0, 0, 0}, axis, {0, 0, 1, 0}, position};
            for (std::uint32_t r = 0; r < 4; ++r)
                trailTestPutVec(p, RIBBON_MATRIX + 16 * r, rows[r]);
            // Head and tail both at 0 would also describe a ring with one point. The age of -1
            // written to point 0 is what marks the ring as empty, so that the first update starts
            // it.
            p[RIBBON_HEAD] = 0;
            p[RIBBON_TAIL] = 0;
            trailTestPut(p, RIBBON_RING + RIBBON_POINT_AGE, -1.0f);
        } else {
            trailTestPutVec(p, TRAIL_POSITION, position);
            p[TRAIL_HEAD] = 0;
            p[TRAIL_TAIL] = 0;
            trailTestPut(p, TRAIL_RING + TRAIL_POINT_AGE, -1.0f);
        }
        return p;
    }
    // Returns the address of point i inside the particle record itself. The two layouts differ
    // both in where the ring begins and in the bytes per point; i is not checked against the ring
    // length.
    std::uint8_t* point(std::uint8_t* p, std::uint32_t i) {
        return p + (ribbon() ? RIBBON_RING + RIBBON_POINT_BYTES * i
                             : TRAIL_RING + TRAIL_POINT_BYTES * i);
    }
    // Point i of a kinds 4 and 5 ring: position (its fourth component the width), age, alpha 1,
    // white, key flag.
    void setPoint(std::uint8_t* p, std::uint32_t i, const TrailVec& position, float age,
                  std::uint8_t key) {
        // The offsets used below are those of the single-edge layout. Tests of kind 6 write the
        // edges and ages of its points directly instead.
        std::uint8_t* q = point(p, i);
        trailTestPutVec(q, TRAIL_POINT_POSITION, position);
        trailTestPut(q, TRAIL_POINT_AGE, age);
        trailTestPut(q, TRAIL_POINT_ALPHA, 1.0f);
        const std::uint32_t white = 0xFFFFFFFFu;
        std::memcpy(q + TRAIL_POINT_COLOUR, &white, 4);
        q[TRAIL_POINT_KEY] = key;
    }
    // Head is the newest point and tail the oldest; going from head to tail the index rises and
    // wraps at the ring length. With 8 points, head 5 and tail 2 mean the order 5, 6, 7, 0, 1, 2.
    void setRing(std::uint8_t* p, std::uint32_t head, std::uint32_t tail) {
        // Each index is stored in one byte, so it can address points 0 to 255. That fits the
        // largest ring the record check accepts, 256 points.
        p[ribbon() ? RIBBON_HEAD : TRAIL_HEAD] = static_cast<std::uint8_t>(head);
        p[ribbon() ? RIBBON_TAIL : TRAIL_TAIL] = static_cast<std::uint8_t>(tail);
    }
    std::uint32_t head(const std::uint8_t* p) { return p[ribbon() ? RIBBON_HEAD : TRAIL_HEAD]; }
    std::uint32_t tail(const std::uint8_t* p) { return p[ribbon() ? RIBBON_TAIL : TRAIL_TAIL]; }

private:
    // Declared first and so destroyed last: the allocator outlives the block bytes and is still
    // there when the destructor body frees the chain and reads the live count.
    z64test::FailingAllocator m_allocator;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_record = 0;
};

// ---- Laying -------------------------------------------------------------------------------------

// The laying cubic as the history defines it, in double precision: positions of the m points
// laid after a head point H of age T with tangents a1, a2 toward the position P.
std::vector<TrailVec> trailTestCubic(const TrailVec& P, const TrailVec& H, const TrailVec& a1,
                                     const TrailVec& a2, double T, double dt, double delta,
                                     double w, int m) {
    // D is the way from H to P and q the difference between the old tangent a1 and the mean
    // velocity D / T. E is what remains between P and the place reached from H after T - dt
    // seconds with velocity a1 and acceleration a2.
    double D[4], q[4], E[3];
    const double tau = 1.0 / T, h = (T - dt) * 0.5;
    for (int c = 0; c < 4; ++c) {
        D[c] = double{P[c]} - H[c];
        q[c] = a1[c] - D[c] * tau;
    }
    double e2 = 0, q2 = 0;
    // Only the three coordinates enter the two sums, so a change of width alone does not alter the
    // blend, although the width itself is run through the same cubic.
    for (int c = 0; c < 3; ++c) {
        E[c] = D[c] + (dt - T) * (a1[c] + h * a2[c]);
        e2 += E[c] * E[c];
        q2 += q[c] * q[c];
    }
    // The ratio moves from 0, where the old motion predicted P well, towards 1, where it did not.
    // In the test below e2 / T² is about 2.10 and q2 about 1.74, which gives roughly 0.55, so both
    // parts of the blend count. The small constant keeps the divisor above zero when nothing
    // moves.
    const double ratio = e2 * tau * tau / (q2 * w + e2 * tau * tau + 1.1920929e-05);
    std::vector<TrailVec> out;
    for (int i = 1; i <= m; ++i) {
        const double s = i * delta;
        TrailVec v{};
        for (int c = 0; c < 4; ++c) {
            // At s = 0 the curve is at H with slope a1. At s = T the two c3 terms cancel and H +
            // a1 T - q T remains, which is P, whatever the ratio. A ratio of 1 makes c3 zero and
            // leaves a parabola.
            const double c3 = q[c] * (1.0 - ratio) * tau * tau;
            const double c2 = -tau * q[c] - T * c3;
            v[c] = static_cast<float>(H[c] + a1[c] * s + c2 * s * s + c3 * s * s * s);
        }
        out.push_back(v);
    }
    return out;
}

TEST(TrailHistory, AHeadPointOfFourAndAHalfIntervalsLaysFourPoints) {
    // n = 16, delta = 0.1, dt = 0.05: the head point is aged to 0.45 before the laying.
    const float dt = 0.05f;
    // The case follows from the ring alone: with head equal to tail there is one point and the way
    // is a straight line. The tangents are set in both runs, so the linear run also shows that
    // they do not bend the line.
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "one point: the linear case" : "two points: the cubic");
        TrailTestGroup t(trailTestPlan(4, 16, 0.1f));
        const TrailVec P{1.0f, 0.0f, 0.0f, 1.0f};
        std::uint8_t* p = t.spawn(P);
        const TrailVec H{0.0f, 0.0f, 0.0f, 0.5f};
        const TrailVec a1{1.0f, 0.5f, 0.0f, 0.0f};
        const TrailVec a2{0.0f, 0.0f, -2.0f, 0.0f};
        trailTestPutVec(p, TRAIL_TANGENT, a1);
        trailTestPutVec(p, TRAIL_TANGENT2, a2);
        // Starting at index 2 makes the four new points fall on 1, 0, 15 and 14, so the laying has
        // to wrap at the ring's start. In the linear case the first step from 0 already wraps, to
        // 15.
        std::uint32_t head = 2;
        if (linear) {
            head = 0;
            t.setPoint(p, 0, H, 0.40f, 1);
            t.setRing(p, 0, 0);
        } else {
            t.setPoint(p, 2, H, 0.40f, 1);
            t.setPoint(p, 3, {-1, 0, 0, 0.5f}, 0.50f, 1);
            t.setRing(p, 2, 3);
        }
        const std::uint32_t oldTail = t.tail(p);
        updateTrail(t.group(), p, dt);

        // Laying steps the head backwards: 2 becomes 14 and 0 becomes 12. The tail stays where it
        // was, since a ring of 16 has room for four more points.
        EXPECT_EQ(t.head(p), (head + 16 - 4) % 16);
        EXPECT_EQ(t.tail(p), oldTail);
        // The old head was aged once (also the lone point 0 of the linear case).
        EXPECT_FLOAT_EQ(trailTestFloat(t.point(p, head), TRAIL_POINT_AGE), 0.45f);
        // The particle's position with its width (0.25) in the width slot.
        const std::vector<TrailVec> cubic =
            trailTestCubic({1, 0, 0, 0.25f}, H, a1, a2, 0.45, dt, 0.1, 1.0, 4);
        for (std::uint32_t i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            const std::uint8_t* q = t.point(p, (head + 16 - i) % 16);
            // The ages are 0.35, 0.25, 0.15 and 0.05: each new point is one interval younger than
            // the one before it, and the remaining half interval is the age of the new head.
            EXPECT_NEAR(trailTestFloat(q, TRAIL_POINT_AGE), 0.45f - 0.1f * static_cast<float>(i),
                        1e-6f);
            const std::uint8_t key = q[TRAIL_POINT_KEY];
            // Of the four points, the cubic case marks just the last and newest as a key; the
            // linear case marks none. The points in between stay open to smoothing.
            EXPECT_EQ(key, !linear && i == 4 ? 1 : 0);
            const TrailVec got = trailTestVec(q, TRAIL_POINT_POSITION);
            if (linear) {
                // On the way from H to P (the width toward the particle's).
                const float e = 0.45f - 0.1f * static_cast<float>(i);
                const TrailVec now{1, 0, 0, 0.25f};
                TrailVec want;
                // The share of H is e / 0.45, the point's age over the age of the old head. For
                // the first point e is 0.35, so x is 1 - 0.35 / 0.45, about 0.22.
                for (int c = 0; c < 4; ++c) want[c] = now[c] + (H[c] - now[c]) * e / 0.45f;
                trailTestExpectNear(got, want, 1e-5f);
            } else {
                trailTestExpectNear(got, cubic[i - 1], 1e-4f);
            }
        }
        EXPECT_EQ(t.point(p, oldTail)[TRAIL_POINT_KEY], 1);
        // The width slot of the position is back at 1.
        EXPECT_EQ(trailTestFloat(p, TRAIL_POSITION + 12), 1.0f);
    }
}

// Guards the case where more points are due than the ring can hold, such as after a long pause:
// the indices must come out as if every step had been taken, modulo the ring length.
TEST(TrailHistory, ALongGapLaysNoMoreThanTheRing) {
    // T = 1000.35 with delta 0.1: m = 10003 points are due; the ring of 8 keeps the newest 8,
    // its head where 10003 steps back from 5 would have left it (2).
    TrailTestGroup t(trailTestPlan(4, 8, 0.1f));
    std::uint8_t* p = t.spawn({0, 0, 0, 1});
    t.setPoint(p, 5, {0, 0, 0, 0.25f}, 1000.3f, 1);
    t.setPoint(p, 6, {0, 0, 0, 0.25f}, 1000.1f, 1);
    t.setRing(p, 5, 6);
    updateTrail(t.group(), p, 0.05f);
    // Repeats the arithmetic in single precision. Near 1000 neighbouring floats lie about 0.00006
    // apart, so the expected ages have to come from the same float expressions for the exact
    // comparisons below to hold.
    const float T = 1000.3f + 0.05f;
    const auto m = static_cast<std::uint32_t>(T / 0.1f);
    // Stops the test if the division rounds to another count, as the expected indices rest on it:
    // 10003 modulo 8 is 3, and 5 - 3 is 2. The tail then follows at 2 + 7, which wraps to 1.
    ASSERT_EQ(m, 10003u);
    EXPECT_EQ(t.head(p), 2u);
    EXPECT_EQ(t.tail(p), 1u);
    for (std::uint32_t k = 0; k < 7; ++k) {  // newest first; the tail is trimmed below
        SCOPED_TRACE(k);
        const std::uint8_t* q = t.point(p, (t.head(p) + k) % 8);
        // The newest point, k = 0, has age 1000.35 - 1000.3, about 0.05, and each older one is 0.1
        // more.
        EXPECT_EQ(trailTestFloat(q, TRAIL_POINT_AGE), T - static_cast<float>(m - k) * 0.1f);
        EXPECT_EQ(q[TRAIL_POINT_KEY], k == 0 ? 1 : 0);
    }
    // Untrimmed, the eighth point would be about 0.75 old. It is cut back to seven intervals, the
    // longest time that eight points can span.
    EXPECT_EQ(trailTestFloat(t.point(p, t.tail(p)), TRAIL_POINT_AGE), 7.0f * 0.1f);
}

// The trail length is (n - 1) intervals, here 0.7. A tail older than that is moved along the line
// to its newer neighbour until its age is exactly the limit, so the end of the trail glides
// instead of jumping by whole points.
TEST(TrailHistory, TheOldestPointIsTrimmedToTheTrailLength) {
    // n = 8, delta = 0.1: a full ring, head 3 and tail 2; after dt = 0.01 the tail is aged g and
    // the next newer point t_N.
    struct Case {
        const char* name;
        float g, tN;
        float f;  // the tail's share of the trimmed position; 0: the newer point's
    };
    // In the first case the share is (0.7 - 0.65) / (0.75 - 0.65) = 0.5. In the second the
    // neighbour is 0.72 old and already beyond 0.7, so the share would turn negative; it is held
    // at 0 and the tail takes the neighbour's position.
    const Case cases[] = {
        {"interpolated", 0.75f, 0.65f, 0.5f},
        {"the next newer point is past the length too", 0.8f, 0.72f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrailTestGroup t(trailTestPlan(5, 8, 0.1f));
        std::uint8_t* p = t.spawn({0, 0, 0, 1});
        // Counts from the newest point, so k = 7 is the tail at index 2 and k = 6 its neighbour at
        // index 1. The time step is taken off each age here, because the update adds it again
        // before it trims.
        for (std::uint32_t k = 0; k < 8; ++k) {
            const float age = k == 7 ? c.g : k == 6 ? c.tN : 0.05f + 0.1f * static_cast<float>(k);
            t.setPoint(p, (3 + k) % 8, {float(k), 2.0f * float(k), 0, 0.25f}, age - 0.01f, 1);
        }
        t.setRing(p, 3, 2);
        updateTrail(t.group(), p, 0.01f);
        const std::uint8_t* tail = t.point(p, 2);
        EXPECT_EQ(trailTestFloat(tail, TRAIL_POINT_AGE), 7.0f * 0.1f);
        TrailVec want;
        for (int i = 0; i < 4; ++i) {
            // The positions are (k, 2k), so the half-way case expects (6.5, 13) and the other one
            // the neighbour's (6, 12).
            const TrailVec old{7, 14, 0, 0.25f};
            const TrailVec newer{6, 12, 0, 0.25f};
            want[i] = old[i] * c.f + newer[i] * (1.0f - c.f);
        }
        trailTestExpectNear(trailTestVec(tail, TRAIL_POINT_POSITION), want, 1e-4f);
        EXPECT_EQ(t.head(p), 3u);  // nothing laid: the head point is younger than delta
    }
}

TEST(TrailHistory, AStillTrailKeepsLayingAtOnePlace) {
    // Standing still, the cubic's terms are all zero: the ratio guard keeps 0 / 0 away.
    TrailTestGroup t(trailTestPlan(4, 8, 0.05f));
    const TrailVec P{0.5f, -1.0f, 2.0f, 1.0f};
    std::uint8_t* p = t.spawn(P);
    // Sixty steps make one second, or about twenty intervals of 0.05. The ring of eight is
    // therefore filled and its oldest points are overwritten several times.
    for (int step = 0; step < 60; ++step) updateTrail(t.group(), p, 1.0f / 60.0f);
    S_TRAIL_RING ring;
    // Reads head and used count through trailRing. The walk below starts at the head and wraps, so
    // it visits all eight points.
    ASSERT_TRUE(trailRing(t.group(), p, &ring));
    EXPECT_EQ(ring.used, 8u);
    for (std::uint32_t k = 0, i = ring.head; k < ring.used; ++k, i = (i + 1) % 8) {
        SCOPED_TRACE(i);
        trailTestExpectNear(trailTestVec(t.point(p, i), TRAIL_POINT_POSITION),
                            {P[0], P[1], P[2], 0.25f}, 1e-6f);
    }
    // Exactly zero is expected, not merely near it: differences of equal positions are zero, and
    // any rounding residue would feed into the points laid later.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(trailTestFloat(p, TRAIL_TANGENT + 4 * c), 0.0f);
}

// Separates two effects on the alpha: the rate lowers the stored float from frame to frame, while
// the effect's level scales just the byte in the colour word, and does so only with the flag set.
TEST(TrailHistory, FadeRateAndTheEffectsFadeFactor) {
    struct Case {
        const char* name;
        float rate;
        bool factorFlag;
        float level;
        float alpha;  // the particle's
        float pointAlpha;
        std::uint32_t alphaByte;
    };
    const float dt = 0.05f;
    const Case cases[] = {
        {"rate 0 keeps the alpha", 0.0f, false, 1.0f, 0.8f, 0.8f, 204},
        {"the factor flag with level 0.5 halves the bytes", 0.0f, true, 0.5f, 0.8f, 0.8f, 102},
        {"the level without the flag is not applied", 0.0f, false, 0.5f, 0.8f, 0.8f, 204},
        {"rate 2: alpha / (dt r + 1) per frame", 2.0f, false, 1.0f, 1.0f, 1.0f / 1.1f / 1.1f,
         static_cast<std::uint32_t>(1.0f / 1.1f / 1.1f * 255.0f + 0.5f)},
        {"an alpha past 1 stays a byte", 0.0f, false, 1.0f, 3.0f, 3.0f, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With an interval of 1 second and two steps of 0.05 no point is laid, so point 0 stays
        // the head and can be examined on its own.
        z64test::TrailGroupPlan plan = trailTestPlan(5, 8, 1.0f);
        plan.fadeRate = c.rate;
        plan.flags = c.factorFlag ? z64test::kTrailFadeFactor : 0;
        TrailTestGroup t(plan, c.level);
        std::uint8_t* p = t.spawn({0, 0, 0, 1});
        trailTestPut(p, static_cast<std::uint32_t>(t.group()->fieldOffset(kTrailAlphaField)),
                     c.alpha);
        updateTrail(t.group(), p, dt);  // the empty ring starts
        // Both updates divide by 1.1 at rate 2, hence the two divisions in the expected alpha: 1 /
        // 1.21 is about 0.826, which rounds to the byte 211.
        updateTrail(t.group(), p, dt);  // and fades once
        const std::uint8_t* q = t.point(p, 0);
        EXPECT_NEAR(trailTestFloat(q, TRAIL_POINT_ALPHA), c.pointAlpha, 1e-6f);
        // The alpha goes into the top byte and leaves the white below untouched. Alpha 0.8 gives
        // 204, halved by the level to 102, and alpha 3 is clamped to 255 although the float keeps
        // its 3.
        EXPECT_EQ(trailTestWord(q, TRAIL_POINT_COLOUR), (c.alphaByte << 24) | 0x00FFFFFFu);
        EXPECT_FLOAT_EQ(trailTestFloat(q, TRAIL_POINT_AGE), 2.0f * dt);
    }
}

TEST(TrailHistory, UsedLengthCoversTheRingToItsOldestPoint) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t head, tail;
        std::uint32_t used;
    };
    // The length is counted in bytes from the start of the record to the end of the highest ring
    // slot in use. With head 2 and tail 5 that is six points, since slots 0 and 1 are spanned as
    // well; once the tail has wrapped below the head it is all eight.
    const Case cases[] = {
        {4, 0, 0, 112 + 32}, {5, 2, 5, 112 + 32 * 6}, {4, 5, 2, 112 + 32 * 8},
        {6, 0, 0, 208 + 48}, {6, 1, 3, 208 + 48 * 4}, {6, 6, 0, 208 + 48 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " head " << c.head);
        TrailTestGroup t(trailTestPlan(c.kind, 8, 1.0f));
        std::uint8_t* p = t.spawn({0, 0, 0, 1});
        // Each slot gets a valid age, so none looks like an empty ring. At 0.11 after the update
        // the head is younger than the interval of 1, and head and tail stay as the case set them.
        for (std::uint32_t i = 0; i < 8; ++i)
            trailTestPut(t.point(p, i), t.ribbon() ? RIBBON_POINT_AGE : TRAIL_POINT_AGE, 0.1f);
        t.setRing(p, c.head, c.tail);
        if (c.kind == 6) {
            updateRibbonTrail(t.group(), p, 0.01f);
        } else {
            updateTrail(t.group(), p, 0.01f);
        }
        EXPECT_EQ(trailTestWord(p, TRAIL_USED_LENGTH), c.used);
    }
}

TEST(TrailHistory, IndicesPastTheRingStartItAgain) {
    TrailTestGroup t(trailTestPlan(4, 8, 1.0f));
    std::uint8_t* p = t.spawn({1, 2, 3, 1});
    // Head 200 is beyond a ring of 8 and would address memory past the record, while tail 3 is
    // within it. One index out of range is enough for the whole ring to start again.
    t.setRing(p, 200, 3);
    updateTrail(t.group(), p, 0.25f);
    EXPECT_EQ(t.head(p), 0u);
    EXPECT_EQ(t.tail(p), 0u);
    // The restarted ring has one point, at the particle's position with the width in the fourth
    // slot. Its age is already the 0.25 of this step.
    EXPECT_EQ(trailTestFloat(t.point(p, 0), TRAIL_POINT_AGE), 0.25f);
    EXPECT_EQ(trailTestVec(t.point(p, 0), TRAIL_POINT_POSITION), (TrailVec{1, 2, 3, 0.25f}));
}

// ---- Two edges ----------------------------------------------------------------------------------

TEST(TrailRibbon, BothEdgesStartLayAndAreTrimmedTogether) {
    // Follows one kind 6 particle through start, laying and trimming. Both edges share the ring's
    // indices, ages and key flags, so each step has to treat them alike.
    TrailTestGroup t(trailTestPlan(6, 8, 0.1f));
    const TrailVec axis{0, 2, 0, 0};  // edge B = A + axis x width 0.25
    std::uint8_t* p = t.spawn({1, 2, 3, 1}, axis);
    updateRibbonTrail(t.group(), p, 0.05f);
    const std::uint8_t* first = t.point(p, 0);
    EXPECT_EQ(trailTestVec(first, RIBBON_POINT_EDGE_A), (TrailVec{1, 2, 3, 1}));
    EXPECT_EQ(trailTestVec(first, RIBBON_POINT_EDGE_B), (TrailVec{1, 2.5f, 3, 1}));
    EXPECT_EQ(first[RIBBON_POINT_KEY], 1);

    // Moved by (1, 0, 0): after 0.1 s one point is laid at age 0.05 on each edge's line.
    trailTestPutVec(p, RIBBON_POSITION, {2, 2, 3, 1});
    updateRibbonTrail(t.group(), p, 0.1f);
    // The start left point 0 with age 0.05, and this step raises it to 0.15. That is one whole
    // interval, so one point is laid and the head wraps from 0 to 7.
    EXPECT_EQ(t.head(p), 7u);
    EXPECT_EQ(t.tail(p), 0u);
    const std::uint8_t* laid = t.point(p, 7);
    // One point was in the ring, so the way is straight: the point lies 0.05 seconds behind the
    // particle at speed 1 / 0.15, which puts x at about 1.67.
    const float x = 2.0f - 1.0f / 0.15f * 0.05f;
    trailTestExpectNear(trailTestVec(laid, RIBBON_POINT_EDGE_A), {x, 2, 3, 1}, 1e-5f);
    trailTestExpectNear(trailTestVec(laid, RIBBON_POINT_EDGE_B), {x, 2.5f, 3, 1}, 1e-5f);
    // Both tangents become the distance moved over the age of the old head, 1 / 0.15. They are
    // equal because the particle moved without turning, which keeps the edges parallel.
    trailTestExpectNear(trailTestVec(p, RIBBON_TANGENT_A), {1 / 0.15f, 0, 0, 0}, 1e-4f);
    trailTestExpectNear(trailTestVec(p, RIBBON_TANGENT_B), {1 / 0.15f, 0, 0, 0}, 1e-4f);
    // The head at 7 is now above the tail at 0, so the ring has wrapped and counts with all its
    // eight points.
    EXPECT_EQ(trailTestWord(p, RIBBON_USED_LENGTH), 208u + 48u * 8u);

    // A tail aged past 0.7 is moved with the same share on both edges.
    for (std::uint32_t i = 1; i < 7; ++i) trailTestPut(t.point(p, i), RIBBON_POINT_AGE, 0.05f);
    // Head 1 and tail 0 use the whole ring, and the next newer point before the tail is index 7.
    // The head's age of 0.05 is below the interval, so nothing is laid and the trimming shows on
    // its own.
    t.setRing(p, 1, 0);
    trailTestPut(t.point(p, 0), RIBBON_POINT_AGE, 0.9f);
    trailTestPutVec(t.point(p, 7), RIBBON_POINT_EDGE_A, {0, 0, 0, 1});
    trailTestPutVec(t.point(p, 7), RIBBON_POINT_EDGE_B, {0, 4, 0, 1});
    trailTestPut(t.point(p, 7), RIBBON_POINT_AGE, 0.5f);
    // A step of zero leaves the ages as they were written, so the expected share can be computed
    // from 0.9 and 0.5 directly.
    updateRibbonTrail(t.group(), p, 0.0f);
    // f = (0.7 - 0.5) / (0.9 - 0.5) = 0.5 between the tail's edges and point 7's.
    trailTestExpectNear(trailTestVec(t.point(p, 0), RIBBON_POINT_EDGE_A), {0.5f, 1, 1.5f, 1},
                        1e-5f);
    trailTestExpectNear(trailTestVec(t.point(p, 0), RIBBON_POINT_EDGE_B), {0.5f, 3.25f, 1.5f, 1},
                        1e-5f);
}

// ---- Smoothing ----------------------------------------------------------------------------------

// The natural cubic spline through unit-spaced keys, solved on its second derivatives, one
// component at a time.
double trailTestSpline(const std::vector<double>& y, double x) {
    // Needs at least two keys, since k - 2 is computed unsigned. The second derivatives in m stay
    // zero at both ends, which is what makes the spline a natural one; with two keys it is the
    // straight line between them.
    const std::size_t k = y.size();
    std::vector<double> m(k, 0.0), c(k, 0.0), d(k, 0.0);
    // Forward pass over the tridiagonal system with 4 on the diagonal and 1 beside it. The first
    // inner row has no lower neighbour to eliminate, because the second derivative at key 0 is
    // zero.
    for (std::size_t i = 1; i + 1 < k; ++i) {
        const double rhs = 6.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]);
        const double denom = 4.0 - (i > 1 ? c[i - 1] : 0.0);
        c[i] = 1.0 / denom;
        d[i] = (rhs - (i > 1 ? d[i - 1] : 0.0)) / denom;
    }
    // Back substitution runs down to row 1 and stops there, so the unsigned index does not wrap
    // below zero.
    for (std::size_t i = k - 2; i >= 1; --i) m[i] = d[i] - c[i] * m[i + 1];
    // Picks the segment from the whole part of x and clamps it to the last one. At the final key,
    // x = k - 1, the segment is k - 2 with u = 1, and the result is that key's own value.
    std::size_t s = x <= 0 ? 0 : static_cast<std::size_t>(x);
    if (s > k - 2) s = k - 2;
    const double u = x - static_cast<double>(s);
    return y[s] * (1 - u) + y[s + 1] * u + ((1 - u) * (1 - u) * (1 - u) - (1 - u)) * m[s] / 6.0 +
           (u * u * u - u) * m[s + 1] / 6.0;
}

TEST(TrailSmoothing, PointsBetweenKeysFollowTheSplineThroughTheKeys) {
    // Ring 2..8 (n = 16): keys at 2 (the head, replaced by the particle), 4, 7 and 8.
    struct Point {
        std::uint32_t index;
        float age;
        std::uint8_t key;
        TrailVec position;
    };
    // The value 9 marks positions that smoothing has to overwrite; it appears in none of the keys
    // that count. Should a point be skipped, it would miss its expected place by a wide margin.
    const Point points[] = {
        {2, 0.02f, 1, {9, 9, 9, 9}},     {3, 0.06f, 0, {9, 9, 9, 9}},
        {4, 0.10f, 1, {1, 1, 0, 0.5f}},  {5, 0.13f, 0, {9, 9, 9, 9}},
        {6, 0.17f, 0, {9, 9, 9, 9}},     {7, 0.20f, 1, {2, 0, 1, 0.5f}},
        {8, 0.30f, 1, {4, -1, 1, 0.5f}},
    };
    TrailTestGroup t(trailTestPlan(4, 16, 0.1f));
    const TrailVec P{0, 0, 0, 1};
    std::uint8_t* p = t.spawn(P);
    for (const Point& q : points) t.setPoint(p, q.index, q.position, q.age, q.key);
    t.setRing(p, 2, 8);
    smoothTrail(t.group(), p);

    // The first key is the particle's current position with its width, not what the head point
    // held before.
    const TrailVec keys[] = {
        {0, 0, 0, 0.25f}, points[2].position, points[5].position, points[6].position};
    const float keyAges[] = {0.02f, 0.10f, 0.20f, 0.30f};
    for (const Point& q : points) {
        SCOPED_TRACE(q.index);
        const TrailVec got = trailTestVec(t.point(p, q.index), TRAIL_POINT_POSITION);
        // Keys other than the head must come through bit for bit. The head is a key as well, but
        // it is moved, and so it goes on to the spline comparison.
        if (q.key != 0 && q.index != 2) {
            EXPECT_EQ(got, q.position);
            continue;
        }
        // Key number g of the last key point met (the head is key 0).
        const int g = q.index < 4 ? 0 : q.index < 7 ? 1 : 2;
        // The first segment is measured from age 0, the particle itself, and not from the head's
        // age: the head lands at 0.02 / 0.10 = 0.2 and index 3 at 0.6. In later segments the age
        // between the two keys counts, so index 5 gives 1 + 0.03 / 0.10 = 1.3.
        const double param =
            g == 0 ? double{q.age} / keyAges[1]
                   : g + (double{q.age} - keyAges[g]) / (double{keyAges[g + 1]} - keyAges[g]);
        TrailVec want;
        // Each component has a spline of its own, the width included, so the width is smoothed
        // along with the path.
        for (int c = 0; c < 4; ++c) {
            std::vector<double> y;
            for (const TrailVec& k : keys) y.push_back(k[c]);
            want[c] = static_cast<float>(trailTestSpline(y, param));
        }
        trailTestExpectNear(got, want, 1e-4f);
    }
}

// One key gives no segment to interpolate in, and a ring made of keys has no point in between. In
// both cases smoothing must leave the particle alone, its head included.
TEST(TrailSmoothing, OneKeyOrOnlyKeysChangeNothing) {
    for (const int keys : {1, 3}) {
        SCOPED_TRACE(keys);
        TrailTestGroup t(trailTestPlan(5, 8, 0.1f));
        std::uint8_t* p = t.spawn({5, 5, 5, 1});
        for (std::uint32_t i = 0; i < 3; ++i)
            t.setPoint(p, i, {float(i), 1, 2, 0.5f}, 0.1f * float(i + 1),
                       i < std::uint32_t(keys) ? 1 : 0);
        t.setRing(p, 0, 2);
        // Keeps the whole record and not just the ring, so the comparison would also catch a width
        // left behind in the position's fourth component.
        const std::vector<std::uint8_t> before(p, p + t.group()->particleSize());
        smoothTrail(t.group(), p);
        EXPECT_EQ(std::memcmp(before.data(), p, before.size()), 0);
    }
}

// ---- Rows ---------------------------------------------------------------------------------------

TEST(TrailRows, ConstantsRestartBindingAndParameterBlocks) {
    struct Case {
        std::uint32_t kind;
        std::uint16_t flags;
        std::int32_t vertices;  // n = 8
        std::uint32_t colour;
        bool (*callback)(std::uint8_t*, CEffectBatcher*, const float*);
    };
    // The ribbons take two vertices for each of n + 1 places, 2 x 9 = 18, and the head sprite adds
    // four more. The line strip takes one per place, 9, and its count does not change with the
    // sprite flag.
    const Case cases[] = {
        {4, 0, 18, TRAIL_COLOUR, drawCameraFacingRibbon},
        {4, z64test::kTrailHeadSprite, 22, TRAIL_COLOUR, drawCameraFacingRibbon},
        {5, z64test::kTrailHeadSprite, 9, TRAIL_COLOUR, drawTrailLineStrip},
        {6, 0, 18, RIBBON_COLOUR, drawEdgeRibbon},
        {6, z64test::kTrailHeadSprite, 22, RIBBON_COLOUR, drawEdgeRibbon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " flags " << c.flags);
        z64test::TrailGroupPlan plan = trailTestPlan(c.kind, 8, 0.1f);
        plan.flags = c.flags;
        TrailTestGroup t(plan);
        CParticleGroup* g = t.group();
        const S_PARTICLE_GROUP_OPS& ops = opsOf(g);
        EXPECT_EQ(ops.getVerticesPerParticle(g), c.vertices);
        std::uint8_t* templ = g->renderDescription();
        EXPECT_EQ(ops.getColourLocation(g, templ), templ + c.colour);
        // Restart bound the callback and the group into the template; spawned particles copy it,
        // and bindStripCallbacks writes both into every live record of a block.
        decltype(c.callback) bound;
        CParticleGroup* context;
        // The pointers are copied out of the template as bytes, since they lie in a byte record.
        // Both offsets are the same for the three kinds, although the colour offset is not.
        std::memcpy(&bound, templ + TRAIL_CALLBACK, sizeof bound);
        std::memcpy(&context, templ + TRAIL_CONTEXT, sizeof context);
        EXPECT_EQ(bound, c.callback);
        EXPECT_EQ(context, g);
        std::uint8_t* p = t.spawn({0, 0, 0, 1});
        // Clears the callback and the group pointer together, so the comparison below can succeed
        // only if bindStripCallbacks has written both again.
        std::memset(p + TRAIL_CALLBACK, 0, 16);
        ops.bindStripCallbacks(g, reinterpret_cast<std::uint8_t*>(g->firstBlock()));
        EXPECT_EQ(std::memcmp(p + TRAIL_CALLBACK, templ + TRAIL_CALLBACK, 16), 0);

        // Operation 12 moves block words 16, 20 (and 24 for kind 6) into the kind's words;
        // operation 13 back.
        std::uint8_t block[PARTICLE_PARAMETER_BLOCK_BYTES] = {};
        const std::uint32_t words[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
        std::memcpy(block + 16, words, sizeof words);
        S_EFFECT_VALUE value;
        value.value.pointer = block;
        // The radius word differs by layout like the colour. The third target, 144, is checked for
        // kind 6 alone, through the count in moved.
        const std::uint32_t targets[3] = {c.colour, c.kind == 6 ? RIBBON_RADIUS : TRAIL_RADIUS,
                                          144};
        ops.handleMessage(g, 0x9300 | 12, &value, 0);
        const std::uint32_t moved = c.kind == 6 ? 3 : 2;
        for (std::uint32_t i = 0; i < moved; ++i)
            EXPECT_EQ(trailTestWord(templ, targets[i]), words[i]) << "word " << i;
        // Starts zeroed, so a word that the operation leaves alone can be told from one it has
        // written. For kinds 4 and 5 word 24 has to stay zero.
        std::uint8_t back[PARTICLE_PARAMETER_BLOCK_BYTES] = {};
        value.value.pointer = back;
        ops.handleMessage(g, 0x9300 | 13, &value, 0);
        EXPECT_EQ(std::memcmp(back + 16, words, 4 * moved), 0);
        if (c.kind != 6) {
            EXPECT_EQ(trailTestWord(back, 24), 0u);
        }
    }
}

TEST(TrailRows, ColourMessagesReachTheKindsColourWord) {
    for (const std::uint32_t kind : {4u, 6u}) {
        SCOPED_TRACE(kind);
        TrailTestGroup t(trailTestPlan(kind, 8, 0.1f));
        CParticleGroup* g = t.group();
        std::uint8_t* p = t.spawn({0, 0, 0, 1});
        // The colour is addressed by byte below: with alpha in the top byte of the little-endian
        // word, red is the byte at offset 2. The value 0.2 becomes 0.2 x 255 = 51.
        const std::uint32_t at = kind == 6 ? RIBBON_COLOUR : TRAIL_COLOUR;
        // Red from 255 to 51 through any class but the template's: the template and every live
        // particle.
        S_EFFECT_VALUE value;
        value.id = PARTICLE_PARAMETER_RED;
        value.format = kEffectValueFloatFormat;
        value.value.f = 0.2f;
        opsOf(g).handleMessage(g, 0x9500 | 6, &value, 0);
        EXPECT_EQ(p[at + 2], 51);
        EXPECT_EQ(g->renderDescription()[at + 2], 51);
    }
}

TEST(TrailRows, KindFourSetsItsFrameByteFromTheFrameAnimation) {
    // Loop time, 10 frames a second over 4 frames, from start byte 1: at age 0.25 frame 3.5.
    z64test::TrailGroupPlan plan = trailTestPlan(4, 8, 1.0f);
    // The four rectangles are alike, as only their number matters for the frame index.
    plan.frameAnimation =
        z64test::frameAnimationRecord(1, 10.0f, std::vector<z64test::FrameRect>(4, {0, 0, 1, 1}));
    TrailTestGroup t(plan);
    CParticleGroup* g = t.group();
    std::uint8_t* p = t.spawn({0, 0, 0, 1});
    p[TRAIL_START_FRAME] = 1;
    // Preset to a value other than the expected 3, so the byte can be right only if the update
    // writes it. The frame is 1 + 0.25 x 10 = 3.5, cut to 3.
    p[TRAIL_FRAME] = 0;
    opsOf(g).updateParticle(g, p, 0.25f);
    EXPECT_EQ(p[TRAIL_FRAME], 3);
    EXPECT_EQ(trailTestFloat(p, TRAIL_RING + TRAIL_POINT_AGE), 0.25f);  // and the ring started
}

// Clip coordinates of (x, y, z, w): X = x + w, Y = y, Z = z / 16 + w / 2, W = -z / 8; x scale 2,
// y scale 4, J = 0.5; near 1, far 2.
CEffectCamera trailTestCullCamera() {
    // The matrices are stored for row vectors, with the translation in the last row; the 1 and 0.5
    // there produce the w terms in X and Z. At z = -8 the clip W is 1, at z = -1 it is 0.125.
    CEffectCamera camera;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.0625f, -0.125f, 1, 0, 0.5f, 0};
    std::memcpy(camera.effectViewProjection, m, sizeof m);
    float projection[16] = {};
    projection[0] = 2.0f;
    projection[5] = 4.0f;
    projection[10] = -0.75f;
    projection[11] = -0.25f;
    std::memcpy(camera.effectProjection, projection, sizeof projection);
    camera.nearDistance = 1.0f;
    camera.farDistance = 2.0f;
    return camera;
}

TEST(TrailRows, CullingThroughTheRowsUsesTheKindsLayout) {
    // Each particle's oldest point equals its head, so its radius is the extra radius alone.
    struct Role {
        TrailVec head;
        float radius;
        bool registered;
        float key;
    };
    const Role roles[] = {
        {{0, 0, -8, 1}, 1.5f, true, std::bit_cast<float>(0x3F7FB1E0u)},         // W' 1, clamped
        {{1.25f, 0, -8, 1}, 0.75f, false, 0},                                   // out: killed
        {{0, 0, -1, 1}, 1.0f, true, 0.5f * std::bit_cast<float>(0x3F800064u)},  // raised
    };
    for (const std::uint32_t kind : {4u, 5u, 6u}) {
        SCOPED_TRACE(kind);
        // The flag turns culling on for the group, and the edit callback sets it before the block
        // is built.
        TrailTestGroup t(trailTestPlan(kind, 4, 0.1f), 1.0f, [](z64test::ParticleGroupPlan& plan) {
            plan.drawFlags |= CParticleGroup::DRAW_CULL_OUTSIDE;
        });
        CParticleGroup* g = t.group();
        std::vector<std::uint8_t*> particles;
        for (const Role& r : roles) {
            std::uint8_t* p = t.spawn(r.head);
            const bool ribbon = kind == 6;
            trailTestPut(p, ribbon ? RIBBON_RADIUS : TRAIL_RADIUS, r.radius);
            // Head and tail on the same slot leave one point, and that point lies at the
            // particle's position. The trail itself thus adds no extent, and the radius word alone
            // decides the result.
            t.setRing(p, 2, 2);
            // Writes at offset 0 of the point because setPoint() knows just the single-edge
            // layout, while this loop covers kind 6 too.
            trailTestPutVec(t.point(p, 2), 0, r.head);
            particles.push_back(p);
        }
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = trailTestCullCamera();
        opsOf(g).drawParticles(g, &engine, &camera);
        std::vector<std::uint8_t*> registered;
        // A draw record begins 32 bytes into its particle, so taking 32 off gives the particle's
        // own address back for the comparison.
        for (const auto& d : engine.draws) registered.push_back(d.record - 32);
        const std::vector<std::uint8_t*> live = liveParticlesOf(g);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto at = std::find(registered.begin(), registered.end(), particles[i]);
            EXPECT_EQ(at != registered.end(), roles[i].registered);
            if (at != registered.end()) {
                // The sort key is compared exactly. The expected values are given as bit patterns
                // where a decimal literal would hide the last digits.
                EXPECT_EQ(engine.draws[static_cast<std::size_t>(at - registered.begin())].depth,
                          roles[i].key);
            }
            // A culled particle must be gone from the live list as well, not merely left out of
            // the draws, so both checks expect the same flag.
            EXPECT_EQ(std::find(live.begin(), live.end(), particles[i]) != live.end(),
                      roles[i].registered);
        }
    }
}

// ---- The record check ---------------------------------------------------------------------------

std::vector<std::uint8_t> trailTestBlock(
    const z64test::TrailGroupPlan& trail,
    const std::function<void(z64test::ParticleGroupPlan&)>& edit = {},
    std::vector<z64test::ParticleCommandPair> commands = {}) {
    // Unlike TrailTestGroup, this keeps the pool counts of the plan and adds a spawn command list,
    // because the check looks at the block as a whole.
    return z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
        z64test::ParticleGroupPlan plan = z64test::trailGroupPlan(trail);
        if (edit) edit(plan);
        const std::size_t record = z64test::placeParticleGroup(w, plan).record;
        // An empty list stands for the kind's usual spawn commands, so a caller cannot ask for a
        // block without commands by passing none.
        z64test::placeParticleCommandList(
            w, record, commands.empty() ? z64test::trailSpawnCommands(trail.kind) : commands);
        return std::vector<std::size_t>{record};
    });
}

bool trailTestChecks(const std::vector<std::uint8_t>& block) {
    return checkParticleSystemBlock(block.data(), block.size());
}

TEST(TrailCheck, RefusesRingsThatLeaveTheRecordAndUnusableIntervals) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::function<void(z64test::TrailGroupPlan&)> edit;
        bool accepted;
    };
    // NaN has a case of its own because each ordered comparison with it is false: a check that
    // merely refused values at or below zero would let it pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Setting length alters the planned ring, while lengthWord alters the stored count and leaves
    // length at 8. A stored 9 would thus claim a ninth point beyond the record's end. The limit of
    // 256 matches the one-byte indices.
    const Case cases[] = {
        {"kind 4 as written", 4, {}, true},
        {"kind 5 as written", 5, {}, true},
        {"kind 6 as written", 6, {}, true},
        {"256 points", 4, [](z64test::TrailGroupPlan& t) { t.length = 256; }, true},
        {"256 points of two edges", 6, [](z64test::TrailGroupPlan& t) { t.length = 256; }, true},
        {"no points", 4, [](z64test::TrailGroupPlan& t) { t.lengthWord = 0; }, false},
        {"257 points", 5, [](z64test::TrailGroupPlan& t) { t.length = 257; }, false},
        {"a ring one point longer than the record", 4,
         [](z64test::TrailGroupPlan& t) { t.lengthWord = 9; }, false},
        {"a ribbon ring one point longer than the record", 6,
         [](z64test::TrailGroupPlan& t) { t.lengthWord = 9; }, false},
        {"interval 0", 4, [](z64test::TrailGroupPlan& t) { t.interval = 0.0f; }, false},
        {"negative interval", 6, [](z64test::TrailGroupPlan& t) { t.interval = -0.1f; }, false},
        {"NaN interval", 5, [nan](z64test::TrailGroupPlan& t) { t.interval = nan; }, false},
        {"infinite interval", 4, [inf](z64test::TrailGroupPlan& t) { t.interval = inf; }, false},
        {"a frame animation outside the block", 6,
         [](z64test::TrailGroupPlan& t) { t.frameAnimationLink = 0x7FFFFFF0; }, false},
        {"the callback bytes set in the template", 4,
         [](z64test::TrailGroupPlan& t) {
             // Offset 60 is in the upper half of the group pointer at 56 to 63. A block has to
             // arrive with these bytes clear, since the group fills them itself when it restarts.
             t.templateWords = {{60, 1}};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::TrailGroupPlan trail = trailTestPlan(c.kind, 8, 0.1f);
        // The cases listed as written carry an empty function, and calling one would throw, hence
        // the test before the call.
        if (c.edit) c.edit(trail);
        EXPECT_EQ(trailTestChecks(trailTestBlock(trail)), c.accepted);
    }
}

TEST(TrailCheck, NothingButTheTemplateWritesTheCallbackBytes) {
    const z64test::TrailGroupPlan trail = trailTestPlan(4, 8, 0.1f);
    // The first command is the one that copies the template's bytes into a new particle. With it
    // gone, the callback and group pointers of a spawned particle would not come from the
    // template.
    std::vector<z64test::ParticleCommandPair> withoutCopy = z64test::trailSpawnCommands(4);
    withoutCopy.erase(withoutCopy.begin());  // the head leaf (0, 3)
    std::vector<z64test::ParticleCommandPair> colourLeaf = z64test::trailSpawnCommands(4);
    // Here the copy is still made, but a later command writes its colour at 48, on top of the
    // callback pointer, so the order of the commands matters to the check.
    colourLeaf.push_back({0, 0});  // writes its colour at 48
    // Builds an edit that adds one operator with a chosen output offset. The inner function
    // captures the offset by value, as it runs long after this call has returned.
    const auto modifier = [](std::int32_t out) {
        return [out](z64test::ParticleGroupPlan& plan) {
            z64test::OperatorRecord op =
                z64test::curveOperator(1, out, z64test::kTrailAgeOffset, 0.0f, 1.0f, 1.0f);
            op.life = z64test::kTrailLifetimeOffset;
            plan.modifiers = {z64test::operatorRecord(op)};
        };
    };
    struct Case {
        const char* name;
        std::function<void(z64test::ParticleGroupPlan&)> edit;
        std::vector<z64test::ParticleCommandPair> commands;
        bool accepted;
    };
    // The callback pointer fills bytes 48 to 55 and the group pointer 56 to 63. Offsets 52 and 60
    // hit their upper halves, so the check has to compare ranges and not just the two starting
    // offsets.
    const Case cases[] = {
        {"as written", {}, {}, true},
        {"an operator on the alpha", modifier(z64test::kTrailAlphaOffset), {}, true},
        {"an operator on the callback", modifier(52), {}, false},
        {"an operator on the context", modifier(60), {}, false},
        {"a field on the context",
         [](z64test::ParticleGroupPlan& plan) { plan.fields.emplace_back(40, 56); },
         {},
         false},
        {"no command copies the template's callback bytes", {}, withoutCopy, false},
        {"a command writes its colour over them", {}, colourLeaf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trailTestChecks(trailTestBlock(trail, c.edit, c.commands)), c.accepted);
    }
}

// ---- The sample ---------------------------------------------------------------------------------

class TrailSample : public SystemFixture {};

// Takes the sample through the whole path: check, load, one second of play, drawing, batching,
// copying and release. Each stage uses what the stage before it left.
TEST_F(TrailSample, BlockPassesPlaysAndRegistersEveryTrail) {
    const std::vector<std::uint8_t> block = z64test::sampleTrailBlock();
    ASSERT_TRUE(checkParticleSystemBlock(block.data(), block.size()));
    std::vector<std::uint8_t> record;
    // Builds the effect record by hand: the kind word, an identity matrix (each fifth float is 1),
    // three timer floats, one more word and then the particle block.
    z64test::appendWord(record, kEffectKindParticle);
    for (int i = 0; i < 16; ++i) z64test::appendFloat(record, i % 5 == 0 ? 1.0f : 0.0f);
    for (const float v : {0.0f, 0.0f, -1.0f}) z64test::appendFloat(record, v);  // the timer
    z64test::appendWord(record, 1);
    record.insert(record.end(), block.begin(), block.end());

    z64test::FailingAllocator allocator;
    // The cursor starts behind the kind word and the size is reduced by the same 4 bytes; without
    // that the length would reach past the end of the record.
    const std::uint8_t* cursor = record.data() + 4;
    CParticleEffect* e =
        CParticleEffect::createFromMemory(&cursor, record.size() - 4, &allocator, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->groupCount(), 3u);
    for (int step = 0; step < 60; ++step) e->advance(1.0f / 60.0f);

    // A view that holds the whole scene: X = x / 4, Y = y / 4, Z = 0, W = 1.
    CEffectCamera camera;
    float m[16] = {0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(camera.effectViewProjection, m, sizeof m);
    camera.nearDistance = 1.0f;
    camera.farDistance = 100.0f;
    z64test::RecordingEffectEngine engine;
    e->draw(&engine, &camera);

    const decltype(&drawCameraFacingRibbon) callbacks[3] = {drawCameraFacingRibbon,
                                                            drawTrailLineStrip, drawEdgeRibbon};
    // The groups come in the order of kinds 4, 5 and 6, which lets one index pick both the
    // expected kind and the expected callback.
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CParticleGroup* g = e->group(i);
        EXPECT_EQ(g->kind(), 4 + i);
        const std::vector<std::uint8_t*> live = liveParticlesOf(g);
        EXPECT_GE(live.size(), 2u);
        std::size_t drawn = 0;
        for (const auto& d : engine.draws) {
            // The engine holds the draws of all three groups in one list, so those that do not
            // belong to this group's live particles are skipped.
            if (std::find(live.begin(), live.end(), d.record - 32) == live.end()) continue;
            ++drawn;
            decltype(&drawCameraFacingRibbon) callback;
            CParticleGroup* context;
            // Offsets 16 and 24 of the draw record are bytes 48 and 56 of the particle, because
            // the record begins 32 bytes in.
            std::memcpy(&callback, d.record + 16, sizeof callback);
            std::memcpy(&context, d.record + 24, sizeof context);
            EXPECT_EQ(callback, callbacks[i]);
            EXPECT_EQ(context, g);
        }
        // The view holds the whole scene, so no particle may be missing from the draws, and none
        // may be registered twice.
        EXPECT_EQ(drawn, live.size());
        // Born this step, a particle holds its first point; the older ones have laid theirs.
        std::size_t laid = 0;
        for (const std::uint8_t* p : live) {
            S_TRAIL_RING ring;
            ASSERT_TRUE(trailRing(g, p, &ring));
            // With a single point newest and oldest are the same, and the distance check below
            // would fail for a particle that has just been born.
            if (ring.used < 2) continue;
            ++laid;
            // The head has moved along its circle since the oldest point was laid.
            const std::uint32_t stride = g->kind() == 6 ? RIBBON_POINT_BYTES : TRAIL_POINT_BYTES;
            const std::uint32_t ring0 = g->kind() == 6 ? RIBBON_RING : TRAIL_RING;
            const TrailVec newest = trailTestVec(p, ring0 + stride * ring.head);
            const TrailVec oldest = trailTestVec(p, ring0 + stride * ring.tail);
            // Adds the differences in x and z, the plane in which the heads circle. The limit
            // shows that the points spread along the path and do not pile up in one place.
            EXPECT_GT(std::fabs(newest[0] - oldest[0]) + std::fabs(newest[2] - oldest[2]), 0.1f);
        }
        EXPECT_GE(laid, 1u);
    }
    // The registered records build through their callbacks into one batch.
    std::vector<S_EFFECT_VERTEX> vertices(4096);
    std::vector<S_EFFECT_COMMAND> commands(64);
    S_EFFECT_RENDER_CONTEXT view;
    view.cameraRight = {1, 0, 0, 0};
    view.cameraPos = {0, 0, 10, 1};
    S_EFFECT_BATCH_TARGET target;
    // The target points straight into the vectors above, so they must keep their size and stay
    // alive until the batch is built. The vertex space is given in bytes, the command space as a
    // count.
    target.writePosition = reinterpret_cast<std::uint8_t*>(vertices.data());
    target.vertexBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(S_EFFECT_VERTEX));
    target.commands = commands.data();
    target.commandCapacity = static_cast<std::uint32_t>(commands.size());
    target.renderContext = &view;
    // Sized in full before the loop, because each item holds the address of the next one; growing
    // the vector later would leave those links dangling.
    std::vector<S_EFFECT_DRAW_ITEM> items(engine.draws.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        items[k].record = engine.draws[k].record;
        items[k].key = engine.draws[k].depth;
        items[k].next = k + 1 < items.size() ? &items[k + 1] : nullptr;
    }
    CEffectBatcher batcher;
    // The batch calls the callbacks stored in the records, which read the live particles and their
    // groups, so it has to run before the effect is released.
    batcher.buildBatch(items.data(), target, 64);
    EXPECT_GT(target.commandCount, 0u);
    EXPECT_GT(target.vertexTotal, 0u);

    // A copy binds its own groups into its own templates.
    auto* copy = static_cast<CParticleEffect*>(e->clone(nullptr, &allocator, nullptr));
    ASSERT_NE(copy, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        CParticleGroup* context;
        std::memcpy(&context, copy->group(i)->renderDescription() + TRAIL_CONTEXT, sizeof context);
        // Had the copy kept the source's pointers, its trails would be drawn with the groups of
        // another effect, and with freed memory once that effect was gone.
        EXPECT_EQ(context, copy->group(i));
    }
    // Both effects came from the same allocator, so both have to be released before the live count
    // can reach zero.
    copy->release();
    e->release();
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace
}  // namespace mgfx
