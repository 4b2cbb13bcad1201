// The character's attachments: transform helpers, riding children, bone-bound effects built from
// the CharaEffect rows, and the trail over the "xxEFF_TRACExx" bones.
#include "event/chara/chara_attach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_effect_test_support.h"
#include "event/chara/chara_test_support.h"
#include "save/state/event_bridge_services.h"
#include "scene/node/engine_node.h"
#include "system/files/resource_objects.h"

namespace chara_attach_test {

// Checks the transform helpers against formulas written out here, then drives whole characters and
// reads back the state they end up in. The child tests hang characters on one hand-made record and
// compare both sides of the parent link after each attach, detach or reset. The effect tests put
// rows into the shared CharaDataTable and an EffectManager behind the event bridge, then follow a
// row through its record to the playing effect. The trail tests move a leader's effect node, step
// the follower's trail by a chosen time and read the bone matrices. Fixtures must be set up before
// a character is built on them and taken down after it.
void expectMatrixNear(const Matrix4& got, const Matrix4& want, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "entry " << i;
}

// Vectors are rows here, so the translation sits in entries 12, 13 and 14; the tests below read a
// matrix's x from m[12] for that reason.
Matrix4 translation(float x, float y, float z) {
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

// The blend as written down: acos by its series, the sines by their Taylor polynomials.
void referenceSlerp(float out[4], const float* q1, const float* q2, float t) {
    const float d = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
    float w1 = 1.0f - t;
    float w2 = t;
    // Both bounds are exclusive: at exactly 0.9 or -0.9 the plain weights 1 - t and t stay, and
    // the result is not brought back to unit length.
    if (-0.9f < d && d < 0.9f) {
        const float g = d * d;
        // For d = 0.5 the bracket comes to about 1.0472, so theta is 1.5708 - 0.5236 = 1.0472, a
        // third of pi as acos demands.
        float theta =
            1.5707964f -
            d * (1.0f + g * (0.16666667f + g * (0.075f + g * (0.04464286f + g * 0.041791946f))));
        // A negative dot gives an angle above a quarter turn; folding it yields the angle to the
        // negated q2, which is what the sign further down blends with. For d = -0.5, 2.0944
        // becomes 1.0472.
        if (theta >= 1.5707964f) theta = 3.1415927f - theta;
        const float th2 = theta * theta;
        // sin(a) is taken as a * (120 - 20a^2 + a^4) / 120. In the ratio sin((1 - t) * theta) /
        // sin(theta) the 120 and theta cancel, so only these polynomials and the factor 1 - t or t
        // remain, and a theta of zero would not divide by zero.
        const float den = 120.0f - 20.0f * th2 + th2 * th2;
        const float u = (1.0f - t) * (1.0f - t) * th2;
        const float v = t * t * th2;
        w1 = (1.0f - t) * (120.0f - 20.0f * u + u * u) / den;
        w2 = t * (120.0f - 20.0f * v + v * v) / den;
    }
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) out[i] = w1 * q1[i] + sign * w2 * q2[i];
}

// ---- Helpers ------------------------------------------------------------------------------------

TEST(CharaAttachHelpers, EulerMatrixRowsAndAxisRotations) {
    // Three unequal, non-zero angles, one of them negative, so that a swapped axis or a wrong sign
    // changes some entry.
    const float x = 0.3f, y = -0.7f, z = 1.1f;
    const Matrix4 m = eulerMatrix({x, y, z, 0.0f}, {1.0f, 2.0f, 3.0f, 1.0f});
    const float sx = std::sin(x), cx = std::cos(x), sy = std::sin(y), cy = std::cos(y);
    const float sz = std::sin(z), cz = std::cos(z);
    // The product of the X, Y and Z rotations in that order for row vectors, with the position
    // argument as the fourth row.
    const Matrix4 want{{cy * cz, cy * sz, -sy, 0,                                    //
                        sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0,  //
                        cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0,  //
                        1, 2, 3, 1}};
    expectMatrixNear(m, want, 3e-5f);
    expectMatrixNear(
        m,
        [&] {
            // The rotation builder leaves the position to its caller, so the fourth row is filled
            // in by hand; both helpers must agree on axis order and sign.
            Matrix4 r = matrixRotationXYZ(x, y, z);
            r.m[12] = 1;
            r.m[13] = 2;
            r.m[14] = 3;
            return r;
        }(),
        3e-5f);

    struct Case {
        Vector4 v;
        float angle;
        Vector4 aboutY;
        Vector4 aboutZ;
    };
    // A quarter turn. About Y it takes +x to -z and +z to +x; about Z it takes +x to +y and +y to
    // -x.
    const float half = 1.5707964f;
    // The fourth component has to come through every rotation unchanged, which is why the rows
    // carry 7, 1, 4 and 0 there.
    const Case cases[] = {
        {{1, 0, 0, 7}, half, {0, 0, -1, 7}, {0, 1, 0, 7}},
        {{0, 2, 3, 1}, half, {3, 2, 0, 1}, {-2, 0, 3, 1}},
        {{1, 2, 3, 4}, 0.0f, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{1, 1, 0, 0}, 3.1415927f, {-1, 1, 0, 0}, {-1, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector4 ry = rotateAboutY(c.v, c.angle);
        const Vector4 rz = rotateAboutZ(c.v, c.angle);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(ry.data()[i], c.aboutY.data()[i], 3e-5f) << "y " << i;
            EXPECT_NEAR(rz.data()[i], c.aboutZ.data()[i], 3e-5f) << "z " << i;
        }
    }
}

TEST(CharaAttachHelpers, QuatSlerpFastFollowsTheWrittenWeights) {
    // The identity rotation with w last, so the dot product with any q2 is simply q2[3].
    const float q1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    struct Case {
        float d;
        bool linear;
    };
    // The first two cases sit exactly on the excluded bounds and must take the plain weights; the
    // third takes the sine weights with a folded angle.
    for (const Case c : {Case{0.9f, true}, Case{-0.9f, true}, Case{-0.5f, false}}) {
        const float q2[4] = {std::sqrt(1.0f - c.d * c.d), 0.0f, 0.0f, c.d};
        // The dot has to equal d to the last bit, otherwise the boundary cases could slip into the
        // sine branch and test something else.
        ASSERT_EQ(q1[0] * q2[0] + q1[3] * q2[3], c.d);
        for (float t : {0.0f, 0.3f, 0.75f, 1.0f}) {
            float got[4];
            float want[4];
            quatSlerpFast(got, q1, q2, t);
            referenceSlerp(want, q1, q2, t);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[i], want[i], 5e-4f) << "d " << c.d << " t " << t << " i " << i;
            if (c.linear) {
                const float sign = c.d < 0.0f ? -1.0f : 1.0f;
                // For d = -0.9 and t = 0.3 this is 0.7 + 0.3 * 0.9 = 0.97: the sign and the
                // negative dot cancel.
                EXPECT_FLOAT_EQ(got[3], (1.0f - t) + sign * t * c.d) << c.d << " " << t;
            }
        }
    }
    // Below zero the second quaternion enters with a minus sign.
    const float q2[4] = {0.8660254f, 0.0f, 0.0f, -0.5f};
    float got[4];
    quatSlerpFast(got, q1, q2, 0.5f);
    // Both weights are about 0.577, which gives x = -0.5 and w = 0.866. Adding q2 without the flip
    // would give x = +0.5 and w = 0.289 and fail both checks.
    EXPECT_LT(got[0], -0.1f);
    EXPECT_GT(got[3], 0.5f);
}

TEST(CharaAttachHelpers, InterpolateMatrixBlendsRotationAndTranslationAndDropsScale) {
    Matrix4 a = matrixRotationXYZ(0.0f, 0.1f, 0.0f);
    Matrix4 b = matrixRotationXYZ(0.0f, 1.3f, 0.0f);
    const float scales[3] = {2.0f, 3.0f, 0.5f};
    // Each axis row of a gets its own factor, so the blend has to normalise the rows one by one
    // before it can read a rotation from them.
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) a.m[4 * row + c] *= scales[row];
    }
    a.m[12] = 2.0f;
    a.m[13] = 4.0f;
    b.m[12] = 6.0f;
    b.m[14] = -8.0f;

    // Built again without the scales: even at t = 0 the result is a's rotation and position, not a
    // itself.
    Matrix4 want = matrixRotationXYZ(0.0f, 0.1f, 0.0f);
    want.m[12] = 2.0f;
    want.m[13] = 4.0f;
    expectMatrixNear(interpolateMatrix(a, b, 0.0f), want, 1e-5f);
    want = b;
    expectMatrixNear(interpolateMatrix(a, b, 1.0f), want, 1e-5f);
    // Halfway (quaternion dot below 0.9, so the blend stays unit): the middle angle and point.
    const Matrix4 mid = interpolateMatrix(a, b, 0.5f);
    // The turns differ by 1.2 radians, so the quaternion dot is cos(0.6) = 0.825. The middle angle
    // is (0.1 + 1.3) / 2 = 0.7, and the points (2, 4, 0) and (6, 0, -8) meet at (4, 2, -4).
    want = matrixRotationXYZ(0.0f, 0.7f, 0.0f);
    want.m[12] = 4.0f;
    want.m[13] = 2.0f;
    want.m[14] = -4.0f;
    expectMatrixNear(mid, want, 1e-4f);
}

