// Particle rotation modules and torque terms: the orientation integration, the turning and
// composing kinds, the rigid kinds, the torque terms and the record check.
#include "gfx/effect/particle/particle_rotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/vector_source.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "testing/effect_program_writer.h"
#include "testing/effect_random_reset.h"
#include "testing/particle_group_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_rotation_records.h"
#include "testing/particle_source_records.h"

namespace mgfx {
namespace particle_rotation_test {
namespace {

using z64test::ParticleLinkedRecord;
using z64test::ParticleRotationPlan;
using z64test::TorqueTermPlan;

// The particle layout: attribute -> offset, behind the pool's record header.
constexpr std::int32_t kRotTime = 24;
// The offsets pack the fields without overlap: a matrix takes 64 bytes, a vector 16 and the node
// pointer 8. The world matrix at 32 ends where the orientation at 96 starts, and the pointer at
// 416 ends at 424, where the float starts. Moving one offset means moving those behind it.
constexpr std::int32_t kRotWorld = 32;
constexpr std::int32_t kRotOrientation = 96;
constexpr std::int32_t kRotFrame = 160;
constexpr std::int32_t kRotVelocity = 224;
constexpr std::int32_t kRotAngular = 240;
constexpr std::int32_t kRotLocal = 256;
constexpr std::int32_t kRotPivot = 320;
constexpr std::int32_t kRotInertia = 336;
constexpr std::int32_t kRotBirth = 352;
constexpr std::int32_t kRotNode = 416;
// This float has no entry in the attribute list below. Records reach it by its raw byte offset,
// which a plan carries in particleFloat.
constexpr std::int32_t kRotFloat = 424;
// 432 is 27 times 16, so every record in an array of them starts at a multiple of 16 from the
// first. The last field ends at 428, which leaves four spare bytes.
constexpr std::uint32_t kRotParticleBytes = 432;

using RotFields = std::vector<std::pair<std::uint32_t, std::int32_t>>;
// Each pair is an attribute number and the byte offset of that attribute in the particle. The
// tests drop or shift entries by attribute number, so the numbers must be the ones the check looks
// up.
RotFields rotAllFields() {
    return {{3, kRotTime},      {5, kRotWorld},    {7, kRotOrientation}, {8, kRotFrame},
            {10, kRotVelocity}, {11, kRotAngular}, {12, kRotLocal},      {15, kRotPivot},
            {16, kRotInertia},  {18, kRotBirth},   {27, kRotNode}};
}
// Drops one attribute so that a case can show which kinds depend on it. A number that is not in
// the list leaves the full layout, and a refusal test built on it would then fail rather than pass
// by accident.
RotFields rotWithout(std::uint32_t k) {
    RotFields f = rotAllFields();
    std::erase_if(f, [k](const auto& e) { return e.first == k; });
    return f;
}

using Mat = std::array<float, 16>;
// Matrices are stored row by row: entries 0 to 11 hold the three axes with their fourth
// components, and entries 12 to 15 are the position row.
constexpr Mat kRotIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A quarter turn about z with a translation: x -> y, y -> -x.
constexpr Mat kRotQuarterZ = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};

// Vectors are rows here, so the product applies a first and b second. The position (5, 6, 7) of
// the quarter turn, multiplied by a matrix that doubles x and shifts by (1, 2, 3), becomes (11, 8,
// 10).
Mat rotMultiply(const Mat& a, const Mat& b) {
    // The braces zero the entries, which the innermost loop relies on because it only adds to
    // them.
    Mat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return out;
}

// Records every span a check reports.
struct RotRecordingSpans final : S_BLOCK_SPANS {
    // Spans are kept as an offset from base and a length, in the order they are reported. That
    // makes them comparable with record offsets wherever the block was allocated, but base has to
    // be set before the check runs.
    std::vector<std::pair<std::ptrdiff_t, std::uint64_t>> writtenSpans;
    std::vector<std::pair<std::ptrdiff_t, std::uint64_t>> readOnlySpans;
    const std::uint8_t* base = nullptr;
    void written(const std::uint8_t* b, std::uint64_t n) override {
        writtenSpans.emplace_back(b - base, n);
    }
    void readOnly(const std::uint8_t* b, std::uint64_t n) override {
        readOnlySpans.emplace_back(b - base, n);
    }
};

// A group with the layout, one record behind it in the block, and three particle records
// (the particle under test is the third, as if in the group's first block).
struct RotRig {
    // The block is addressed through offsets, and the accessors below work out pointers from them
    // on each call. The offsets therefore stay right when the rig is moved out of the function
    // that builds it.
    std::vector<std::uint8_t> block;
    std::size_t groupAt = 0;
    std::size_t recordAt = 0;
    // Offset of the emitter head placed in the block, into which setNode copies a transform.
    std::size_t nodeArea = 0;
    // Three zeroed records of 432 bytes, 1296 in all. They live outside the block, as the group
    // only refers to them. Moving the vector keeps its buffer, so the address given to the group
    // survives the return of the rig, whereas a copied rig would have particles of its own.
    std::vector<std::uint8_t> particles = std::vector<std::uint8_t>(3 * kRotParticleBytes, 0);

    CParticleGroup* group() { return CParticleGroup::at(block.data() + groupAt); }
    std::uint8_t* record() { return block.data() + recordAt; }
    S_PARTICLE_ROTATION* rotation() { return reinterpret_cast<S_PARTICLE_ROTATION*>(record()); }
    S_TORQUE_TERM* term() { return reinterpret_cast<S_TORQUE_TERM*>(record()); }
    // The third record starts at byte 864 and has index 2. The noise test depends on that index,
    // since its expected seed is the hash of 2.
    std::uint8_t* particle() { return particles.data() + 2 * kRotParticleBytes; }
    std::uint8_t* at(std::int32_t offset) { return particle() + offset; }

    // The fields are raw bytes in a byte vector, so values go in and out through memcpy instead of
    // through a cast float pointer. The same holds for the vector and float helpers.
    void setMatrix(std::int32_t offset, const Mat& m) { std::memcpy(at(offset), m.data(), 64); }
    Mat matrix(std::int32_t offset) {
        Mat m;
        std::memcpy(m.data(), at(offset), 64);
        return m;
    }
    void setVector(std::int32_t offset, const Vector4& v) { std::memcpy(at(offset), &v, 16); }
    Vector4 vector(std::int32_t offset) {
        Vector4 v;
        std::memcpy(&v, at(offset), 16);
        return v;
    }
    void setFloat(std::int32_t offset, float v) { std::memcpy(at(offset), &v, 4); }
    // The particle holds the block's emitter node, a copy of 'node' (or null).
    void setNode(const S_EFFECT_TRANSFORM* node) {
        // What the particle stores is the pointer itself. The null case has to be written too, so
        // that a kind that looks for the node finds a null pointer there.
        const S_EFFECT_TRANSFORM* held = nullptr;
        if (node != nullptr) {
            // The transform is copied to its place inside the emitter head in the block, so the
            // pointer kept by the particle leads into the block and not to the caller's local
            // variable.
            std::uint8_t* area = block.data() + nodeArea + offsetof(S_PARTICLE_EMITTER, node);
            std::memcpy(area, node, sizeof *node);
            held = reinterpret_cast<const S_EFFECT_TRANSFORM*>(area);
        }
        std::memcpy(at(kRotNode), &held, sizeof held);
    }

