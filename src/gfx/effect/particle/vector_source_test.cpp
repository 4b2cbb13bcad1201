// Vector sources: the kinds on hand-made particles and forces, begin, and the record check.
#include "gfx/effect/particle/vector_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "testing/expect_vector4.h"
#include "testing/particle_force_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_source_records.h"

namespace mgfx {
namespace {

using z64test::ParticleForcePlan;
using z64test::ParticleLinkedRecord;
using z64test::VectorSourcePlan;

// Particle layout: world position, local position, the particle frame and the emitter node.
constexpr std::int32_t kVsTestWorld = 0;
constexpr std::int32_t kVsTestLocal = 16;
constexpr std::int32_t kVsTestFrame = 32;
constexpr std::int32_t kVsTestNode = 96;
// The frame fills bytes 32 to 95 and the node pointer starts at 96. The attribute tests use this
// size as the limit that a field's end may reach but not pass.
constexpr std::uint32_t kVsTestParticleBytes = 112;

using VsTestMatrix = std::array<float, 16>;
constexpr VsTestMatrix kVsTestIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// 90 degrees about z, row vectors: x -> y, y -> -x.
constexpr VsTestMatrix kVsTestTurnZ = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The inverse of kVsTestTurnZ: x -> -y, y -> x. Nodes are given both, because the matrix and its
// inverse are stored separately.
constexpr VsTestMatrix kVsTestTurnBackZ = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Scales x, y and z but not w, so a factor of ten in a result shows that the particle frame was
// applied.
constexpr VsTestMatrix kVsTestScale10 = {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 1};

// The same vector at every position, so tests built on it see only the turns and sums.
ParticleForcePlan vsTestConstant(float x, float y, float z, float w) {
    ParticleForcePlan c;
    c.kind = 1;
    c.vector = {x, y, z, w};
    return c;
}
// A root group around one constant.
ParticleForcePlan vsTestConstantGroup(float x, float y, float z, float w) {
    return z64test::particleForceGroup({vsTestConstant(x, y, z, w)});
}

// A group record whose field table holds 'fields' and whose particles are 112 bytes.
// A group in a block whose one emitter's node the test particle holds.
struct VsTestGroup {
    // Records are kept as offsets and turned into pointers on each call, because the buffer moves
    // while it is being built.
    std::vector<std::uint8_t> bytes;
    std::size_t record = 0;
    std::size_t nodeArea = 0;
    CParticleGroup* group() { return CParticleGroup::at(bytes.data() + record); }
    S_EFFECT_TRANSFORM* node() {
        return reinterpret_cast<S_EFFECT_TRANSFORM*>(bytes.data() + nodeArea +
                                                     offsetof(S_PARTICLE_EMITTER, node));
    }
};
VsTestGroup vsTestGroup(std::vector<std::pair<std::uint32_t, std::int32_t>> fields,
                        std::uint32_t particleBytes = kVsTestParticleBytes) {
    z64test::ParticleBlockWriter w;
    const std::size_t nodeArea = placeTestNodeHead(w);
    z64test::ParticleGroupPlan plan;
    plan.particleSize = particleBytes;
    plan.fields = std::move(fields);
    VsTestGroup g;
    g.nodeArea = nodeArea;
    g.record = z64test::placeParticleGroup(w, plan).record;
    g.bytes = w.bytes();
    // May reallocate, so it has to happen before anyone takes a group or node pointer.
    g.bytes.resize(g.bytes.size() + 1024);  // the group view spans more than the record
    return g;
}
const std::vector<std::pair<std::uint32_t, std::int32_t>> kVsTestAllFields = {
    {6, kVsTestWorld}, {9, kVsTestLocal}, {13, kVsTestFrame}, {27, kVsTestNode}};

// Forces first, then the sources, in one block.
struct VsTestBlock {
    // Offsets stay valid when the bytes are copied out of the writer, and so do the self-relative
    // references inside the records.
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> forces;
    std::vector<std::size_t> sources;
    S_VECTOR_SOURCE* source(std::size_t i = 0) {
        return reinterpret_cast<S_VECTOR_SOURCE*>(bytes.data() + sources[i]);
    }
    const std::uint8_t* begin() const { return bytes.data(); }
    const std::uint8_t* end() const { return bytes.data() + bytes.size(); }
};
VsTestBlock vsTestBlock(const std::vector<ParticleForcePlan>& forces,
                        const std::vector<ParticleLinkedRecord>& sources) {
    z64test::ParticleBlockWriter w;
    w.reserve(z64test::kParticleSystemHeadBytes);
    VsTestBlock b;
    // Forces have to be placed before sources: linking a source record needs the final offsets of
    // the forces it names by index.
    for (const ParticleForcePlan& f : forces) b.forces.push_back(z64test::placeParticleForce(w, f));
    for (const ParticleLinkedRecord& s : sources)
        b.sources.push_back(z64test::placeLinkedRecord(w, s, b.forces));
    b.bytes = w.bytes();
    return b;
}

// Holds one particle and one group whose node the particle points to. Both frames start as the
// identity, so a test sets only those it wants to see in the result.
class VectorSourceEval : public ::testing::Test {
protected:
    VectorSourceEval() : m_group(vsTestGroup(kVsTestAllFields)) {
        setMatrix(kVsTestFrame, kVsTestIdentity);
        m_group.node()->source1Slot = m_group.node()->source2Slot = -1;
        setNode(kVsTestIdentity, kVsTestIdentity);
        const S_EFFECT_TRANSFORM* node = m_group.node();
        // The particle stores the node's address, so later setNode calls, which write in place,
        // are seen without storing it again. Replacing m_group's bytes would leave this pointer
        // stale.
        std::memcpy(m_particle.data() + kVsTestNode, &node, sizeof node);
    }
    void setVector(std::int32_t at, Vector4 v) { std::memcpy(m_particle.data() + at, &v, 16); }
    void setMatrix(std::int32_t at, const VsTestMatrix& m) {
        std::memcpy(m_particle.data() + at, m.data(), 64);
    }
    // Nothing derives one matrix from the other, so callers pass a true pair. A turn into the
    // source frame uses the inverse, a bound evaluation the matrix for its result.
    void setNode(const VsTestMatrix& matrix, const VsTestMatrix& inverse) {
        std::memcpy(m_group.node()->matrix, matrix.data(), 64);
        std::memcpy(m_group.node()->inverse, inverse.data(), 64);
    }
    // Runs begin and then evaluate, as a user of the record does. The block isn't const because
    // begin stores the row in it. The -7 fill makes a component that evaluate leaves unwritten
    // fail the comparison.
    Vector4 evaluate(VsTestBlock& block, std::size_t source = 0) {
        S_VECTOR_SOURCE* s = block.source(source);
        s->begin();
        Vector4 out{-7.0f, -7.0f, -7.0f, -7.0f};
        s->evaluate(m_group.group(), m_particle.data(), &out);
        return out;
    }