// ---- Children -----------------------------------------------------------------------------------

class CharaChildrenTest : public chara_event_test::CharaEventTest {
protected:
    // A parent with a model and one record bound to bone 2.
    Chara* makeParent() {
        Chara* parent = makeChara();
        bindModel(*parent);
        auto* record = vantor::newObject<CharaAttachedEffect>();
        record->node = vantor::newObject<vantor::VNEffectNode>();
        // Differs from the record's own index 0, so a test can tell whether a child was given the
        // bone or the record number.
        record->node->nodeIndex = 2;
        parent->attachedEffects.push_back(record);
        return parent;
    }
};

TEST_F(CharaChildrenTest, AttachChildKeepsOneEntryAndRidesTheRecordsBone) {
    Chara* parent = makeParent();
    Chara* child = makeChara(6);
    // With a single record, -1 and 1 lie just outside the valid range on either side; like the
    // null child, they must leave both characters untouched.
    parent->attachChild(-1, child);
    parent->attachChild(1, child);
    parent->attachChild(0, nullptr);
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(child->parent, nullptr);

    parent->attachChild(0, child);
    // Attaching the same child again must not list it twice, or one removal would leave a stale
    // entry behind.
    parent->attachChild(0, child);
    ASSERT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(child->parent, parent);
    // Chara has its own parent field that hides the one in the base class. Both have to be set and
    // cleared together, and the qualified name is the way to reach the hidden one.
    EXPECT_EQ(child->vantor::VNCharacterBase::parent, parent);
    EXPECT_EQ(child->parentBone, 2);

    // Reset of the parent lets the child go.
    parent->reset();
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->vantor::VNCharacterBase::parent, nullptr);
}