    // Collects what a check may rely on: the block's first byte and its end, the group with the
    // attribute layout, an optional receiver for spans and the nesting depth to start from. A test
    // passes a depth other than 0 to start right at the limit.
    S_PARTICLE_MODULE_BOUNDS bounds(S_BLOCK_SPANS* spans = nullptr, std::uint32_t depth = 0) {
        return {block.data(), block.data() + block.size(), group(), spans, depth};
    }
    // Counts from the record to the end of the block, not the record's own length, so it is the
    // upper limit for the size that the record claims.
    std::uint32_t available() { return static_cast<std::uint32_t>(block.size() - recordAt); }
    bool checkRotation(S_BLOCK_SPANS* spans = nullptr) {
        return checkParticleRotation(record(), available(), bounds(spans));
    }
    bool checkTerm(S_BLOCK_SPANS* spans = nullptr) {
        return checkTorqueTerm(record(), available(), bounds(spans));
    }
    // begin has to come before apply, because it stores the pointer to the kind's function row in
    // the record. Calling it on every apply keeps the helper usable on a fresh rig.
    void apply(float dt) {
        rotation()->begin();
        rotation()->apply(group(), particle(), dt);
    }
    // The sum is taken by value, so the caller keeps its starting vector and can subtract it from
    // the result to see what the term added.
    Vector4 evaluate(Vector4 sum, float dt = 0.5f) {
        term()->begin();
        term()->evaluate(group(), particle(), &sum, dt);
        return sum;
    }
};

// Builds block and particles together. The emitter head, the group and the record are placed in
// that order, and the bytes are fetched only after the last of them, so the saved offsets refer to
// the finished block.
RotRig rotRig(const ParticleLinkedRecord& record, const RotFields& fields = rotAllFields()) {
    z64test::ParticleGroupPlan plan;
    plan.particleSize = kRotParticleBytes;
    plan.fields = fields;
    z64test::ParticleBlockWriter writer;
    RotRig rig;
    rig.nodeArea = placeTestNodeHead(writer);
    rig.groupAt = z64test::placeParticleGroup(writer, plan).record;
    rig.recordAt = z64test::placeLinkedRecord(writer, record, {});
    rig.block = writer.bytes();
    // Each particle starts with an identity orientation, since an all-zero matrix has no axes to
    // turn. The other fields stay zero until a test sets them.
    for (int i = 0; i < 3; ++i) {
        std::memcpy(rig.particles.data() + i * kRotParticleBytes + kRotOrientation,
                    kRotIdentity.data(), 64);
    }
    // The group has to know where its particles begin, because a particle's index is found from
    // its place in the block. This is done after the block's bytes have been fetched, as the group
    // is looked up in the rig's own copy.
    S_PARTICLE_BLOCK* first = reinterpret_cast<S_PARTICLE_BLOCK*>(rig.particles.data());
    rig.group()->setFirstBlock(first);
    return rig;
}

ParticleLinkedRecord rotRecord(std::uint32_t kind) {
    ParticleRotationPlan plan;
    plan.kind = kind;
    return z64test::particleRotationRecord(plan);
}
// The child is embedded in the parent's record rather than linked from it, so the parent's size
// has to cover the child as well.
ParticleLinkedRecord rotWrapping(std::uint32_t kind, const ParticleLinkedRecord& child) {
    ParticleRotationPlan plan;
    plan.kind = kind;
    plan.child = child;
    return z64test::particleRotationRecord(plan);
}
// With the default argument the term carries a zero vector, which is enough where only the
// structure of the record matters.
ParticleLinkedRecord rotTerm(std::uint32_t kind, std::array<float, 4> vector = {}) {
    TorqueTermPlan plan;
    plan.kind = kind;
    plan.vector = vector;
    return z64test::torqueTermRecord(plan);
}
// A shared-slot source (slot 0) and its value for the test's duration.
ParticleLinkedRecord rotSlot() {
    z64test::VectorSourcePlan plan;
    plan.kind = 13;
    return z64test::vectorSourceRecord(plan);
}
// An acceleration term adding a constant force.
ParticleLinkedRecord rotForce(std::array<float, 4> f) {
    z64test::AccelerationTermPlan plan;
    plan.kind = 1;
    std::copy(f.begin(), f.end(), plan.values);
    return z64test::accelerationTermRecord(plan);
}
// Sets shared slot 0 for one scope and zeroes it on leaving, also when an assertion returns early.
// The slot is a global, so a value left behind would reach the next case. It has to be alive while
// apply or evaluate runs.
struct RotSlotValue {
    explicit RotSlotValue(Vector4 v) { g_sharedVectorSlots[0] = v; }
    ~RotSlotValue() { g_sharedVectorSlots[0] = {0, 0, 0, 0}; }
};

// Compares all sixteen entries and names the entry that differs. The tolerance absorbs rounding
// from roots and products; cases where nothing may change use exact comparison instead.
void expectMatrixNear(const Mat& got, const Mat& want, const std::string& label,
                      float tolerance = 1e-5f) {
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(got[e], want[e], tolerance) << label << " entry " << e;
}

// One step turns by atan(|w| dt) and not by |w| dt. With w = (0, 0, 2) and dt = 0.5 the product is
// 1 and the turn is atan(1) = 0.7853982, an eighth of a full turn. A negative z component turns
// the other way.
TEST(ParticleRotationTest, IntegrationTurnsByTheArctangentOfTheStep) {
    // The fourth components 0.25, 0.5 and 0.75 and the position row are distinct values, so a step
    // that touched or swapped them would show. In the first case w has a fourth component of 3,
    // which must not cause a turn by itself.
    const Mat start = {1, 0, 0, 0.25f, 0, 1, 0, 0.5f, 0, 0, 1, 0.75f, 5, 6, 7, 1};
    struct Case {
        const char* name;
        Vector4 w;
        float dt;
        float angle;  // about z
    };
    const Case cases[] = {
        {"no angular velocity", {0, 0, 0, 3}, 1.0f, 0.0f},
        {"no step", {0, 0, 2, 0}, 0.0f, 0.0f},
        {"|w| dt = 1", {0, 0, 2, 0}, 0.5f, 0.7853982f},
        {"|w| dt = 1 backwards", {0, 0, -4, 0}, 0.25f, -0.7853982f},
    };
    for (const Case& c : cases) {
        Mat r = start;
        integrateOrientation(r.data(), c.w, c.dt);
        // Without a turn the matrix has to come back bit for bit, so this comparison has no
        // tolerance, and the checks on the turned rows are skipped.
        if (c.angle == 0.0f) {
            EXPECT_EQ(r, start) << c.name;
            continue;
        }
        // After a turn by t about z, row 0 is (cos t, sin t, 0) and row 1 is (-sin t, cos t, 0).
        // Reading the angle from both rows shows that they turned together and are still
        // perpendicular.
        EXPECT_NEAR(std::atan2(r[1], r[0]), c.angle, 1e-6f) << c.name;
        EXPECT_NEAR(std::atan2(-r[4], r[5]), c.angle, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(r[10], 1.0f) << c.name;
        // The rows' fourth components and the position row stay.
        EXPECT_EQ(r[3], 0.25f);
        EXPECT_EQ(r[7], 0.5f);
        EXPECT_EQ(r[11], 0.75f);
        for (int e = 12; e < 16; ++e) EXPECT_EQ(r[e], start[e]) << c.name;
    }
}

// begin writes the address of the kind's row of functions into the record's bytes and does the
// same for an embedded record, so a single call on the outermost record prepares the whole nest.
TEST(ParticleRotationTest, BeginStoresTheKindsRow) {
    RotRig rig = rotRig(rotWrapping(16, rotRecord(0)));
    ASSERT_TRUE(rig.checkRotation());
    rig.rotation()->begin();
    const S_PARTICLE_ROTATION_OPS* row;
    std::memcpy(&row, rig.rotation()->rowBytes, sizeof row);
    EXPECT_EQ(row, &g_particleRotationOps[16]);
    // The embedded rotation starts 16 bytes into its parent, directly behind the head.
    const auto* child = reinterpret_cast<const S_PARTICLE_ROTATION*>(rig.record() + 16);
    std::memcpy(&row, child->rowBytes, sizeof row);
    EXPECT_EQ(row, &g_particleRotationOps[0]);

    TorqueTermPlan scaled;
    scaled.kind = 10;
    scaled.inner = rotTerm(0);
    RotRig termRig = rotRig(z64test::torqueTermRecord(scaled));
    ASSERT_TRUE(termRig.checkTerm());
    const S_TORQUE_TERM_OPS* termRow;
    termRig.term()->begin();
    std::memcpy(&termRow, termRig.term()->rowBytes, sizeof termRow);
    EXPECT_EQ(termRow, &g_torqueTermOps[10]);
    // A scaling term embeds its inner term 32 bytes in, and the row pointer lies another 8 bytes
    // behind the start of that term. The pointer is copied out because it is stored as bytes.
    std::memcpy(&termRow, termRig.record() + 32 + 8, sizeof termRow);
    EXPECT_EQ(termRow, &g_torqueTermOps[0]);
}

// Kind 6 turns the whole frame by the smallest turn that brings the chosen row onto the velocity.
// The turn is complete after one call, however short the step: dt is only 0.1 here and the quarter
// turn is still finished.
TEST(ParticleRotationTest, TurnTowardTheVelocity) {
    struct Case {
        const char* name;
        Vector4 v;
        Mat want;
    };
    // Row 0 (i) toward v; row 2 (k) is negated with it when v is opposite.
    const Mat start = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0.25f, 5, 6, 7, 1};
    // Small deviations and slow particles leave the frame as it is: (3, 0.001, 0) counts as
    // aligned, and (0.001, 0.001, 0) is too short to give a direction. For the opposite velocity
    // no single turning axis exists, so rows 0 and 2 change sign in all four components, 0.5
    // becoming -0.5, while row 1 stays.
    const Case cases[] = {
        {"already along v", {3, 0.001f, 0, 0}, start},
        {"too slow", {0.001f, 0.001f, 0, 0}, start},
        {"opposite", {-2, 0, 0, 0}, {-1, 0, 0, -0.5f, 0, 1, 0, 0, 0, 0, -1, -0.25f, 5, 6, 7, 1}},
        {"a quarter turn", {0, 4, 0, 0}, {0, 1, 0, 0.5f, -1, 0, 0, 0, 0, 0, 1, 0.25f, 5, 6, 7, 1}},
    };
    for (const Case& c : cases) {
        ParticleRotationPlan plan;
        plan.kind = 6;
        // The three entries name the matrix rows that act as i, j and k. Here row 0 is the one
        // that follows the velocity.
        plan.rows = {0, 1, 2};
        RotRig rig = rotRig(z64test::particleRotationRecord(plan));
        rig.setMatrix(kRotOrientation, start);
        rig.setVector(kRotVelocity, c.v);
        rig.apply(0.1f);
        // Exact comparison where no turn is expected, so that even a turn by a rounding error
        // would fail the case.
        if (c.want == start)
            EXPECT_EQ(rig.matrix(kRotOrientation), start) << c.name;
        else
            expectMatrixNear(rig.matrix(kRotOrientation), c.want, c.name);
    }
}

// Kind 7 builds the frame anew from the velocity instead of turning the old one. For (3, 0, 4, 2)
// the length is 5, so row 0 becomes (0.6, 0, 0.8) and takes the velocity's fourth component 2
// unscaled. Row 2 is the level vector (0.8, 0, -0.6), and row 1 is then (0, 1, 0). A vertical
// velocity has no unique level partner and needs a path of its own.
TEST(ParticleRotationTest, FrameFromTheVelocity) {
    struct Case {
        const char* name;
        Vector4 v;
        Mat want;
    };
    const Case cases[] = {
        // Level: row i along v, row k level, row j completing the frame.
        {"level", {3, 0, 4, 2}, {0.6f, 0, 0.8f, 2, 0, 1, 0, 0, 0.8f, 0, -0.6f, 0, 0, 0, 0, 1}},
        // Vertical: kind 6's turn of row 0 onto (0, 1, 0).
        {"vertical", {0, 3, 0, 0}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"still", {0, 0, 0, 0}, kRotIdentity},
    };
    for (const Case& c : cases) {
        ParticleRotationPlan plan;
        plan.kind = 7;
        RotRig rig = rotRig(z64test::particleRotationRecord(plan));
        rig.setVector(kRotVelocity, c.v);
        rig.apply(0.1f);
        expectMatrixNear(rig.matrix(kRotOrientation), c.want, c.name);
    }
}

// Both kinds turn an axis from the record onto the direction delivered by a source. They differ in
// what they turn and in which frame the axis is given, and the cases are chosen to tell the two
// apart.
TEST(ParticleRotationTest, FaceAndAlignWithTheSource) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::array<float, 3> axis;
        Vector4 direction;
        Mat start;
        Mat want;
    };
    // The position (1, 0, 0) separates the kinds: a quarter turn about z takes it to (0, 1, 0)
    // under kind 3, while kind 15 leaves it in place.
    const Mat moved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    // Directions only need a usable length, so (0, 2, 0) works like a unit vector and (0, 0.001,
    // 0) does nothing. Kind 15 also does nothing near alignment: the axis (0.03, 0.99955, 0) is
    // about 0.03 radians off the direction and stays. An axis that is almost opposite is left
    // alone as well and is not flipped as in kind 6.
    const Case cases[] = {
        // Kind 3 turns the whole matrix, the position row included.
        {"3 quarter turn",
         3,
         {1, 0, 0},
         {0, 2, 0, 0},
         moved,
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}},
        {"3 parallel", 3, {1, 0, 0}, {5, 0, 0, 0}, moved, moved},
        {"3 no direction", 3, {1, 0, 0}, {0, 0.001f, 0, 0}, moved, moved},
        // Kind 15 turns the axes only, about the axis in the particle's frame.
        {"15 quarter turn",
         15,
         {1, 0, 0},
         {0, 2, 0, 0},
         moved,
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}},
        {"15 in the cone", 15, {0.03f, 0.99955f, 0}, {0, 1, 0, 0}, moved, moved},
        {"15 opposite, in the cone", 15, {0, -0.9998f, 0.02f}, {0, 1, 0, 0}, moved, moved},
        {"15 axis in the frame",
         15,
         {0, 1, 0},
         {0, 1, 0, 0},
         kRotQuarterZ,
         // a' = (-1, 0, 0) turned onto (0, 1, 0): the frame turns back to the identity.
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}},
    };
    for (const Case& c : cases) {
        ParticleRotationPlan plan;
        plan.kind = c.kind;
        plan.axis = c.axis;
        plan.source = rotSlot();
        RotRig rig = rotRig(z64test::particleRotationRecord(plan));
        ASSERT_TRUE(rig.checkRotation()) << c.name;
        // The value is set after the check has passed and before apply, and it is reset at the end
        // of each pass, so every case sees its own direction.
        RotSlotValue slot(c.direction);
        rig.setMatrix(kRotOrientation, c.start);
        rig.apply(0.1f);
        if (c.want == c.start)
            EXPECT_EQ(rig.matrix(kRotOrientation), c.start) << c.name;
        else
            expectMatrixNear(rig.matrix(kRotOrientation), c.want, c.name);
    }
}