    VsTestGroup m_group;
    std::array<std::uint8_t, kVsTestParticleBytes> m_particle{};
};

TEST_F(VectorSourceEval, Kind2TurnsTheForceIntoTheParticleFrame) {
    // With row vectors, (1, 0, 0) times this frame picks its first row, (0, 1, 0). The node stays
    // the identity, so the turn can only come from the particle frame.
    setMatrix(kVsTestFrame, kVsTestTurnZ);
    VsTestBlock b = vsTestBlock({vsTestConstantGroup(1, 0, 0, 0)},
                                {z64test::vectorSourceRecord({.kind = 2, .force = 0})});
    Z64_EXPECT_VEC4_EQ(evaluate(b), 0.0f, 1.0f, 0.0f, 0.0f);
}

// A point force (r = 1, k = 2 at the origin) tells which position each kind samples.
TEST_F(VectorSourceEval, KindsSampleTheLocalOrWorldPosition) {
    ParticleForcePlan point;
    point.kind = 2;
    point.radius = 1.0f;
    point.strength = 2.0f;
    // The two positions differ in direction, distance and w, so each result can come from only one
    // of them. The force gives 2 * position / distance^3, with w scaled along but left out of the
    // distance.
    setVector(kVsTestLocal, {2, 0, 0, 0});
    setVector(kVsTestWorld, {0, 4, 0, 1});
    // The node moves the world by (2, -4, 0): the world position maps to (2, 0, 0, 1).
    VsTestMatrix moved = kVsTestIdentity, back = kVsTestIdentity;
    // Elements 12 and 13 hold the x and y translation of a row-vector matrix.
    moved[12] = -2.0f;
    moved[13] = 4.0f;
    back[12] = 2.0f;
    back[13] = -4.0f;
    setNode(moved, back);
    VsTestBlock b = vsTestBlock(
        {z64test::particleForceGroup({point})},
        {z64test::vectorSourceRecord({.kind = 0}), z64test::vectorSourceRecord({.kind = 1}),
         z64test::vectorSourceRecord({.kind = 9})});
    // Local: 2 * 2 / 8 = 0.5 along x, and w stays 0. World: 2 * 4 / 64 = 0.125 along y, with w 1 /
    // 32. Kind 9 samples the mapped position: 2 * 2 / 8 = 0.5, with w 2 / 8 = 0.25. The node's
    // translation moves the sampled position but isn't added to the result, although w is not
    // zero.
    Z64_EXPECT_VEC4_EQ(evaluate(b, 0), 0.5f, 0.0f, 0.0f, 0.0f);
    Z64_EXPECT_VEC4_EQ(evaluate(b, 1), 0.0f, 0.125f, 0.0f, 0.03125f);
    Z64_EXPECT_VEC4_EQ(evaluate(b, 2), 0.5f, 0.0f, 0.0f, 0.25f);
}

// The single-force kinds with the node turning 90 degrees about z and the particle frame
// scaling by 10: turned into the source frame (x, y) -> (y, -x); bound, the group's frame turns
// its result (x, y) -> (-y, x).
TEST_F(VectorSourceEval, SingleForceKindsTurnAndBindAsTheirKindSays) {
    setNode(kVsTestTurnZ, kVsTestTurnBackZ);
    setMatrix(kVsTestFrame, kVsTestScale10);
    struct Case {
        std::uint32_t kind;
        Vector4 expected;
    };
    // Kind 3 turns (1, 2) into (2, -1) and then scales it to (20, -10); kind 8 binds it to (-2, 1)
    // and scales that to (-20, 10). Kind 9 shows the scale but not the node's turn. The w of 3
    // passes through each of them.
    const Case cases[] = {
        {0, {1, 2, 0, 3}},  {1, {2, -1, 0, 3}},   {2, {10, 20, 0, 3}}, {3, {20, -10, 0, 3}},
        {7, {-2, 1, 0, 3}}, {8, {-20, 10, 0, 3}}, {9, {10, 20, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        VsTestBlock b = vsTestBlock({vsTestConstantGroup(1, 2, 0, 3)},
                                    {z64test::vectorSourceRecord({.kind = c.kind})});
        Z64_EXPECT_VEC4_EQ(evaluate(b), c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }
}

TEST_F(VectorSourceEval, AParticleWithoutANodeUsesTheIdentity) {
    setMatrix(kVsTestFrame, kVsTestScale10);
    // Two ways to have no node: the field is there but holds null, or the group has no field 27 at
    // all.
    for (const bool absent : {false, true}) {
        SCOPED_TRACE(absent);
        if (absent) {
            // Frees the old group's node. The first pass has already overwritten the particle's
            // pointer with null, so no stale address is left in the particle.
            m_group = vsTestGroup({{6, kVsTestWorld}, {9, kVsTestLocal}, {13, kVsTestFrame}});
        } else {
            const S_EFFECT_TRANSFORM* none = nullptr;
            std::memcpy(m_particle.data() + kVsTestNode, &none, sizeof none);
        }
        VsTestBlock b = vsTestBlock(
            {vsTestConstantGroup(1, 2, 0, 3)},
            {z64test::vectorSourceRecord({.kind = 3}), z64test::vectorSourceRecord({.kind = 7}),
             z64test::vectorSourceRecord({.kind = 14, .slot = 0})});
        // Kind 3 keeps only the particle frame's factor of ten, kind 7 returns the constant as it
        // is, and kind 14 turns a slot that is zero.
        Z64_EXPECT_VEC4_EQ(evaluate(b, 0), 10.0f, 20.0f, 0.0f, 3.0f);
        Z64_EXPECT_VEC4_EQ(evaluate(b, 1), 1.0f, 2.0f, 0.0f, 3.0f);
        Z64_EXPECT_VEC4_EQ(evaluate(b, 2), 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

TEST_F(VectorSourceEval, Kind4WithOnlyLocalForcesNeverReadsTheNode) {
    // NaN survives multiplication by zero and addition, so a single use of the node would spoil
    // the sum.
    const float wild = std::numeric_limits<float>::quiet_NaN();
    VsTestMatrix nan;
    nan.fill(wild);
    setNode(nan, nan);
    // Both entries lie below firstEnd, so the world range is empty and there is nothing to turn:
    // (1, 0, 0, 1) + (0, 2, 0, 10) = (1, 2, 0, 11).
    VsTestBlock b = vsTestBlock({vsTestConstantGroup(1, 0, 0, 1), vsTestConstantGroup(0, 2, 0, 10)},
                                {z64test::vectorSourceRecord(
                                    {.kind = 4, .forces = {0, 1}, .firstEnd = 2, .secondEnd = 2})});
    Z64_EXPECT_VEC4_EQ(evaluate(b), 1.0f, 2.0f, 0.0f, 11.0f);
}

// The list forms over forces whose w tells which were summed (1, 10, 100, 1000); the node turns
// 90 degrees about z, the particle frame scales by 10.
TEST_F(VectorSourceEval, ListFormsSumTurnAndBindTheirRanges) {
    // The turn swaps x and y and the frame scales, so x, y and z tell how each force was treated
    // while w tells which forces took part.
    setNode(kVsTestTurnZ, kVsTestTurnBackZ);
    setMatrix(kVsTestFrame, kVsTestScale10);
    const std::vector<ParticleForcePlan> forces = {
        vsTestConstantGroup(1, 0, 0, 1), vsTestConstantGroup(0, 2, 0, 10),
        vsTestConstantGroup(4, 0, 0, 100), vsTestConstantGroup(0, 0, 8, 1000)};
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::vector<std::size_t> list;
        std::uint32_t firstEnd;
        std::uint32_t secondEnd;
        Vector4 expected;
    };
    // For form A, (4, 2) turns into (2, -4); adding F0 gives (3, -4), or (21, -40) with the scale
    // applied first. Its secondEnd varies without effect. For B, F1 and F2 become (-2, 0) and (0,
    // 4), which with F0 make (-1, 4). "B first bound" has an empty bound range and still evaluates
    // force 0. "C both" turns (2, 0, 8) into (0, -2, 8), scales it to (0, -20, 80) and adds F0
    // unturned.
    const Case cases[] = {
        // A: F0 local; F1 + F2 = (4, 2, 0, 110) turned.
        {"A source", 4, {0, 1, 2}, 1, 1, {3, -4, 0, 111}},
        {"A particle", 5, {0, 1, 2}, 1, 2, {41, 20, 0, 111}},
        {"A both", 6, {0, 1, 2}, 1, 3, {21, -40, 0, 111}},
        {"A world only", 5, {0, 1}, 0, 0, {10, 20, 0, 11}},
        // B: F0 local; F1, F2 bound; F3 unread.
        {"B", 10, {0, 1, 2, 3}, 1, 3, {-1, 4, 0, 111}},
        {"B local only", 10, {0, 1, 2}, 2, 2, {1, 2, 0, 11}},
        {"B first bound", 10, {1}, 0, 0, {-2, 0, 0, 10}},
        {"B all bound", 10, {0, 1, 2}, 0, 2, {-2, 1, 0, 11}},
        // C: F0 local; F1 bound, F2 + F3 unbound: S = (2, 0, 8, 1110) turned.
        {"C particle", 11, {0, 1, 2, 3}, 1, 2, {21, 0, 80, 1111}},
        {"C both", 12, {0, 1, 2, 3}, 1, 2, {1, -20, 80, 1111}},
        {"C all bound", 11, {0, 1}, 0, 2, {-20, 10, 0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VsTestBlock b =
            vsTestBlock(forces, {z64test::vectorSourceRecord({.kind = c.kind,
                                                              .forces = c.list,
                                                              .firstEnd = c.firstEnd,
                                                              .secondEnd = c.secondEnd})});
        Z64_EXPECT_VEC4_EQ(evaluate(b), c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }
}

TEST_F(VectorSourceEval, ABoundEvaluationLeavesTheForceRecordAsItWas) {
    // The group's own frame turns 180 degrees about z.
    const VsTestMatrix half = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A half turn is its own inverse, so one matrix serves for both.
    ParticleForcePlan own = vsTestConstantGroup(1, 0, 0, 0);
    own.transform = z64test::EmitterNodePlan{};
    own.transform->matrix = half;
    own.transform->inverse = half;
    setNode(kVsTestTurnZ, kVsTestTurnBackZ);
    VsTestBlock b = vsTestBlock({own}, {z64test::vectorSourceRecord({.kind = 0}),
                                        z64test::vectorSourceRecord({.kind = 7})});
    // Forces lie before the sources, so this range covers the force alone and leaves out the
    // source records, where begin stores its rows.
    const std::vector<std::uint8_t> force(b.bytes.begin() + b.forces[0],
                                          b.bytes.begin() + b.sources[0]);
    Z64_EXPECT_VEC4_EQ(evaluate(b, 0), -1.0f, 0.0f, 0.0f, 0.0f);
    // The node's frame replaces the group's own: (1, 0) becomes (0, 1). Applying both turns would
    // give (0, -1).
    Z64_EXPECT_VEC4_EQ(evaluate(b, 1), 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(std::equal(force.begin(), force.end(), b.bytes.begin() + b.forces[0]));
    // Evaluated again after the bound call, to show that the group's own frame is back in effect.
    Z64_EXPECT_VEC4_EQ(evaluate(b, 0), -1.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(VectorSourceEval, SlotKindsGiveZeroWhileNothingWritesTheSlots) {
    // Kinds 13 to 16 are the plain slot kinds, one for each way of turning. Zero stays zero under
    // all of them, w included.
    for (std::uint32_t kind = 13; kind <= 16; ++kind) {
        for (std::uint32_t slot = 0; slot < kSharedVectorSlotCount; ++slot) {
            VsTestBlock b =
                vsTestBlock({}, {z64test::vectorSourceRecord({.kind = kind, .slot = slot})});
            Z64_EXPECT_VEC4_EQ(evaluate(b), 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
}

// Writes one shared slot for the test and clears it again.
class VsTestSlotValue {
public:
    // The slots are shared by the whole process, so the value must not outlive the test: others
    // expect zeros. Clearing in the destructor also covers a test that returns early. The slot has
    // to be below kSharedVectorSlotCount, as it is not checked here.
    VsTestSlotValue(std::uint32_t slot, Vector4 v) : m_slot(slot) { g_sharedVectorSlots[slot] = v; }
    ~VsTestSlotValue() { g_sharedVectorSlots[m_slot] = {0, 0, 0, 0}; }

private:
    std::uint32_t m_slot;
};

TEST_F(VectorSourceEval, InnerSourceKindsAddTheInnerResultToTheTurnedSlot) {
    const VsTestSlotValue slot(2, {1, 2, 0, 3});
    setNode(kVsTestTurnZ, kVsTestTurnBackZ);
    setMatrix(kVsTestFrame, kVsTestScale10);
    const ParticleLinkedRecord inner = z64test::vectorSourceRecord({.kind = 0});
    struct Case {
        std::uint32_t kind;
        Vector4 expected;  // the slot turned plus (100, 0, 0, 1000)
    };
    // The slot (1, 2) becomes (2, -1) by the source turn, (10, 20) by the particle frame and (20,
    // -10) by both. The inner (100, 0, 0, 1000) is added afterwards; had it been turned too, kind
    // 19 would give x = 1010.
    const Case cases[] = {{17, {101, 2, 0, 1003}},
                          {18, {102, -1, 0, 1003}},
                          {19, {110, 20, 0, 1003}},
                          {20, {120, -10, 0, 1003}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        VsTestBlock b =
            vsTestBlock({vsTestConstantGroup(100, 0, 0, 1000)},
                        {z64test::vectorSourceRecord({.kind = c.kind, .slot = 2, .inner = inner})});
        Z64_EXPECT_VEC4_EQ(evaluate(b), c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }
}

TEST_F(VectorSourceEval, BeginStoresTheRowOfItsKindAndOfTheInnerSource) {
    // The inner kind differs from the outer one, so a row stored for the wrong record would show.
    const ParticleLinkedRecord inner = z64test::vectorSourceRecord({.kind = 15, .slot = 1});
    VsTestBlock b = vsTestBlock({}, {z64test::vectorSourceRecord({.kind = 19, .inner = inner})});
    S_VECTOR_SOURCE* s = b.source();
    s->begin();
    const S_VECTOR_SOURCE_OPS* row;
    std::memcpy(&row, s->rowBytes, sizeof row);
    EXPECT_EQ(row, &g_vectorSourceOps[19]);
    // The inner record starts at byte 32 and its row at byte 8 of that record. The bytes are
    // copied because the field is a plain byte array.
    std::memcpy(&row, s->bytes() + 32 + 8, sizeof row);
    EXPECT_EQ(row, &g_vectorSourceOps[15]);
}

// The check.
struct VsTestSpans final : S_BLOCK_SPANS {
    // Keeps the spans in the order they are told, repeats included, so a test can count how often
    // a record was reported.
    void written(const std::uint8_t* begin, std::uint64_t bytes) override {
        spans.emplace_back(begin, bytes);
    }
    void readOnly(const std::uint8_t*, std::uint64_t) override {}
    std::vector<std::pair<const std::uint8_t*, std::uint64_t>> spans;
};

class VectorSourceCheck : public ::testing::Test {
protected:
    // Offers the record all bytes up to the end of the block, so its own size word is what limits
    // it. The group is read at the time of the call, which lets a test replace m_group first.
    bool check(VsTestBlock& b, std::uint32_t depth = 0, VsTestSpans* spans = nullptr,
               std::size_t source = 0) {
        const S_PARTICLE_MODULE_BOUNDS bounds{b.begin(), b.end(), m_group.group(), spans, depth};
        const std::uint8_t* record = b.bytes.data() + b.sources[source];
        return checkVectorSource(record, static_cast<std::uint32_t>(b.end() - record), bounds);
    }
    // Root groups, and a constant root that no source may name.
    const std::vector<ParticleForcePlan> m_forces = {
        vsTestConstantGroup(1, 0, 0, 0), vsTestConstantGroup(0, 1, 0, 0),
        vsTestConstantGroup(0, 0, 1, 0), vsTestConstant(1, 1, 1, 1)};
    VsTestGroup m_group = vsTestGroup(kVsTestAllFields);
};

// A plan that passes for each kind below 21. List kinds get one entry for each range: one local,
// one between firstEnd and secondEnd, one after. Slot 3 is the highest allowed, and tests spoil
// one value of the result at a time.
VectorSourcePlan vsTestValidPlan(std::uint32_t kind) {
    VectorSourcePlan p{.kind = kind, .force = 1};
    if ((kind >= 4 && kind <= 6) || (kind >= 10 && kind <= 12)) {
        p.forces = {0, 1, 2};
        p.firstEnd = 1;
        p.secondEnd = 2;
    }
    p.slot = 3;
    if (kind >= 17) p.inner = z64test::vectorSourceRecord({.kind = 0, .force = 2});
    return p;
}

TEST_F(VectorSourceCheck, AcceptsEveryKindAndReportsTheRecordItWrites) {
    for (std::uint32_t kind = 0; kind < kVectorSourceKindCount; ++kind) {
        SCOPED_TRACE(kind);
        VsTestBlock b = vsTestBlock(m_forces, {z64test::vectorSourceRecord(vsTestValidPlan(kind))});
        VsTestSpans spans;
        EXPECT_TRUE(check(b, 0, &spans));
        // Again without spans: a caller may pass null, and the verdict must not depend on it.
        EXPECT_TRUE(check(b));
        const std::uint8_t* record = b.bytes.data() + b.sources[0];
        std::uint32_t size;
        std::memcpy(&size, record, 4);
        // The record once (an inner source lies in it), besides the forces' own spans.
        std::size_t reported = 0;
        for (const auto& [at, bytes] : spans.spans) {
            // The forces' own spans lie before the record and are skipped. An inner source
            // reported separately would start at record + 32, be counted here and fail both
            // comparisons.
            if (at >= record && at < record + size) {
                ++reported;
                EXPECT_EQ(at, record);
                EXPECT_EQ(bytes, size);
            }
        }
        EXPECT_EQ(reported, 1u);
    }
}

TEST_F(VectorSourceCheck, RefusesBrokenRecords) {
    // Names the three values that the range cases vary; the remaining ones keep the plan's
    // defaults.
    auto list = [](std::uint32_t kind, std::vector<std::size_t> forces, std::uint32_t firstEnd,
                   std::uint32_t secondEnd) {
        return VectorSourcePlan{.kind = kind,
                                .forces = std::move(forces),
                                .firstEnd = firstEnd,
                                .secondEnd = secondEnd};
    };
    struct Case {
        const char* name;
        VectorSourcePlan plan;
    };
    // Each case aims at one rule. Two entries take 28 + 8 = 36 bytes, so a listCount of 3 has no
    // room for its last word. Form C with firstEnd 2 needs a third entry. A reference of -16 at
    // byte 16 leads back to the start of the source, which lies inside the block but isn't a
    // force.
    std::vector<Case> cases = {
        {"kind 21", {.kind = 21}},
        {"kind far out", {.kind = 0xFFFFFFFFu}},
        {"size below the kind's words", {.kind = 0, .size = 16}},
        {"size beyond the bytes", {.kind = 13, .size = 0x10000}},
        {"firstEnd above secondEnd", list(4, {0, 1, 2}, 2, 1)},
        {"secondEnd above listCount", list(10, {0, 1}, 1, 3)},
        {"firstEnd above listCount", list(5, {0}, 2, 2)},
        {"listCount not backed by the size", {.kind = 4, .forces = {0, 1}, .listCount = 3}},
        {"form C without force firstEnd", list(11, {0, 1}, 2, 2)},
        {"form C empty", list(12, {}, 0, 0)},
        {"form B empty with firstEnd 0", list(10, {}, 0, 0)},
        {"slot 4", {.kind = 13, .slot = 4}},
        {"slot 4 with inner", {.kind = 17, .slot = 4}},
        {"force reference 0", {.kind = 0, .forceWord = 0}},
        {"force reference past the block", {.kind = 1, .forceWord = 1 << 20}},
        {"force reference before the block", {.kind = 7, .forceWord = -(1 << 20)}},
        {"force reference into the source", {.kind = 2, .forceWord = -16}},
        {"force not a group", {.kind = 0, .force = 3}},
        {"list entry 0", {.kind = 6, .forces = {0, 1}, .entryWords = {{1, 0}}}},
        {"list entry past the block",
         {.kind = 10,
          .forces = {0, 1},
          .firstEnd = 1,
          .secondEnd = 2,
          .entryWords = {{1, 1 << 20}}}},
        {"list entry not a group", list(11, {0, 3}, 1, 2)},
    };
    // Nested records: an inner source that does not fit its parent, or that is broken itself.
    VectorSourcePlan outside = vsTestValidPlan(17);
    // 48 bytes are just enough for the outer form, so the refusal has to come from the inner
    // record, which is offered 48 - 32 = 16 bytes.
    outside.size = 32 + 16;  // the inner kind 0 needs 20
    cases.push_back({"inner outside its parent", outside});
    VectorSourcePlan brokenInner = vsTestValidPlan(18);
    brokenInner.inner = z64test::vectorSourceRecord({.kind = 2, .forceWord = 1 << 20});
    cases.push_back({"inner naming a force outside the block", brokenInner});
    VectorSourcePlan badInnerKind = vsTestValidPlan(20);
    badInnerKind.inner = z64test::vectorSourceRecord({.kind = 21});
    // Leaves the inner record more than the 16-byte head that the parent's least size asks for.
    badInnerKind.inner.bytes.resize(20);
    cases.push_back({"inner of kind 21", badInnerKind});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VsTestBlock b = vsTestBlock(m_forces, {z64test::vectorSourceRecord(c.plan)});
        VsTestSpans spans;
        EXPECT_FALSE(check(b, 0, &spans));
    }
}

TEST_F(VectorSourceCheck, RefusesMisalignedRecordsAndDeepNesting) {
    VsTestBlock b = vsTestBlock(m_forces, {z64test::vectorSourceRecord({.kind = 13})});
    // Extra room behind the record, so that shifting it doesn't also push it past the end of the
    // block.
    b.bytes.insert(b.bytes.end(), 24, 0);
    // The old and new places overlap, hence memmove. A shift of two bytes breaks the 4-byte
    // alignment and leaves the contents as they were.
    std::memmove(b.bytes.data() + b.sources[0] + 2, b.bytes.data() + b.sources[0], 20);
    b.sources[0] += 2;
    EXPECT_FALSE(check(b));

    // Levels counted from the outer record: kParticleModuleMaxDepth in all, not more.
    for (const std::uint32_t levels : {kParticleModuleMaxDepth, kParticleModuleMaxDepth + 1}) {
        SCOPED_TRACE(levels);
        ParticleLinkedRecord chain = z64test::vectorSourceRecord({.kind = 13});
        // Built from the inside out. The innermost slot record counts as the first level, so the
        // loop starts at 1.
        for (std::uint32_t i = 1; i < levels; ++i)
            chain = z64test::vectorSourceRecord({.kind = 17, .inner = chain});
        VsTestBlock nested = vsTestBlock({}, {chain});
        EXPECT_EQ(check(nested), levels <= kParticleModuleMaxDepth);
        // Starting one level down, even the chain that just fitted reaches the limit with its
        // innermost record.
        EXPECT_FALSE(check(nested, 1));
    }
}

TEST_F(VectorSourceCheck, NeedsTheAttributesItsKindReads) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::vector<std::pair<std::uint32_t, std::int32_t>> fields;
        std::uint32_t particleBytes;
        bool accepted;
    };
    const std::vector<std::pair<std::uint32_t, std::int32_t>> noNode = {
        {6, kVsTestWorld}, {9, kVsTestLocal}, {13, kVsTestFrame}};
    // Ends are compared with 112: a frame at 64 ends at 128 and a world position at 100 ends at
    // 116, both too far. A local position at 96 ends exactly at 112 and fits. A missing node is
    // accepted, but one at 108 is not, as a pointer there crosses the end.
    const Case cases[] = {
        {"local absent", 0, {{6, 0}, {13, 32}}, 112, false},
        {"world absent", 1, {{9, 16}, {13, 32}}, 112, false},
        {"frame absent", 2, {{6, 0}, {9, 16}}, 112, false},
        {"frame past the record", 15, {{13, 64}}, 112, false},
        {"world past the record", 8, {{6, 100}, {9, 16}, {13, 32}}, 112, false},
        {"node past the record", 7, {{9, 16}, {27, 108}}, 112, false},
        {"node absent", 9, noNode, 112, true},
        {"node absent, slot", 20, {{13, 32}}, 112, true},
        {"slot reads nothing", 13, {}, 112, true},
        {"local only", 0, {{9, 96}}, 112, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_group = vsTestGroup(c.fields, c.particleBytes);
        VectorSourcePlan plan = vsTestValidPlan(c.kind);
        // An inner kind 13 reads no attribute, so the verdict depends on the outer kind alone. The
        // plan's usual inner kind 0 would ask for the local position.
        if (c.kind >= 17) plan.inner = z64test::vectorSourceRecord({.kind = 13});
        VsTestBlock b = vsTestBlock(m_forces, {z64test::vectorSourceRecord(plan)});
        EXPECT_EQ(check(b), c.accepted);
    }
}

}  // namespace
}  // namespace mgfx