TEST_F(CharaChildrenTest, DetachFromParentKeepsTheWorldPlacementInRecordZero) {
    Chara* parent = makeParent();
    Chara* child = makeChara(6);
    bindModel(*child);
    parent->attachChild(0, child);
    const float angles[3] = {0.2f, -0.4f, 0.6f};
    const float scale[3] = {2.0f, 3.0f, 4.0f};
    const float at[3] = {5.0f, 6.0f, 7.0f};
    // Stands in for the world placement that riding a bone would have produced; detaching has to
    // split it back into scale, angles and position.
    mgfx::composeMatrixSRT(child->attachMatrix.m, scale, angles, at);
    // Lowered first, so that finding it true afterwards shows that detaching raised it.
    child->moved = false;

    child->detachFromParent();
    const vantor::VNCharacterMatrix& record = child->transforms[0];
    EXPECT_EQ(record.translation.x, 5.0f);
    EXPECT_EQ(record.translation.y, 6.0f);
    EXPECT_EQ(record.translation.z, 7.0f);
    EXPECT_EQ(record.translation.w, 1.0f);
    // Angles and scales have to be worked out of the matrix again and get a small tolerance, while
    // the position above must match exactly. The Y angle stays within a quarter turn, so these
    // angles are the ones an extraction returns.
    EXPECT_NEAR(record.rotation.x, 0.2f, 1e-5f);
    EXPECT_NEAR(record.rotation.y, -0.4f, 1e-5f);
    EXPECT_NEAR(record.rotation.z, 0.6f, 1e-5f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(record.scale[i], scale[i], 1e-5f);
    EXPECT_EQ(record.scale[3], 1.0f);
    EXPECT_TRUE(child->moved);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->vantor::VNCharacterBase::parent, nullptr);
    // The parent's list is the parent's: only removeChild changes it.
    EXPECT_EQ(parent->children.size(), 1u);
    // The child has already dropped its link, so the remaining entry is taken out by hand before
    // the fixture ends.
    parent->children.clear();
}