// These kinds take an angular velocity from a source or a program and pass it to the same
// integration as the first test, so the expected angles are arctangents too. With the slot at 2
// and dt at 0.5, kind 2 gives atan(0.5), because dt enters twice. Kind 14 gives atan(2 * 1.5 *
// 0.5) = atan(1.5).
TEST(ParticleRotationTest, SourceAndProgramVelocitiesIntegrate) {
    const float dt = 0.5f;
    struct Case {
        const char* name;
        ParticleLinkedRecord record;
        float angle;  // about z, atan of |u| dt
    };
    ParticleRotationPlan step;
    step.kind = 2;
    step.source = rotSlot();
    // Copying the plan keeps the slot source, so kind 14 differs from kind 2 only in its kind and
    // in the float that scales the value.
    ParticleRotationPlan scaled = step;
    scaled.kind = 14;
    scaled.particleFloat = kRotFloat;
    ParticleRotationPlan program;
    program.kind = 4;
    program.program =
        z64test::exprProgramRecord(z64test::assembleExpr(z64test::exprVectorConst(0, 0, 3, 0)));
    const Case cases[] = {
        // Kind 2 scales the value by dt before it integrates over dt.
        {"2 source step", z64test::particleRotationRecord(step), std::atan(2.0f * dt * dt)},
        {"14 source times s", z64test::particleRotationRecord(scaled), std::atan(2.0f * 1.5f * dt)},
        {"4 program", z64test::particleRotationRecord(program), std::atan(3.0f * dt)},
    };
    for (const Case& c : cases) {
        RotRig rig = rotRig(c.record);
        ASSERT_TRUE(rig.checkRotation()) << c.name;
        RotSlotValue slot({0, 0, 2, 0});
        // Only kind 14 refers to this float; the others must give their angle regardless of it.
        rig.setFloat(kRotFloat, 1.5f);
        rig.apply(dt);
        const Mat r = rig.matrix(kRotOrientation);
        EXPECT_NEAR(std::atan2(r[1], r[0]), c.angle, 1e-6f) << c.name;
    }

    ParticleRotationPlan axes;
    // Kind 5 does not integrate. Its program yields a matrix whose first three rows replace the
    // axes, fourth components included, while the position row is kept. The constants 9 and 8 mark
    // the two parts: the 9s must arrive and the 8s must not.
    axes.kind = 5;
    axes.program = z64test::exprProgramRecord(z64test::assembleExpr(
        z64test::exprMatrixConst({0, 1, 0, 9, -1, 0, 0, 9, 0, 0, 1, 9, 8, 8, 8, 8})));
    RotRig rig = rotRig(z64test::particleRotationRecord(axes));
    ASSERT_TRUE(rig.checkRotation());
    rig.setMatrix(kRotOrientation, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    rig.apply(dt);
    EXPECT_EQ(rig.matrix(kRotOrientation), (Mat{0, 1, 0, 9, -1, 0, 0, 9, 0, 0, 1, 9, 5, 6, 7, 1}));
}

// The rigid kinds first sum their torque terms, then update the angular velocity through the
// inertia, and last turn the orientation with the new velocity and refresh the inverse frame.
TEST(ParticleRotationTest, RigidKindsWithTheInertia) {
    const Mat r0 = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    Mat b0;
    // The frame field holds the rigid inverse of the orientation, and the step uses both, so the
    // starting values have to match each other.
    rigidInverse(b0.data(), r0.data());
    const float dt = 0.5f;
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::array<float, 3> inertia;
        std::vector<ParticleLinkedRecord> terms;
        Vector4 w;
        Vector4 want;
    };
    // For the constant torque, x becomes 0.5 * 2 / 2 = 0.5. The fourth component skips the
    // inertia: kind 13 gives 1 + 0.5 * 1 = 1.5, while kind 1 gives 1 + 0.5 * (1 + 1) = 2. Two
    // terms add up before the division, 0.5 * (2 + 2) / 4 = 0.5. With a zero inertia all four
    // components of w stay.
    const Case cases[] = {
        // No torque and an isotropic inertia: w stays (cross(w, l) = 0).
        {"13 free spin", 13, {2, 2, 2}, {}, {1, 2, 3, 0.5f}, {1, 2, 3, 0.5f}},
        // A constant torque on a body at rest: w += dt T / I; kind 1 adds dt (w.w + T.w).
        {"13 torque",
         13,
         {2, 2, 2},
         {rotTerm(0, {2, 4, 6, 1})},
         {0, 0, 0, 1},
         {0.5f, 1, 1.5f, 1.5f}},
        {"1 torque", 1, {2, 2, 2}, {rotTerm(0, {2, 4, 6, 1})}, {0, 0, 0, 1}, {0.5f, 1, 1.5f, 2}},
        {"13 two terms",
         13,
         {4, 4, 4},
         {rotTerm(0, {2, 0, 0, 0}), rotTerm(0, {2, 0, 0, 0})},
         {0, 0, 0, 0},
         {0.5f, 0, 0, 0}},
        // A singular inertia leaves w for the step.
        {"13 singular", 13, {0, 0, 0}, {rotTerm(0, {2, 4, 6, 1})}, {0, 0, 1, 0}, {0, 0, 1, 0}},
        {"1 singular", 1, {0, 0, 0}, {rotTerm(0, {2, 4, 6, 1})}, {0, 0, 1, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        ParticleRotationPlan plan;
        plan.kind = c.kind;
        plan.terms = c.terms;
        RotRig rig = rotRig(z64test::particleRotationRecord(plan));
        ASSERT_TRUE(rig.checkRotation()) << c.name;
        rig.setMatrix(kRotOrientation, r0);
        rig.setMatrix(kRotFrame, b0);
        rig.setVector(kRotAngular, c.w);
        // The inertia is three floats, one for each axis, so only 12 of the 16 bytes reserved for
        // it are written.
        std::memcpy(rig.at(kRotInertia), c.inertia.data(), 12);
        rig.apply(dt);
        const Vector4 w = rig.vector(kRotAngular);
        EXPECT_NEAR(w.x, c.want.x, 1e-5f) << c.name;
        EXPECT_NEAR(w.y, c.want.y, 1e-5f) << c.name;
        EXPECT_NEAR(w.z, c.want.z, 1e-5f) << c.name;
        EXPECT_NEAR(w.w, c.want.w, 1e-5f) << c.name;
        // R integrated by the new w, B its rigid inverse.
        Mat r = r0;
        // The expected orientation is integrated with the velocity read back after the step. This
        // fixes the order: turning with the old velocity would fail in the torque cases. It also
        // shows that the orientation still turns when a singular inertia leaves w alone.
        integrateOrientation(r.data(), w, dt);
        expectMatrixNear(rig.matrix(kRotOrientation), r, c.name);
        Mat b;
        rigidInverse(b.data(), r.data());
        expectMatrixNear(rig.matrix(kRotFrame), b, c.name);
    }
}

// These kinds combine orientation, local matrix, node, pivot and birth orientation into the world
// matrix. Each wraps a child that runs first, and kind 0 serves as the child that changes nothing.
TEST(ParticleRotationTest, ComposingKindsWriteTheWorldMatrix) {
    const Mat r = kRotQuarterZ;
    // Scale and translation together make R L differ from L R, so a swapped order cannot pass. The
    // 7s in the fourth components of the starting world matrix show which kinds clear them and
    // which keep them.
    const Mat l = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const Mat w0 = {1, 0, 0, 7, 0, 2, 0, 7, 0, 0, 3, 7, 4, 5, 6, 1};
    // E: a quarter turn about x.
    const Mat e = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    const Vector4 pivot = {1, 1, 0, 0.5f};
    S_EFFECT_TRANSFORM node{};
    // With the node, the position (5, 6, 7) is turned to (7, 6, -5) and shifted by (10, 20, 30),
    // which gives (17, 26, 25).
    const Mat nodeMatrix = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 20, 30, 1};
    // Its inverse with scaled rows (scaled back to unit length by kind 18).
    const Mat nodeInverse = {0, 0, 3, 0, 0, 2, 0, 0, -1, 0, 0, 0, 30, -20, -10, 1};
    std::memcpy(node.matrix, nodeMatrix.data(), 64);
    std::memcpy(node.inverse, nodeInverse.data(), 64);

    // a's 3x3 times b's, a's fourth row, 0 in the fourth components of the first three.
    auto upperTimes = [](const Mat& a, const Mat& b) {
        // Starting from a copy of a keeps its position row, as the loop writes only the first
        // three rows.
        Mat out = a;
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < 3; ++c)
                out[4 * row + c] =
                    a[4 * row] * b[c] + a[4 * row + 1] * b[4 + c] + a[4 * row + 2] * b[8 + c];
            out[4 * row + 3] = 0;
        }
        return out;
    };
    // Adds the pivot, expressed along the matrix's own rows, to the position row. For the quarter
    // turn the pivot (1, 1, 0) adds (0, 1, 0) and (-1, 0, 0), so (5, 6, 7) becomes (4, 7, 7), and
    // the last entry grows from 1 to 1.5. The loop reads rows 0 to 2 and writes row 3, so it can
    // work in place.
    auto pivotShift = [&](Mat m) {
        for (int c = 0; c < 3; ++c)
            m[12 + c] += pivot.x * m[c] + pivot.y * m[4 + c] + pivot.z * m[8 + c];
        m[15] += pivot.w;
        return m;
    };
    // The node's inverse with each axis row brought to unit length: (0, 0, 3) becomes (0, 0, 1)
    // and (0, 2, 0) becomes (0, 1, 0). Using the scaled rows instead would stretch the result.
    const Mat unitInverse = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 30, -20, -10, 1};
    struct Case {
        const char* name;
        ParticleLinkedRecord record;
        bool withNode;
        Mat want;
    };
    // A null node is a normal input. Kind 9 then yields the orientation alone, kind 10 leaves out
    // the last factor and kind 18 falls back to the result of kind 17.
    const Case cases[] = {
        {"8 R L", rotWrapping(8, rotRecord(0)), true, rotMultiply(r, l)},
        {"9 R node", rotWrapping(9, rotRecord(0)), true, rotMultiply(r, nodeMatrix)},
        {"9 without a node", rotWrapping(9, rotRecord(0)), false, r},
        {"10 R L node", rotWrapping(10, rotRecord(0)), true,
         rotMultiply(rotMultiply(r, l), nodeMatrix)},
        {"10 without a node", rotWrapping(10, rotRecord(0)), false, rotMultiply(r, l)},
        {"11 about the pivot", rotWrapping(11, rotWrapping(16, rotRecord(0))), true, pivotShift(r)},
        {"12 pivot offset", rotWrapping(12, rotRecord(0)), true, pivotShift(w0)},
        {"16 copy", rotWrapping(16, rotRecord(0)), true, r},
        {"17 birth", rotWrapping(17, rotRecord(0)), true, upperTimes(w0, e)},
        {"18 node and birth", rotWrapping(18, rotRecord(0)), true,
         upperTimes(upperTimes(w0, unitInverse), e)},
        {"18 without a node", rotWrapping(18, rotRecord(0)), false, upperTimes(w0, e)},
        // The child runs first: 16 inside 17 composes R then the birth turn.
        {"17 after 16", rotWrapping(17, rotWrapping(16, rotRecord(0))), true, upperTimes(r, e)},
    };
    for (const Case& c : cases) {
        RotRig rig = rotRig(c.record);
        ASSERT_TRUE(rig.checkRotation()) << c.name;
        rig.setMatrix(kRotOrientation, r);
        rig.setMatrix(kRotLocal, l);
        rig.setMatrix(kRotWorld, w0);
        rig.setMatrix(kRotBirth, e);
        rig.setVector(kRotPivot, pivot);
        rig.setNode(c.withNode ? &node : nullptr);
        rig.apply(0.1f);
        expectMatrixNear(rig.matrix(kRotWorld), c.want, c.name);
        // The orientation is only an input for these kinds. An exact comparison shows that they
        // left it alone.
        EXPECT_EQ(rig.matrix(kRotOrientation), r) << c.name;
    }
}

