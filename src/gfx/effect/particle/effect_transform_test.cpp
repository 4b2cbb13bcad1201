// Transform nodes over hand-built records and recording attachments: rotation modes with their
// scale and position sources, the velocity of the frame, followed matrices, re-binding from a
// container's slots, and the axis rotation.
#include "gfx/effect/particle/effect_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/effect/effect_container.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_frame_records.h"
#include "testing/recording_attachment.h"

namespace effect_transform_test {

using mgfx::IModelAttachment;
using mgfx::S_EFFECT_TRANSFORM;
using z64test::RecordingAttachment;
using z64test::TransformNodePlan;

// A node record 4 bytes into its buffer, so that its pointer fields are not 8-byte aligned.
class NodeBuffer {
public:
    explicit NodeBuffer(const TransformNodePlan& plan) {
        z64test::ParticleBlockWriter w;
        w.reserve(4);
        w.place(z64test::transformNodeRecord(plan), 4);
        m_bytes = w.bytes();
    }
    S_EFFECT_TRANSFORM* operator->() { return node(); }
    S_EFFECT_TRANSFORM* node() { return reinterpret_cast<S_EFFECT_TRANSFORM*>(m_bytes.data() + 4); }

private:
    std::vector<std::uint8_t> m_bytes;
};

TransformNodePlan composedPlan(std::uint32_t scale, std::uint32_t rotation,
                               std::uint32_t position) {
    TransformNodePlan plan;
    plan.scaleSource = scale;
    plan.rotationMode = rotation;
    plan.positionSource = position;
    return plan;
}

IModelAttachment* asAttachment(RecordingAttachment& a) { return &a; }

bool anyNonZero(const float* m) {
    for (int i = 0; i < 16; ++i)
        if (m[i] != 0.0f) return true;
    return false;
}

void expectMatrix(const float* actual, const Matrix4& expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected.m[i], tolerance) << "entry " << i;
}

constexpr Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
constexpr Matrix4 kZero{};

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = kIdentity;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Quarter turn about z (x axis to y) at (1, 2, 3).
constexpr Matrix4 kTurnedAt123{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}};