TEST_F(CharaChildrenTest, RemoveChildKeepsOrderAndLeaveParentGoesThroughIt) {
    Chara* parent = makeParent();
    Chara* a = makeChara(6);
    Chara* b = makeChara(7);
    Chara* c = makeChara(8);
    Chara* stranger = makeChara(9);
    for (Chara* child : {a, b, c}) parent->attachChild(0, child);
    // Removing a character that is not in the list must neither fail nor disturb the others.
    parent->removeChild(stranger);
    parent->removeChild(b);
    EXPECT_EQ(parent->children, (std::vector<Chara*>{a, c}));
    EXPECT_EQ(b->parent, nullptr);
    // Unlike detachFromParent, this also takes the child out of the parent's list.
    c->leaveParent();
    EXPECT_EQ(parent->children, (std::vector<Chara*>{a}));
    EXPECT_EQ(c->parent, nullptr);
    stranger->leaveParent();  // no parent: nothing
    EXPECT_EQ(a->parent, parent);
}

// ---- Attached effects
// -----------------------------------------------------------------------------

using AttachEffectBridge = chara_effect_support::EffectManagerBridge;

class CharaAttachEffectTest : public camera_effect_test::CameraEffectTest {
protected:
    static constexpr std::int32_t kChara = 12;

    void SetUp() override {
        CameraEffectTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses half-built state.
        if (HasFatalFailure()) return;
        // The table is shared by the whole process; starting from a destroyed one keeps rows of
        // earlier tests out of the counts.
        CharaDataTable::destroy();
        CharaDataTable::instance()->effects.reserve(16);  // rows stay put while added
        manager = std::make_unique<EffectManager>();
        bridge.manager = manager.get();
        setEventBridgeServices(&bridge);
        // The bone table: root, then the two bones the rows name.
        std::vector<std::uint8_t> bytes;
        for (const std::string name : {"J_0_Trans", "B_0_Hand", "B_0_Hand_L"}) {
            // Each name is preceded by its length in one byte: "B_0_Hand" becomes 8 and then its
            // eight characters. The position in the list is the bone index that the records are
            // checked against.
            bytes.push_back(static_cast<std::uint8_t>(name.size()));
            bytes.insert(bytes.end(), name.begin(), name.end());
        }
        // The table ends with 255 in the place where another length would stand.
        bytes.push_back(255);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        bones = vantor::VNResourceOid::create(&stream, nullptr);
        ASSERT_NE(bones, nullptr);
        chara->extraData = bones;
    }
    void TearDown() override {
        // The character goes first, while the manager, the bridge and the bone table it was using
        // still exist. The bones pointer may still be null here if SetUp stopped early.
        chara.reset();
        manager.reset();
        setEventBridgeServices(nullptr);
        if (bones != nullptr) bones->release();
        CharaDataTable::destroy();
        CameraEffectTest::TearDown();
    }
    // The returned reference points into the table's vector, so it stays valid only while the rows
    // fit the 16 reserved in SetUp.
    CharaEffectEntry& addRow(const std::string& node, std::int32_t number, bool addEffect) {
        CharaEffectEntry row;
        row.charaId = kChara;
        row.node = node;
        row.number = number;
        row.addEffect = addEffect;
        CharaDataTable::instance()->effects.push_back(row);
        return CharaDataTable::instance()->effects.back();
    }
    const mgfx::CEffectContainer* container(std::int32_t handle) {
        return firstContainer(manager->getEffect(handle));
    }

    std::unique_ptr<EffectManager> manager;
    AttachEffectBridge bridge;
    vantor::VNResourceOid* bones = nullptr;
    std::unique_ptr<Chara> chara = std::make_unique<Chara>(kChara);
};