// Every term adds its torque to a running sum, so each case compares the difference to a starting
// value that is not zero. A term that overwrote the sum would fail.
TEST(ParticleRotationTest, TorqueTerms) {
    // R a quarter turn about z: (x, y, z) x R = (-y, x, z); B its inverse: (x, y, z) x B =
    // (y, -x, z).
    const Mat r = kRotQuarterZ;
    Mat b;
    rigidInverse(b.data(), r.data());
    // The fourth component 2 is independent of the first three and shows how a term treats it:
    // damping takes 0.5 * 2 = 1 from the sum, and the spring uses the difference 4 - 2 = 2.
    const Vector4 w = {1, 2, 3, 2};
    const Vector4 start = {10, 20, 30, 40};
    auto withSource = [](std::uint32_t kind, std::array<float, 4> vector) {
        TorqueTermPlan plan;
        plan.kind = kind;
        plan.vector = vector;
        plan.source = rotSlot();
        return z64test::torqueTermRecord(plan);
    };
    TorqueTermPlan program;
    program.kind = 8;
    program.program =
        z64test::exprProgramRecord(z64test::assembleExpr(z64test::exprVectorConst(1, 2, 3, 4)));
    TorqueTermPlan scaled;
    scaled.kind = 10;
    scaled.particleFloat = kRotFloat;
    scaled.inner = rotTerm(0, {1, 2, 3, 4});
    TorqueTermPlan unscaled = scaled;
    // An offset of -1 means that no particle float takes part, and the inner term is then added
    // unchanged even though the float in the particle is 1.5.
    unscaled.particleFloat = -1;
    TorqueTermPlan lever;
    lever.kind = 9;
    // The lever arm is crossed with the force from its acceleration terms. The force's fourth
    // component 5 must not reach the sum, which is why the expected fourth value is 0.
    lever.vector = {1, 0, 0, 0};
    lever.accelerationTerms = {rotForce({0, 0, 1, 5})};
    struct Case {
        const char* name;
        ParticleLinkedRecord record;
        Vector4 source;
        Vector4 adds;
    };
    // The cross products drop the fourth components: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1) and the
    // source's 9 disappears. In kind 11 the vector is first turned by R to (0, 1, 0), and crossing
    // that with (0, 0, 1) gives (1, 0, 0).
    const Case cases[] = {
        {"0 constant", rotTerm(0, {1, 2, 3, 4}), {}, {1, 2, 3, 4}},
        {"1 constant in the frame", rotTerm(1, {1, 2, 3, 4}), {}, {-2, 1, 3, 4}},
        // q = w x B = (2, -1, 3); p = g q = (2, -2, 9); -(p x R) = (-2, -2, -9); -g_w w.w = -1.
        {"2 damping", rotTerm(2, {1, 2, 3, 0.5f}), {}, {-2, -2, -9, -1}},
        {"3 source", withSource(3, {}), {1, 2, 3, 4}, {1, 2, 3, 4}},
        // d = u - w = (1, 0, 0, 2); d x B = (0, -1, 0); g: (0, -2, 0); x R: (2, 0, 0); g_w d.w.
        {"4 spring", withSource(4, {1, 2, 3, 0.5f}), {2, 2, 3, 4}, {2, 0, 0, 1}},
        {"5 cross", withSource(5, {1, 0, 0, 0}), {0, 1, 0, 9}, {0, 0, 1, 0}},
        {"6 source in the frame", withSource(6, {}), {1, 2, 3, 4}, {-2, 1, 3, 4}},
        {"8 program", z64test::torqueTermRecord(program), {}, {1, 2, 3, 4}},
        // The lever arm (1, 0, 0) x R = (0, 1, 0) with the force (0, 0, 1).
        {"9 lever", z64test::torqueTermRecord(lever), {}, {1, 0, 0, 0}},
        {"10 scaled", z64test::torqueTermRecord(scaled), {}, {1.5f, 3, 4.5f, 6}},
        {"10 unscaled", z64test::torqueTermRecord(unscaled), {}, {1, 2, 3, 4}},
        {"11 cross in the frame", withSource(11, {1, 0, 0, 0}), {0, 0, 1, 9}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RotRig rig = rotRig(c.record);
        EXPECT_TRUE(rig.checkTerm()) << c.name;
        // The slot is set for each case, also for terms without a source, which must come out the
        // same regardless of it.
        RotSlotValue slot(c.source);
        rig.setMatrix(kRotOrientation, r);
        rig.setMatrix(kRotFrame, b);
        rig.setVector(kRotAngular, w);
        rig.setFloat(kRotFloat, 1.5f);
        const Vector4 sum = rig.evaluate(start);
        EXPECT_NEAR(sum.x - start.x, c.adds.x, 1e-5f) << c.name;
        EXPECT_NEAR(sum.y - start.y, c.adds.y, 1e-5f) << c.name;
        EXPECT_NEAR(sum.z - start.z, c.adds.z, 1e-5f) << c.name;
        EXPECT_NEAR(sum.w - start.w, c.adds.w, 1e-5f) << c.name;
    }
}

// The noise is sampled at time times frequency, 3 * 0.5 = 1.5, with a seed hashed from the
// particle's index, and is then scaled by the amplitude 2. Particles of the same age therefore get
// different torques.
TEST(ParticleRotationTest, NoiseTorqueUsesTheParticlesIndex) {
    // A fixed seed makes the noise table the same on every run. Without it the last inequality
    // could depend on what earlier tests drew.
    z64test::resetEffectRandom(7);
    TorqueTermPlan plan;
    plan.kind = 7;
    plan.octaves = 3;
    plan.frequency = 0.5f;
    plan.amplitude = 2.0f;
    RotRig rig = rotRig(z64test::torqueTermRecord(plan));
    ASSERT_TRUE(rig.checkTerm());
    rig.setFloat(kRotTime, 3.0f);
    const Vector4 sum = rig.evaluate({1, 1, 1, 1});
    // The table exists once the term began; the particle is the third of its block.
    Vector4 n;
    // This has to come after evaluate, whose begin call builds the table. Computed earlier, the
    // expected value would not come from the same table.
    curveVectorNoiseSum(n, 1.5f, 3, static_cast<std::int32_t>(noiseHash1(2)));
    EXPECT_FLOAT_EQ(sum.x, 1 + 2 * n.x);
    EXPECT_FLOAT_EQ(sum.y, 1 + 2 * n.y);
    EXPECT_FLOAT_EQ(sum.z, 1 + 2 * n.z);
    EXPECT_FLOAT_EQ(sum.w, 1 + 2 * n.w);
    Vector4 other;
    // The same sample for index 0 has to differ, otherwise the equalities above would also hold if
    // the index were ignored.
    curveVectorNoiseSum(other, 1.5f, 3, static_cast<std::int32_t>(noiseHash1(0)));
    EXPECT_NE(other.x, n.x);
    // More octaves than the check admits are refused.
    plan.octaves = 17;
    EXPECT_FALSE(rotRig(z64test::torqueTermRecord(plan)).checkTerm());
}

// The check reports the byte ranges that begin will write to. A record linked from elsewhere gets
// a span of its own, and it is reported before the record that refers to it.
TEST(ParticleRotationTest, CheckReportsTheRecordsTheRuntimeWrites) {
    ParticleRotationPlan plan;
    plan.kind = 8;
    ParticleRotationPlan rigid;
    rigid.kind = 13;
    rigid.terms = {rotTerm(0, {1, 0, 0, 0})};
    plan.child = z64test::particleRotationRecord(rigid);
    RotRig rig = rotRig(z64test::particleRotationRecord(plan));
    RotRecordingSpans spans;
    // Has to be set before the check, since the recorder subtracts it from every address it
    // receives.
    spans.base = rig.block.data();
    ASSERT_TRUE(rig.checkRotation(&spans));
    // The outer record (16 + the child's 24 bytes) and the appended term; the embedded child
    // lies inside the outer record's span.
    const auto at = static_cast<std::ptrdiff_t>(rig.recordAt);
    ASSERT_EQ(spans.writtenSpans.size(), 2u);
    EXPECT_EQ(spans.writtenSpans[0], (std::pair<std::ptrdiff_t, std::uint64_t>{at + 40, 32}));
    EXPECT_EQ(spans.writtenSpans[1], (std::pair<std::ptrdiff_t, std::uint64_t>{at, 40}));
    EXPECT_TRUE(spans.readOnlySpans.empty());
}

// Runs the check from the top of a whole system block, down through group, motion, composing
// rotation and rigid rotation to the torque terms and the acceleration term under the lever. It
// shows that the outer check reaches the innermost records with the right layout.
TEST(ParticleRotationTest, BlockCheckAcceptsARotationBehindAMotion) {
    // The layout moved past the sprite particle's fixed fields.
    RotFields fields = rotAllFields();
    // Every offset moves by 128 bytes, and the particle size below grows by the same amount.
    // Without the larger size the last fields would lie outside the record.
    for (auto& f : fields) f.second += 128;
    TorqueTermPlan lever;
    lever.kind = 9;
    lever.vector = {1, 0, 0, 0};
    lever.accelerationTerms = {rotForce({0, 0, 1, 0})};
    ParticleRotationPlan rigid;
    rigid.kind = 13;
    rigid.terms = {rotTerm(0, {1, 0, 0, 0}), z64test::torqueTermRecord(lever)};
    z64test::ParticleMotionPlan motion;
    motion.kind = 9;
    motion.rotation = rotWrapping(8, z64test::particleRotationRecord(rigid));
    z64test::ParticleGroupPlan group;
    group.particleSize = kRotParticleBytes + 128;
    group.fields = fields;
    group.motion = z64test::particleMotionRecord(motion);
    const std::vector<std::uint8_t> block =
        z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& writer) {
            return std::vector<std::size_t>{z64test::placeParticleGroup(writer, group).record};
        });
    EXPECT_TRUE(checkParticleSystemBlock(block.data(), block.size()));
    // Without the inertia the rigid module is refused, and the block with it.
    group.fields.erase(std::find_if(group.fields.begin(), group.fields.end(),
                                    [](const auto& f) { return f.first == 16; }));
    // The second block differs from the first only in the erased attribute, so the refusal can be
    // put down to the missing inertia.
    const std::vector<std::uint8_t> refused =
        z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& writer) {
            return std::vector<std::size_t>{z64test::placeParticleGroup(writer, group).record};
        });
    EXPECT_FALSE(checkParticleSystemBlock(refused.data(), refused.size()));
}