TEST(EffectTransform, RotationModesWithScaleAndPositionSources) {
    // S1: axes y, -x, z scaled by 2, 3, 4 at (1, 2, 3), on node 7 of the first attachment.
    const Matrix4 s1{{0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}};
    const Matrix4 s2Scaled{{5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 7, 8, 9, 1}};
    const float nearZ = 3.001f - 3.0f;  // a z offset whose square is below 1.1920929e-05
    struct Case {
        const char* what;
        std::uint32_t scale, rotation, position;
        bool sameSource;  // the second attachment is the first, at the same node
        Matrix4 s2;       // on node 9 of the second attachment
        Matrix4 out;      // worked by hand
        float distance;   // 99 when not written
        bool secondAsked;
    };
    const Case cases[] = {
        {"0: identity", 0, 0, 0, false, s2Scaled, kIdentity, 99, false},
        {"0: scaled by S1, at S1",
         1,
         0,
         1,
         false,
         s2Scaled,
         {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
         99,
         false},
        {"1 with scale 1: S1's axes as they are", 1, 1, 1, false, s2Scaled, s1, 99, false},
        {"1 with scale 0: unit axes, at S2",
         0,
         1,
         2,
         false,
         s2Scaled,
         {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}},
         99,
         true},
        {"1 scaled by S2",
         2,
         1,
         0,
         false,
         s2Scaled,
         {{0, 5, 0, 0, -5, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1}},
         99,
         true},
        {"2 with scale 2: S2's axes, at S1",
         2,
         2,
         1,
         false,
         s2Scaled,
         {{5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 1, 2, 3, 1}},
         99,
         true},
        {"2 with scale 1: S2's unit axes scaled by S1",
         1,
         2,
         0,
         false,
         s2Scaled,
         {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
         99,
         true},
        {"3: S2 straight along z keeps the axes",
         0,
         3,
         1,
         false,
         translation(1, 2, 8),
         {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
         5,
         true},
        {"3: S2 straight behind flips x and z",
         0,
         3,
         1,
         false,
         translation(1, 2, -2),
         {{0, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1}},
         5,
         true},
        // z turned to +x about y: S1's rows as they are times the quarter turn.
        {"3: S2 to the side turns z towards it",
         0,
         3,
         2,
         false,
         translation(4, 2, 3),
         {{0, 2, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 4, 2, 3, 1}},
         3,
         true},
        {"3: the same attachment and node",
         0,
         3,
         0,
         true,
         s2Scaled,
         {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
         0,
         false},
        {"3: S2 nearer than the tolerance",
         0,
         3,
         1,
         false,
         translation(1, 2, 3 + nearZ),
         {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
         nearZ * nearZ,
         true},
        // y = -x; x = y x d normalized = -z; z = x x y = +y, towards S2; distance d . z.
        {"4: turns about y towards S2",
         0,
         4,
         1,
         false,
         translation(-1, 6, 3),
         {{0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 2, 3, 1}},
         4,
         true},
        {"4: S2 nearer than the tolerance",
         0,
         4,
         1,
         false,
         translation(1, 2, 3 + nearZ),
         {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
         nearZ * 4,
         true},
        // No direction to turn to; without the guard the axes would be NaN.
        {"4: S2 on S1's y axis keeps the axes",
         0,
         4,
         1,
         false,
         translation(-2, 2, 3),
         {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
         0,
         true},
        {"4: the same attachment and node",
         1,
         4,
         1,
         true,
         s2Scaled,
         {{0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
         0,
         false},
        {"5: identity axes, scaled",
         1,
         5,
         1,
         false,
         s2Scaled,
         {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
         99,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingAttachment first;
        RecordingAttachment second;
        first.setNode(7, s1);
        second.setNode(9, c.s2);
        TransformNodePlan plan = composedPlan(c.scale, c.rotation, c.position);
        plan.source1Node = 7;
        plan.source2Node = c.sameSource ? 7 : 9;
        NodeBuffer node(plan);
        node->setSource1Pointer(asAttachment(first));
        node->setSource2Pointer(asAttachment(c.sameSource ? first : second));
        node->distance = 99.0f;
        float out[16];
        node->compose(out);
        expectMatrix(out, c.out);
        EXPECT_FLOAT_EQ(node->distance, c.distance);
        EXPECT_EQ(!second.asked.empty(), c.secondAsked);
        for (std::uint32_t asked : first.asked) EXPECT_EQ(asked, 7u);
        for (std::uint32_t asked : second.asked) EXPECT_EQ(asked, 9u);
    }
}

TEST(EffectTransform, MissingAttachmentsReadAsIdentity) {
    NodeBuffer node(composedPlan(2, 3, 2));
    float out[16];
    node->compose(out);
    expectMatrix(out, kIdentity);
    EXPECT_EQ(node->distance, 0.0f);  // both null: the same source
}

// Velocity: (I - previous x new inverse) / dt. Previous kTurnedAt123, new a translation by
// (4, 5, 6): the product keeps the turned axes at (-3, -3, -3), so (I - product) / 0.5 is below.
constexpr Matrix4 kTurnedToMovedVelocity{{2, -2, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 6, 6, 6, 0}};

TEST(EffectTransform, UpdateGivesTheVelocityOfTheFrame) {
    RecordingAttachment a;
    a.setNode(0, kTurnedAt123);
    NodeBuffer node(composedPlan(1, 1, 1));
    node->setSource1(asAttachment(a));
    expectMatrix(node->matrix, kTurnedAt123);
    expectMatrix(node->velocity, kZero);

    a.setNode(0, translation(4, 5, 6));
    node->update(0.5f);
    expectMatrix(node->matrix, translation(4, 5, 6));
    expectMatrix(node->inverse, translation(-4, -5, -6));
    expectMatrix(node->velocity, kTurnedToMovedVelocity);

    // After a move, dt 0 (or less) gives no velocity.
    for (float dt : {0.0f, -1.0f}) {
        SCOPED_TRACE(dt);
        a.setNode(0, translation(0, 0, 5));
        node->update(0.5f);
        ASSERT_TRUE(anyNonZero(node->velocity));
        a.setNode(0, translation(0, 0, dt - 7));
        node->update(dt);
        expectMatrix(node->matrix, translation(0, 0, dt - 7));
        expectMatrix(node->inverse, translation(0, 0, 7 - dt));
        expectMatrix(node->velocity, kZero);
    }

    // A singular matrix leaves the inverse as it was.
    a.setNode(0, Matrix4{{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1}});
    node->update(0.0f);
    EXPECT_EQ(node->matrix[12], 9.0f);
    expectMatrix(node->inverse, translation(0, 0, 8));
}

TEST(EffectTransform, CopiedNodeFollowsTheFirstMatrixItIsGiven) {
    TransformNodePlan plan;
    plan.kind = mgfx::EFFECT_TRANSFORM_COPIED;
    NodeBuffer node(plan);
    Matrix4 followed = kTurnedAt123;
    node->setSourceMatrix(followed.m, 0.5f);
    EXPECT_EQ(node->followedMatrix(), followed.m);
    expectMatrix(node->matrix, followed);
    expectMatrix(node->velocity, kZero);
    expectMatrix(node->inverse, Matrix4{{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1}});

    const Matrix4 next = translation(4, 5, 6);
    node->setSourceMatrix(next.m, 0.5f);
    EXPECT_EQ(node->followedMatrix(), followed.m);
    expectMatrix(node->matrix, next);
    expectMatrix(node->velocity, kTurnedToMovedVelocity);

    // update copies the followed matrix: (4, 5, 6) to (0, 0, 1) in 0.25 s.
    followed = translation(0, 0, 1);
    node->update(0.25f);
    expectMatrix(node->matrix, followed);
    expectMatrix(node->velocity, Matrix4{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -16, -20, -20, 0}});

    // Without dt the matrix given becomes the one followed.
    node->setSourceMatrix(next.m, 0.0f);
    EXPECT_EQ(node->followedMatrix(), next.m);
    expectMatrix(node->velocity, kZero);

    // Without a followed matrix the current one stays.
    node->setSource1Pointer(nullptr);
    float out[16];
    node->copySource(out);
    expectMatrix(out, next);
}

TEST(EffectTransform, SetSource1UpdatesOnlyOnAChange) {
    RecordingAttachment a;
    RecordingAttachment b;
    a.setNode(0, kTurnedAt123);
    b.setNode(0, translation(4, 5, 6));
    NodeBuffer node(composedPlan(1, 1, 1));
    node->setSource1(asAttachment(a));
    expectMatrix(node->matrix, kTurnedAt123);

    a.setNode(0, translation(1, 1, 1));
    node->setSource1(asAttachment(a));
    expectMatrix(node->matrix, kTurnedAt123);

    node->update(0.5f);
    ASSERT_TRUE(anyNonZero(node->velocity));
    node->setSource1(asAttachment(b));
    EXPECT_EQ(node->source1(), asAttachment(b));
    expectMatrix(node->matrix, translation(4, 5, 6));
    expectMatrix(node->velocity, kZero);
}

TEST(EffectTransform, RebindResolvesTheContainerSlots) {
    RecordingAttachment a;
    RecordingAttachment b;
    RecordingAttachment c;
    a.setNode(3, kTurnedAt123);
    b.setNode(4, translation(4, 5, 6));
    c.setNode(4, translation(7, 8, 9));
    mgfx::CEffectContainer container;
    container.setContext(2, &a);
    container.setContext(5, &b);

    TransformNodePlan plan = composedPlan(1, 1, 2);
    plan.source1Slot = 2;
    plan.source1Node = 3;
    plan.source2Slot = 5;
    plan.source2Node = 4;
    NodeBuffer node(plan);
    EXPECT_TRUE(node->rebind(container));
    EXPECT_EQ(node->source1(), asAttachment(a));
    EXPECT_EQ(node->source2(), asAttachment(b));
    expectMatrix(node->matrix, Matrix4{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}});

    // Unchanged slots: no update, even though the attachment moved.
    a.setNode(3, kIdentity);
    EXPECT_FALSE(node->rebind(container));
    EXPECT_EQ(node->matrix[0], 0.0f);

    // A changed slot: both stored, updated with dt 0.
    node->update(0.5f);
    ASSERT_TRUE(anyNonZero(node->velocity));
    container.setContext(5, &c);
    EXPECT_TRUE(node->rebind(container));
    EXPECT_EQ(node->source1(), asAttachment(a));
    EXPECT_EQ(node->source2(), asAttachment(c));
    expectMatrix(node->matrix, translation(7, 8, 9));
    expectMatrix(node->velocity, kZero);

    // A negative slot, or one past the slots, is no attachment.
    node->source2Slot = -1;
    node->source1Slot = static_cast<std::int32_t>(mgfx::CEffectContainer::kContextCount);
    EXPECT_TRUE(node->rebind(container));
    EXPECT_EQ(node->source1(), nullptr);
    EXPECT_EQ(node->source2(), nullptr);
    expectMatrix(node->matrix, kIdentity);
    EXPECT_FALSE(node->rebind(container));
}

TEST(EffectTransform, RebindNeverGivesACopiedNodeAnAttachmentToFollow) {
    RecordingAttachment a;
    mgfx::CEffectContainer container;
    container.setContext(2, &a);
    TransformNodePlan plan;
    plan.kind = mgfx::EFFECT_TRANSFORM_COPIED;
    plan.source1Slot = 2;
    NodeBuffer node(plan);
    EXPECT_FALSE(node->rebind(container));
    EXPECT_EQ(node->followedMatrix(), nullptr);

    // A followed matrix is dropped like any pointer the slots do not give.
    const Matrix4 followed = translation(1, 2, 3);
    node->setSourceMatrix(followed.m, 0.0f);
    EXPECT_TRUE(node->rebind(container));
    EXPECT_EQ(node->followedMatrix(), nullptr);
    expectMatrix(node->matrix, followed);
}

TEST(AxisRotationMatrix, RotatesAboutTheNormalizedAxis) {
    // Rows are the images of the unit axes: e c + (k x e) s + k (k . e)(1 - c), k = (1, 2, 2)/3.
    const double angle = 0.7;
    const double k[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    const float axis[3] = {1, 2, 2};
    float r[16];
    mgfx::axisRotationMatrix(r, axis, static_cast<float>(std::sin(angle)),
                             static_cast<float>(std::cos(angle)));
    for (int i = 0; i < 3; ++i) {
        double e[3] = {0, 0, 0};
        e[i] = 1;
        const double kxe[3] = {k[1] * e[2] - k[2] * e[1], k[2] * e[0] - k[0] * e[2],
                               k[0] * e[1] - k[1] * e[0]};
        for (int j = 0; j < 3; ++j) {
            const double expected = e[j] * std::cos(angle) + kxe[j] * std::sin(angle) +
                                    k[j] * k[i] * (1 - std::cos(angle));
            EXPECT_NEAR(r[4 * i + j], expected, 1e-6) << i << ", " << j;
        }
        EXPECT_EQ(r[4 * i + 3], 0.0f);
    }
    EXPECT_EQ(r[12], 0.0f);
    EXPECT_EQ(r[13], 0.0f);
    EXPECT_EQ(r[14], 0.0f);
    EXPECT_EQ(r[15], 1.0f);
}

TEST(AxisRotationMatrix, AxesNearUnitLengthAreUsedAsGiven) {
    // With s 0 and c 0, entry 0 is x squared: the axis's own when used as given, 1 when
    // normalized. The squared lengths sit about 2e-6 inside or outside [0.9999881, 1.0000119].
    struct Case {
        float x;
        bool asGiven;
    };
    const Case cases[] = {
        {1.000005f, true}, {1.000007f, false}, {0.999995f, true}, {0.999993f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const float q = c.x * c.x;
        ASSERT_EQ(q >= 0.9999881f && q <= 1.0000119f, c.asGiven);
        const float axis[3] = {c.x, 0, 0};
        float r[16];
        mgfx::axisRotationMatrix(r, axis, 0.0f, 0.0f);
        EXPECT_NEAR(r[0], c.asGiven ? q : 1.0f, 3e-7f);
        EXPECT_GT(std::fabs(q - 1.0f), 9e-6f);  // the two answers differ by far more
    }
}

}  // namespace effect_transform_test