TEST_F(CharaAttachEffectTest, RowsBecomeRecordsOnTheirBonesAndOnlyAutoStartOnesPlay) {
    // Row units differ from what is played: colour runs to 255, rotation is in degrees, and a
    // scale of zero stands for 1.
    CharaEffectEntry& hand = addRow("B_0_Hand", camera_effect_test::kPlainEffect, true);
    hand.position = {100.0f, 200.0f, 300.0f, 0.0f};
    hand.rotation = {0.0f, 90.0f, 0.0f, 0.0f};
    hand.scale = {0.02f, 0.03f, 0.0f, 0.0f};
    hand.color = {255.0f, 51.0f, 0.0f, 127.5f};
    // One letter short of a real bone name, so a prefix match would wrongly find bone 1; an
    // unknown name falls back to bone 0.
    addRow("B_0_Han", camera_effect_test::kPlainEffect, true).followAlpha = true;  // no such bone
    addRow("B_0_Hand_L", camera_effect_test::kPlainEffect, false);
    addRow("B_0_Hand", -1, true);
    {
        CharaEffectEntry other = hand;
        // The same row under another character's id. It must be skipped, so five rows give four
        // records.
        other.charaId = kChara + 1;
        CharaDataTable::instance()->effects.push_back(other);
    }

    chara->setupAttachments();
    ASSERT_EQ(chara->attachedEffects.size(), 4u);
    const std::int32_t wantBones[4] = {1, 0, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        const CharaAttachedEffect& record = *chara->attachedEffects[i];
        ASSERT_NE(record.node, nullptr);
        EXPECT_EQ(record.node->nodeIndex, wantBones[i]) << i;
        EXPECT_EQ(record.node->owner, chara.get());
        // The rows leave these fields alone, so the records show the defaults: time -1, extra 0
        // and flag word -1.
        EXPECT_EQ(record.time, -1.0f);
        EXPECT_EQ(record.extra, 0.0f);
        EXPECT_EQ(record.flagWord, -1);
    }
    const CharaAttachedEffect& first = *chara->attachedEffects[0];
    EXPECT_EQ(first.autoStart, 1);
    EXPECT_EQ(chara->attachedEffects[1]->followAlpha, 1);
    EXPECT_EQ(first.position.y, 200.0f);
    EXPECT_EQ(first.scale.y, 0.03f);

    // The first two play; the third is not auto-started; the fourth has number -1.
    ASSERT_GE(first.handle, 0);
    // The row with the unknown bone plays all the same, on bone 0.
    EXPECT_GE(chara->attachedEffects[1]->handle, 0);
    EXPECT_EQ(chara->attachedEffects[2]->handle, -1);
    EXPECT_EQ(chara->attachedEffects[3]->handle, -1);
    EXPECT_EQ(manager->countEffects(), 2);

    // What reached the play: colour / 255, position, rotation in radians, scale with zero as 1,
    // time as the emission limit, draw group 0 for a flag word other than 0.
    const EffectObject* played = manager->getEffect(first.handle);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->getTimeLimit(), -1.0f);
    EXPECT_EQ(played->getLayer(), 0);
    EXPECT_EQ(played->position.z, 300.0f);
    EXPECT_NEAR(played->rotation.y, 1.5707964f, 1e-6f);
    EXPECT_EQ(played->scale.z, 1.0f);
    ASSERT_NE(container(first.handle), nullptr);
    // Parameters 8, 9 and 11 receive red, green and alpha: 255 / 255 = 1, 51 / 255 = 0.2 and 127.5
    // / 255 = 0.5.
    EXPECT_FLOAT_EQ(sentParameter(*container(first.handle), 8), 1.0f);
    EXPECT_FLOAT_EQ(sentParameter(*container(first.handle), 9), 0.2f);
    EXPECT_FLOAT_EQ(sentParameter(*container(first.handle), 11), 0.5f);

    // Set-up runs once per stay.
    chara->setupAttachments();
    EXPECT_EQ(manager->countEffects(), 2);
    chara->reset();
    EXPECT_EQ(manager->countEffects(), 0);
    EXPECT_TRUE(chara->attachedEffects.empty());
    EXPECT_EQ(chara->getAttachmentsReady(), 0);
}