// The plans are filled with every part that some kind may need, so one plan serves the whole loop.
// The loops run to the kind counts, which makes a newly added kind show up here at once.
TEST(ParticleRotationTest, CheckAcceptsEveryKind) {
    // The type of a program's result has to suit the kind. Rotation kind 5 takes a matrix, the
    // others that run a program take a vector.
    auto program = [](bool matrix) {
        return z64test::exprProgramRecord(
            z64test::assembleExpr(matrix ? z64test::exprMatrixConst(std::vector<float>(
                                               kRotIdentity.begin(), kRotIdentity.end()))
                                         : z64test::exprVectorConst(0, 0, 1, 0)));
    };
    for (std::uint32_t kind = 0; kind < kParticleRotationKindCount; ++kind) {
        ParticleRotationPlan plan;
        plan.kind = kind;
        plan.terms = {rotTerm(0, {1, 0, 0, 0})};
        plan.source = rotSlot();
        plan.program = program(kind == 5);
        plan.child = rotRecord(0);
        EXPECT_TRUE(rotRig(z64test::particleRotationRecord(plan)).checkRotation()) << kind;
    }
    for (std::uint32_t kind = 0; kind < kTorqueTermKindCount; ++kind) {
        TorqueTermPlan plan;
        plan.kind = kind;
        plan.source = rotSlot();
        plan.program = program(false);
        plan.accelerationTerms = {rotForce({0, -9.8f, 0, 0})};
        plan.inner = rotTerm(1);
        EXPECT_TRUE(rotRig(z64test::torqueTermRecord(plan)).checkTerm()) << kind;
    }
}