TEST_F(CharaAttachEffectTest, StartingOneRecordWithAndWithoutNewParameters) {
    addRow("B_0_Hand", camera_effect_test::kPlainEffect, true);
    addRow("B_0_Hand_L", camera_effect_test::kPlainEffect, false);
    chara->buildAttachedEffects();
    ASSERT_EQ(chara->attachedEffects.size(), 2u);
    // These refer to the records themselves, not to slots in the list, and starting an effect
    // changes a record in place, so both can be read after every call below.
    CharaAttachedEffect& on = *chara->attachedEffects[0];
    CharaAttachedEffect& off = *chara->attachedEffects[1];
    const std::int32_t firstHandle = on.handle;
    ASSERT_GE(firstHandle, 0);

    CharaEffectParams fresh;
    fresh.number = camera_effect_test::kTimedEffect;
    fresh.flagWord = 0;
    fresh.extra = 0.5f;
    // Zero on purpose: the restarted record must still end up with 1, which shows that the block's
    // value is not simply taken over.
    fresh.autoStart = 0;
    // Not auto-started: nothing, even with new parameters. Out of range: nothing.
    chara->startAttachedEffect(1, manager.get(), &fresh);
    chara->startAttachedEffect(2, manager.get(), &fresh);
    chara->startAttachedEffect(-1, manager.get(), &fresh);
    EXPECT_EQ(off.handle, -1);
    // A start that is turned down must not copy the new parameters either, so the record keeps its
    // old number.
    EXPECT_EQ(off.number, camera_effect_test::kPlainEffect);
    EXPECT_EQ(on.handle, firstHandle);

    // Restart with the new block: the old effect goes, the block's autoStart becomes 1, the
    // flag word 0 gives draw group 1 and extra reaches parameter 0.
    chara->startAttachedEffect(0, manager.get(), &fresh);
    EXPECT_EQ(manager->getEffect(firstHandle), nullptr);
    ASSERT_GE(on.handle, 0);
    EXPECT_EQ(on.number, camera_effect_test::kTimedEffect);
    EXPECT_EQ(on.autoStart, 1);
    // The record's default flag word -1 would have given layer 0, so a 1 here can only come from
    // the new block.
    EXPECT_EQ(manager->getEffect(on.handle)->getLayer(), 1);
    EXPECT_EQ(sentParameter(*container(on.handle), 0), 0.5f);
    // The restart replaces the effect; a count of 2 would mean that the old one was still playing.
    EXPECT_EQ(manager->countEffects(), 1);

    // A negative number stops the record and plays nothing; a refused play leaves -1.
    fresh.number = -1;
    chara->startAttachedEffect(0, manager.get(), &fresh);
    EXPECT_EQ(on.handle, -1);
    EXPECT_EQ(manager->countEffects(), 0);
    fresh.number = camera_effect_test::kUnknownEffect;
    chara->startAttachedEffect(0, manager.get(), &fresh);
    EXPECT_EQ(on.handle, -1);
    fresh.number = camera_effect_test::kPlainEffect;
    fresh.type = 1;  // the manager refuses types other than 0
    chara->startAttachedEffect(0, manager.get(), &fresh);
    EXPECT_EQ(on.handle, -1);
}

TEST_F(CharaAttachEffectTest, RebuildingWithFewerRowsLetsTheOldEffectsGo) {
    addRow("B_0_Hand", camera_effect_test::kPlainEffect, true);
    addRow("B_0_Hand_L", camera_effect_test::kPlainEffect, true);
    chara->buildAttachedEffects();
    ASSERT_EQ(manager->countEffects(), 2);
    // Drops the row for "B_0_Hand_L", so the rebuild has to deal with one record to replace and
    // one to discard.
    CharaDataTable::instance()->effects.pop_back();
    chara->buildAttachedEffects();
    ASSERT_EQ(chara->attachedEffects.size(), 1u);
    // The replaced record's effect and the dropped one's are gone; the new one plays.
    EXPECT_EQ(manager->countEffects(), 1);
    EXPECT_GE(chara->attachedEffects[0]->handle, 0);
}

// ---- Trail
// ----------------------------------------------------------------------------------------