// Each case takes a record that would pass and spoils one thing, so a refusal points to one rule.
// The accepted forms at the end sit just inside the same limits.
TEST(ParticleRotationTest, CheckRefusesDamagedRecords) {
    // Builds a valid rigid record and lets the caller alter the plan before it is written. Called
    // with an empty lambda it gives the sound record, used for the missing attributes and for the
    // passing case.
    auto rigidWith = [](auto mend) {
        ParticleRotationPlan plan;
        plan.kind = 13;
        plan.terms = {rotTerm(0, {1, 0, 0, 0})};
        mend(plan);
        return z64test::particleRotationRecord(plan);
    };
    auto rowsOf = [](std::array<std::uint8_t, 3> rows, std::uint32_t kind = 6) {
        ParticleRotationPlan plan;
        plan.kind = kind;
        plan.rows = rows;
        return z64test::particleRotationRecord(plan);
    };
    // The count includes the innermost record: chain(1) is a bare kind 0, and chain(9) is eight
    // wrappers around it. Eight levels pass and nine are refused.
    auto chain = [](std::uint32_t levels) {
        ParticleLinkedRecord r = rotRecord(0);
        for (std::uint32_t i = 1; i < levels; ++i) r = rotWrapping(16, r);
        return r;
    };
    ParticleRotationPlan badProgram;
    badProgram.kind = 4;
    badProgram.program = z64test::exprProgramRecord(
        z64test::assembleExpr(z64test::exprRaw(z64test::ExprSection::Vector, 40)));
    // The copy is only a starting point; kind and program are both replaced, so the bad opcode
    // does not carry over and the short size is the one fault left.
    ParticleRotationPlan longProgram = badProgram;
    longProgram.kind = 5;
    longProgram.program = z64test::exprProgramRecord(z64test::assembleExpr(
        z64test::exprMatrixConst(std::vector<float>(kRotIdentity.begin(), kRotIdentity.end()))));
    longProgram.faults.size = 16 + 12 + 8;  // the program's constant lies behind
    ParticleRotationPlan floatOutside;
    floatOutside.kind = 14;
    floatOutside.source = rotSlot();
    // The offset 430 lies inside the particle, but the float's four bytes would end at 434, past
    // the 432 bytes. The check has to count the width and not just the start.
    floatOutside.particleFloat = kRotParticleBytes - 2;
    ParticleRotationPlan shortChild;
    shortChild.kind = 8;
    shortChild.child = rotWrapping(16, rotRecord(0));
    // The outer record claims 40 bytes, of which 16 are its head, so only 24 are left for a child
    // that takes 32.
    shortChild.faults.size = 40;  // the child needs 16 + 32
    ParticleRotationPlan longChild;
    longChild.kind = 16;
    ParticleRotationPlan bigChild;
    bigChild.faults.size = 24;
    longChild.child = z64test::particleRotationRecord(bigChild);
    // Here the child itself claims too much. The parent leaves 32 - 16 = 16 bytes, fewer than the
    // 24 in the child's size word.
    longChild.faults.size = 32;  // the child says 24
    ParticleRotationPlan badKindWord;
    badKindWord.kind = 0;
    // The record is laid out as kind 0 and only its kind word is overwritten, so nothing but the
    // number can cause the refusal.
    badKindWord.faults.kindWord = 19;

    TorqueTermPlan badTermKind;
    badTermKind.kind = 0;
    badTermKind.faults.kindWord = 12;
    TorqueTermPlan innerBadKind;
    innerBadKind.kind = 10;
    // The outer term is sound, so the fault is found only if the check descends into the embedded
    // one.
    innerBadKind.inner = z64test::torqueTermRecord(badTermKind);
    TorqueTermPlan innerTooLong;
    innerTooLong.kind = 10;
    innerTooLong.inner = rotTerm(0);
    innerTooLong.faults.size = 56;  // the inner term needs 32 + 32
    TorqueTermPlan leverOutside;
    leverOutside.kind = 9;
    leverOutside.accelerationTerms = {rotForce({0, 0, 1, 0})};
    // Each entry pairs the position in the list with the offset to store there. An offset of 1 <<
    // 20, about a million bytes, leads far past the end of this small block.
    leverOutside.faults.entries = {{0, 1 << 20}};
    TorqueTermPlan sourceOutside;
    sourceOutside.kind = 3;
    sourceOutside.source = rotSlot();
    sourceOutside.faults.size = 48;  // the source needs 32 + 20
    TorqueTermPlan noTime;
    // The noise term needs the particle's time. The record is sound, and it is refused because its
    // case drops attribute 3 from the layout.
    noTime.kind = 7;

    struct Case {
        const char* name;
        ParticleLinkedRecord record;
        bool torque;
        RotFields fields;
    };
    // Entries in a term list must be nonzero, aligned and inside the block on both sides, so 0, 6
    // and offsets of a million bytes in either direction all appear. Row numbers stop at 2, which
    // makes 3 the first bad value. The cases built with rotWithout pair a sound record with a
    // layout that lacks one attribute the kind needs.
    const Case cases[] = {
        {"rotation kind 19", z64test::particleRotationRecord(badKindWord), false, rotAllFields()},
        {"torque kind 12", z64test::torqueTermRecord(badTermKind), true, rotAllFields()},
        {"embedded torque kind 12", z64test::torqueTermRecord(innerBadKind), true, rotAllFields()},
        {"child outside its parent", z64test::particleRotationRecord(shortChild), false,
         rotAllFields()},
        {"child's size past its parent", z64test::particleRotationRecord(longChild), false,
         rotAllFields()},
        {"embedded term past its parent", z64test::torqueTermRecord(innerTooLong), true,
         rotAllFields()},
        {"source past its parent", z64test::torqueTermRecord(sourceOutside), true, rotAllFields()},
        {"term entry zero", rigidWith([](ParticleRotationPlan& p) {
             p.faults.entries = {{0, 0}};
         }),
         false, rotAllFields()},
        {"term entry outside the block", rigidWith([](ParticleRotationPlan& p) {
             p.faults.entries = {{0, -(1 << 20)}};
         }),
         false, rotAllFields()},
        {"term entry misaligned", rigidWith([](ParticleRotationPlan& p) {
             p.faults.entries = {{0, 6}};
         }),
         false, rotAllFields()},
        {"term count past the size word",
         rigidWith([](ParticleRotationPlan& p) { p.faults.count = 2; }), false, rotAllFields()},
        {"term count past the limit", rigidWith([](ParticleRotationPlan& p) {
             // One more than the limit of 64; the list with exactly 64 terms is accepted further
             // down.
             p.terms = std::vector<ParticleLinkedRecord>(65, rotTerm(0));
         }),
         false, rotAllFields()},
        {"acceleration term outside the block", z64test::torqueTermRecord(leverOutside), true,
         rotAllFields()},
        {"row i 3", rowsOf({3, 1, 2}), false, rotAllFields()},
        {"row k 7", rowsOf({0, 1, 7}, 7), false, rotAllFields()},
        {"row j 255", rowsOf({0, 255, 2}, 7), false, rotAllFields()},
        {"program opcode past its section", z64test::particleRotationRecord(badProgram), false,
         rotAllFields()},
        {"program past its record", z64test::particleRotationRecord(longProgram), false,
         rotAllFields()},
        {"particle float outside the record", z64test::particleRotationRecord(floatOutside), false,
         rotAllFields()},
        {"eight levels", chain(9), false, rotAllFields()},
        {"no orientation", rowsOf({0, 1, 2}), false, rotWithout(7)},
        {"no velocity", rowsOf({0, 1, 2}, 7), false, rotWithout(10)},
        {"no inertia", rigidWith([](ParticleRotationPlan&) {}), false, rotWithout(16)},
        {"no inertia frame", rigidWith([](ParticleRotationPlan&) {}), false, rotWithout(8)},
        {"no local matrix", rotWrapping(8, rotRecord(0)), false, rotWithout(12)},
        {"no world matrix", rotWrapping(16, rotRecord(0)), false, rotWithout(5)},
        {"no pivot", rotWrapping(12, rotRecord(0)), false, rotWithout(15)},
        {"no birth orientation", rotWrapping(17, rotRecord(0)), false, rotWithout(18)},
        {"no time value", z64test::torqueTermRecord(noTime), true, rotWithout(3)},
        {"no angular velocity", rotTerm(2), true, rotWithout(11)},
        {"no orientation for a term", rotTerm(1), true, rotWithout(7)},
    };
    for (const Case& c : cases) {
        RotRig rig = rotRig(c.record, c.fields);
        EXPECT_FALSE(c.torque ? rig.checkTerm() : rig.checkRotation()) << c.name;
    }
    // The mended forms pass.
    EXPECT_TRUE(rotRig(chain(8)).checkRotation());
    // The node attribute may be absent altogether, unlike the other attributes, which matches kind
    // 9 falling back to the bare orientation when there is no node.
    EXPECT_TRUE(rotRig(rotWrapping(9, rotRecord(0)), rotWithout(27)).checkRotation());
    // The rows may come in any order as long as each number is below 3.
    EXPECT_TRUE(rotRig(rowsOf({2, 0, 1}, 7)).checkRotation());
    EXPECT_TRUE(rotRig(rigidWith([](ParticleRotationPlan&) {})).checkRotation());
    EXPECT_TRUE(rotRig(rigidWith([](ParticleRotationPlan& p) {
                    p.terms = std::vector<ParticleLinkedRecord>(64, rotTerm(0));
                })).checkRotation());
    // Too few bytes for the head, or a misaligned record.
    RotRig rig = rotRig(rotRecord(0));
    // The head alone takes 16 bytes, so with 12 available the check has to refuse before it reads
    // the whole head.
    EXPECT_FALSE(checkParticleRotation(rig.record(), 12, rig.bounds()));
    // The length shrinks by the same 2 bytes, so the range still ends at the end of the block and
    // does not run past it.
    EXPECT_FALSE(checkParticleRotation(rig.record() + 2, rig.available() - 2, rig.bounds()));
    // Starting at depth 8 refuses even a bare record. This is the same limit as in the chains,
    // where the innermost of eight levels is checked at depth 7.
    EXPECT_FALSE(checkParticleRotation(rig.record(), rig.available(), rig.bounds(nullptr, 8)));
}

}  // namespace
}  // namespace particle_rotation_test
}  // namespace mgfx