class CharaTrailTest : public chara_event_test::CharaEventTest {
protected:
    // A model whose bones after the root are the three trail bones, in the order 02, 00, 01.
    void bindTrailModel(Chara& chara) {
        // Index order and name order differ on purpose: 02 is bone 1, 00 is bone 2 and 01 is bone
        // 3, so sorting by index would give the wrong trail order.
        const std::vector<std::string> names = {"J_0_Trans", "xxEFF_TRACExx_02", "xxEFF_TRACExx_00",
                                                "xxEFF_TRACExx_01"};
        vantor::chara_test::CharaModelSpec spec;
        spec.bones = spec.nodes = static_cast<std::uint16_t>(names.size());
        spec.paletteLists = {spec.bones};
        // A fresh name per call keeps one model's resources from being taken for another's.
        const std::string name = "chr/trail" + std::to_string(serial++);
        std::vector<vantor::VNResourceHandle*> items;
        items.push_back(modelHandle(name + "/body", spec));
        items.push_back(textureSetHandle(name + "/tex"));
        items.push_back(extraHandle(name + "/extra", names));
        vantor::CharacterResourceSet set;
        set.package = package(name, std::move(items));
        chara.createModelObject(set);
        chara.update(nullptr);
    }
    // A leader with one record whose node the test moves, and a follower with the trail.
    void SetUp() override {
        CharaEventTest::SetUp();
        if (HasFatalFailure()) return;
        leader = makeChara(6);
        auto* record = vantor::newObject<CharaAttachedEffect>();
        record->node = vantor::newObject<vantor::VNEffectNode>();
        leader->attachedEffects.push_back(record);
        node = record->node;
        node->setLocalMatrix(translation(0.0f, 0.0f, 0.0f));
        follower = makeChara();
        // The model has to be in place first, because the trail finds its bones by name among the
        // model's nodes.
        bindTrailModel(*follower);
        follower->buildEffectTrace();
        ASSERT_NE(follower->trail, nullptr);
    }
    // One frame of dt with the source at x.
    void frame(float x, float dt) {
        // The node moves before the update, so the sample taken in this step already holds the new
        // x.
        node->setLocalMatrix(translation(x, 0.0f, 0.0f));
        follower->trail->update(dt);
    }
    float boneX(std::int32_t bone) {
        Matrix4 m{};
        follower->model->getNodeMatrix(static_cast<std::uint32_t>(bone), m.m);
        return m.m[12];
    }

    Chara* leader = nullptr;
    Chara* follower = nullptr;
    vantor::VNEffectNode* node = nullptr;
};

TEST_F(CharaTrailTest, TrailBonesTakeTheSourcesPastPlacesInNameOrder) {
    CharaFollowNode& trail = *follower->trail;
    ASSERT_EQ(trail.bones.size(), 3u);
    EXPECT_EQ(trail.bones[0].name, "xxEFF_TRACExx_00");
    EXPECT_EQ(trail.bones[0].index, 2);
    EXPECT_EQ(trail.bones[1].index, 3);
    EXPECT_EQ(trail.bones[2].index, 1);
    EXPECT_EQ(trail.outputs.size(), 3u);
    EXPECT_EQ(trail.spacing, 0.1f);

    // Out of range: nothing; then the first sample at time 0.
    leader->setTrailSource(1, follower, 0.25f, {}, {}, {1, 1, 1, 0});
    leader->setTrailSource(-1, follower, 0.25f, {}, {}, {1, 1, 1, 0});
    EXPECT_EQ(trail.source, nullptr);
    // Moved before binding, because setTrailSource takes the first sample at once; -1 is a place
    // that no later frame uses.
    node->setLocalMatrix(translation(-1.0f, 0.0f, 0.0f));
    leader->setTrailSource(0, follower, 0.25f, {}, {}, {1, 1, 1, 0});
    EXPECT_EQ(trail.source, node);
    ASSERT_EQ(trail.history.size(), 1u);
    EXPECT_EQ(trail.history[0].time, 0.0f);
    EXPECT_EQ(trail.history[0].matrix.m[12], -1.0f);
    EXPECT_EQ(trail.spacing, 0.25f);

    // A short history: the trailing bones take the oldest sample.
    frame(1.0f, 0.25f);
    // The history holds x = 1 at age 0 and x = -1 at age 0.25. The third bone asks for age 0.5,
    // which is past the end, and gets -1 as well.
    EXPECT_EQ(boneX(2), 1.0f);
    EXPECT_EQ(boneX(3), -1.0f);
    EXPECT_EQ(boneX(1), -1.0f);

    // Ages 0, 0.25 and 0.5 in name order (00, 01, 02).
    frame(2.0f, 0.25f);
    frame(3.0f, 0.25f);
    // The samples are now 3, 2, 1 and -1 at ages 0, 0.25, 0.5 and 0.75, newest first.
    EXPECT_EQ(boneX(2), 3.0f);
    EXPECT_EQ(boneX(3), 2.0f);
    EXPECT_EQ(boneX(1), 1.0f);
    for (const mgfx::S_BONE_OVERRIDE& entry : trail.overrides) EXPECT_EQ(entry.operation, 3);
    EXPECT_EQ(trail.overrides[0].node, 2);
    // The override points into outputs instead of holding a copy, so outputs must not be resized
    // or moved while the overrides are in use.
    EXPECT_EQ(trail.overrides[0].matrix, trail.outputs[0].m);

    // Samples older than the last one used go.
    frame(4.0f, 0.25f);
    ASSERT_EQ(trail.history.size(), 4u);
    // The oldest sample used is x = 2 at age 0.5. One more, x = 1 at age 0.75, is still held,
    // while x = -1 at age 1.0 has gone.
    EXPECT_EQ(trail.history.back().matrix.m[12], 1.0f);
    EXPECT_EQ(boneX(1), 2.0f);

    // Half the sample spacing falls between samples; the offset goes before the sample.
    trail.spacing = 0.125f;
    trail.offsetPosition = {0.0f, 5.0f, 0.0f, 0.0f};
    frame(5.0f, 0.25f);
    // The bones now ask for ages 0, 0.125 and 0.25 between the samples 5 at age 0 and 4 at age
    // 0.25, so the middle one lands halfway at 4.5.
    EXPECT_NEAR(boneX(2), 5.0f, 1e-6f);
    EXPECT_NEAR(boneX(3), 4.5f, 1e-5f);
    EXPECT_NEAR(boneX(1), 4.0f, 1e-6f);
    EXPECT_NEAR(trail.outputs[1].m[13], 5.0f, 1e-5f);
}

TEST_F(CharaTrailTest, ClearTrailSourceUnbindsTheFollower) {
    leader->setTrailSource(0, follower, 0.25f, {}, {}, {1, 1, 1, 0});
    frame(1.0f, 0.25f);
    const Matrix4 root = translation(1.0f, 2.0f, 3.0f);
    // Set by hand so that clearing has something to undo. rootMatrix points at a local of this
    // test, so it has to be null again before the test returns.
    follower->model->attachNode = 2;
    follower->model->rootMatrix = root.m;
    // A null follower must be accepted and change nothing.
    leader->clearTrailSource(nullptr);
    leader->clearTrailSource(follower);
    EXPECT_EQ(follower->trail->source, nullptr);
    EXPECT_TRUE(follower->trail->history.empty());
    EXPECT_EQ(follower->model->attachNode, -1);
    EXPECT_EQ(follower->model->rootMatrix, nullptr);
    EXPECT_EQ(follower->model->secondModel, nullptr);
    // Without a source the trail does nothing.
    const float before = boneX(2);
    frame(9.0f, 0.25f);
    EXPECT_EQ(boneX(2), before);
    // Reset deletes the trail.
    follower->reset();
    EXPECT_EQ(follower->trail, nullptr);
}

TEST_F(CharaTrailTest, FramesWithoutTimeKeepTheHistoryBounded) {
    leader->setTrailSource(0, follower, 0.25f, {}, {}, {1, 1, 1, 0});
    // With dt 0 no sample ever grows old, so trimming by age removes nothing and only a limit on
    // the count can stop the list at 2000 frames.
    for (int i = 0; i < 2000; ++i) frame(1.0f, 0.0f);
    EXPECT_LE(follower->trail->history.size(), 600u);
    EXPECT_GE(follower->trail->history.size(), 500u);
}

}  // namespace chara_attach_test
