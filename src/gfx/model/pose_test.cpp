// Pose sampling, blending and masking over a hand-built skeleton.
#include "gfx/model/pose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "gfx/model/model_attachment.h"
#include "gfx/model/motion_data.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/motion_file_writer.h"

namespace {

using z64test::MotionChannel;
using z64test::MotionFilePlan;
using z64test::MotionGroup;

// This sizes both the rest bones and the pose of the model below, and map entry 7 counts as past
// the bones because it is not below this value.
constexpr int kPoseTestBones = 4;

// Nodes 0..5 map to bones 0, 1, -1, 2, 3 and 7 (past the bone count).
struct PoseTestSkeleton {
    // The group is handed nothing but the address of head, and no pointer to map is stored, so the
    // map is reached by its place straight after head. Keep the two in this order with nothing
    // between them.
    mgfx::S_MODEL_SKELETON head{};
    std::int16_t map[6] = {0, 1, -1, 2, 3, 7};
};

// The group points at this object's own skeleton and bones. A copy would still point into the
// object it was copied from, so the tests construct each model in place.
struct PoseTestModel {
    PoseTestModel() {
        skeleton.head.boneCount = kPoseTestBones;
        skeleton.head.nodeCount = kPoseTestBones;
        skeleton.head.mapLength = 6;
        for (int b = 0; b < kPoseTestBones; ++b) {
            // Each bone gets values of its own, so a mix-up between bones shows. Bone 2 has f = 3:
            // scale (3, 3.5, 3.25), parent 1, translation (30, 60, 90) and w 120. The shared
            // rotation already has unit length, 0.36 + 0.64 = 1.
            const float f = static_cast<float>(b + 1);
            bones[b] = {{f, f + 0.5f, f + 0.25f},
                        b - 1,
                        {0.0f, 0.0f, 0.6f, 0.8f},
                        {10 * f, 20 * f, 30 * f},
                        40 * f};
        }
        group.skeleton = &skeleton.head;
        group.bones = bones;
        // Each pose entry starts from bone 0 with the identity rotation, not from its own rest
        // bone. For bones 1 to 3 a test can then tell a rest value written by sampling from one
        // left alone: bone 2's translation x is 10 in the pose and 30 at rest.
        for (auto& record : pose) record = bones[0];
        for (auto& record : pose)
            record.rotation[0] = record.rotation[1] = record.rotation[2] = 0.0f;
        for (auto& record : pose) record.rotation[3] = 1.0f;
    }
    PoseTestSkeleton skeleton;
    mgfx::S_MODEL_BONE bones[kPoseTestBones];
    mgfx::S_MODEL_MESH_GROUP group{};
    mgfx::S_MODEL_BONE pose[kPoseTestBones];
};

// Builds a motion by writing the plan out as file bytes and loading those, so the tests sample
// what the loader produces. The motion stays null if loading fails.
struct PoseTestMotion {
    explicit PoseTestMotion(const MotionFilePlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        // The bytes and the stream end with this constructor while the motion is used until the
        // destructor, so the loaded motion must not depend on either.
        motion = mgfx::loadMotionData(&stream, &allocator);
    }
    ~PoseTestMotion() {
        // The release has to come before the count is read, because the motion's memory comes from
        // this allocator and would still be live. A failed load is held to the same count of zero.
        if (motion) motion->release();
        EXPECT_EQ(allocator.live(), 0);
    }
    z64test::FailingAllocator allocator;
    mgfx::CMotionData* motion = nullptr;
};

// The channels go into the first group, which is why the tests sample group 0.
MotionFilePlan poseTestPlan(std::vector<MotionChannel> channels, float duration = 2.0f) {
    MotionFilePlan plan;
    plan.duration = duration;
    plan.groups = {MotionGroup{std::move(channels)}};
    return plan;
}

// Compares bits, not values: 0.0 and -0.0 differ, and the parent and w count as well. It suits
// checks that a record was not written or was copied whole.
bool poseTestSame(const mgfx::S_MODEL_BONE& a, const mgfx::S_MODEL_BONE& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A tolerance of 0 asks for equal values, though 0.0 and -0.0 still pass, unlike in the bitwise
// comparison.
void poseTestNear(const float* a, const float* b, int n, float tolerance, const char* what) {
    for (int k = 0; k < n; ++k) EXPECT_NEAR(a[k], b[k], tolerance) << what << " " << k;
}

TEST(Pose, ContextSetFillsBothWords) {
    mgfx::S_MODEL_OBJECT record;
    mgfx::S_MODEL_BONE buffer[1];
    mgfx::S_POSE_CONTEXT context;
    context.set(&record, buffer);
    EXPECT_EQ(context.model, &record);
    EXPECT_EQ(context.pose, buffer);
    // A record without model data has no group: nothing is touched.
    PoseTestMotion m(poseTestPlan({{0, 2, z64test::constantMotionCurves({0, 0, 1, 0}, 2.0f)}}));
    // The motion would turn node 0 to (0, 0, 1, 0), so rotation[2] would become 1 if the missing
    // model data were not noticed.
    buffer[0] = {};
    mgfx::samplePose(context, 0, m.motion, 0.0f);
    EXPECT_EQ(buffer[0].rotation[2], 0.0f);
}

// Model data whose mesh group table is built by hand; never released to 0.
struct PoseTestModelData : mgfx::CModelData {
    PoseTestModelData() = default;
};

// The pointers must follow head directly, since head.groups() finds them by position. The test
// asserts that layout before it uses the table.
struct PoseTestGroupTable {
    mgfx::S_MODEL_MESH_GROUP_TABLE head{};
    mgfx::S_MODEL_MESH_GROUP* groups[2] = {};
};

TEST(Pose, ContextSelectsTheModelsMeshGroup) {
    PoseTestModel first;
    PoseTestModel second;
    // Bone 1's rest translation x is 20 in the first model and now 99 in the second, so the value
    // found in the pose tells which group was used.
    second.bones[1].translation[0] = 99.0f;
    PoseTestGroupTable table;
    table.groups[0] = &first.group;
    table.groups[1] = &second.group;
    table.head.count = 2;
    table.head.setZeroCount = 2;
    table.head.setZero = table.head.groups();
    ASSERT_EQ(static_cast<void*>(table.head.groups()), static_cast<void*>(table.groups));
    PoseTestModelData data;
    data.meshGroups = &table.head;

    PoseTestMotion m(poseTestPlan({{1, 2, z64test::constantMotionCurves({1, 0, 0, 0}, 2.0f)}}));
    ASSERT_NE(m.motion, nullptr);
    mgfx::S_MODEL_OBJECT record;
    record.modelData = &data;
    record.groupIndex = 1;
    mgfx::S_MODEL_BONE pose[kPoseTestBones];
    // The pose was filled before the 99 was set and holds 10 for bone 1's translation x. The 99
    // checked below can therefore come from nowhere but the rest bone of group 1.
    std::memcpy(pose, second.pose, sizeof pose);
    mgfx::S_POSE_CONTEXT context;
    context.set(&record, pose);
    mgfx::samplePose(context, 0, m.motion, 1.0f);
    EXPECT_EQ(pose[1].rotation[0], 1.0f);
    EXPECT_EQ(pose[1].translation[0],
              second.bones[1].translation[0]);  // rest of group 1's skeleton

    // A group index past the table samples nothing.
    record.groupIndex = 2;
    std::memcpy(pose, second.pose, sizeof pose);
    mgfx::samplePose(context, 0, m.motion, 1.0f);
    mgfx::blendPose(context, 0, m.motion, 1.0f, 1.0f);
    // Byte 2 would copy every animated node, so an unchanged pose is owed to the group index and
    // not to the mask.
    const std::uint8_t mask[6] = {2, 2, 2, 2, 2, 2};
    mgfx::samplePoseMasked(context, 0, mask, m.motion, 1.0f, 1.0f);
    for (int b = 0; b < kPoseTestBones; ++b)
        EXPECT_TRUE(poseTestSame(pose[b], second.pose[b])) << b;
}

TEST(Pose, ChannelKindsSetScaleRotationAndTranslation) {
    // Curves: scale (2, 3, 4), quaternion (0, 0, 0, 2) or Euler (0.1, 0.2, 0.3), translation
    // (5, 6, 7), in each kind's order.
    struct Case {
        // In this table the even kinds up to 8 carry a quaternion and are applied, while 1, 3, 5
        // and 7 carry Euler angles, which the channel sampler reports but samplePose does not
        // apply. The flags scale and translation say which curves the channel holds.
        std::uint32_t kind;
        bool applied;
        bool scale, translation;
    };
    const Case cases[] = {
        {0, true, false, false},    {1, false, false, false},  {2, true, false, false},
        {3, false, false, true},    {4, true, false, true},    {5, false, true, true},
        {6, true, true, true},      {7, false, true, false},   {8, true, true, false},
        {401, false, false, false}, {77, false, false, false},
    };
    for (const Case& c : cases) {
        std::vector<float> values;
        // Appended one by one: GCC 12 at -O3 misreads insert of a list into a fresh vector.
        const auto add = [&values](std::initializer_list<float> list) {
            for (float f : list) values.push_back(f);
        };
        // This also comes out false for 401 and 77, which does no harm because the expected form
        // tests for kinds above 8 first.
        const bool quaternion = c.kind % 2 == 0;
        if (c.scale) add({2.0f, 3.0f, 4.0f});
        // Curves are laid out as scale, rotation, translation, with absent parts left out: kind 6
        // has 3 + 4 + 3 = 10 values, kind 5 has 3 + 3 = 6. Kind 0 gets none, yet is still expected
        // to report a quaternion.
        if (c.kind >= 1 && c.kind <= 8) {
            if (quaternion) {
                // The length is 2 on purpose: the pose must receive (0, 0, 0, 1), which shows that
                // the sampled quaternion is normalised.
                add({0.0f, 0.0f, 0.0f, 2.0f});
            } else {
                add({0.1f, 0.2f, 0.3f});
            }
        }
        if (c.translation) add({5.0f, 6.0f, 7.0f});
        if (c.kind == 401) values = {9.0f};
        // Node 3 maps to bone 2, so the checks below look at bone 2.
        PoseTestMotion m(poseTestPlan({{3, c.kind, z64test::constantMotionCurves(values, 2.0f)}}));
        ASSERT_NE(m.motion, nullptr) << c.kind;

        mgfx::S_MOTION_CHANNEL_SAMPLE sample;
        PoseTestModel model;
        sample.group = &model.group;
        sample.bone = 2;
        const mgfx::MotionRotation form =
            mgfx::sampleMotionChannel(sample, m.motion->channel(0, 0), 1.0f);
        const mgfx::MotionRotation expectedForm = c.kind > 8   ? mgfx::MotionRotation::none
                                                  : quaternion ? mgfx::MotionRotation::quaternion
                                                               : mgfx::MotionRotation::euler;
        EXPECT_EQ(form, expectedForm) << c.kind;

        // This is a copy by value, because got refers to the same record once samplePose has run.
        const mgfx::S_MODEL_BONE before = model.pose[2];
        mgfx::samplePose(&model.group, model.pose, 0, m.motion, 1.0f);
        const mgfx::S_MODEL_BONE& rest = model.bones[2];
        const mgfx::S_MODEL_BONE& got = model.pose[2];
        if (!c.applied) {
            // An Euler channel is skipped whole: kind 5 has scale and translation curves, and even
            // those must not reach the pose.
            EXPECT_TRUE(poseTestSame(got, before)) << c.kind;
            continue;
        }
        const float scale[3] = {2, 3, 4};
        const float translation[3] = {5, 6, 7};
        const float identity[4] = {0, 0, 0, 1};
        // Parts without curves come from the rest bone, not from the previous pose. For kind 2 the
        // scale must be (3, 3.5, 3.25), not the (1, 1.5, 1.25) that the pose held.
        poseTestNear(got.scale, c.scale ? scale : rest.scale, 3, 0.0f, "scale");
        poseTestNear(got.rotation, c.kind == 0 ? rest.rotation : identity, 4, 0.0f, "rotation");
        poseTestNear(got.translation, c.translation ? translation : rest.translation, 3, 0.0f,
                     "translation");
        // The two leftover fields go different ways: w is taken from the rest bone, 120 in place
        // of 40, while the parent keeps the pose's -1 and does not become the rest bone's 1.
        EXPECT_EQ(got.w, rest.w) << c.kind;
        EXPECT_EQ(got.parent, before.parent) << c.kind;
    }
}

TEST(Pose, TimeIsClampedToTheMotion) {
    // Translation x runs 0 -> 4 over [0, 1] and 4 -> 8 over [1, 2]; duration 2 - bias.
    z64test::MotionCurve x = z64test::linearMotionCurve({0.0f, 4.0f, 8.0f}, 1.0f);
    // Kind 4 wants four rotation curves and then three for translation, so the constant identity
    // comes first and the same curve x serves all three axes.
    std::vector<z64test::MotionCurve> curves = z64test::constantMotionCurves({0, 0, 0, 1}, 3.0f);
    curves.push_back(x);
    curves.push_back(x);
    curves.push_back(x);
    PoseTestMotion m(poseTestPlan({{0, 4, curves}}, 2.0f));
    ASSERT_NE(m.motion, nullptr);
    // Read back from the loaded motion because it falls slightly short of the planned 2, and the
    // comparisons below are exact.
    const float duration = m.motion->duration();
    struct Case {
        float time;
        float sampledAt;
    };
    // NaN has to land at the start like the negative times. An ordinary pair of range comparisons
    // is false for NaN and would let it through. The entry 1.0 sits on the key where the two
    // segments meet, with x = 4.
    const Case cases[] = {
        {-1.0f, 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.5f, 0.5f},
        {1.0f, 1.0f},
        {duration, duration},
        {100.0f, duration},
        {std::numeric_limits<float>::infinity(), duration},
    };
    for (const Case& c : cases) {
        PoseTestModel model;
        mgfx::samplePose(&model.group, model.pose, 0, m.motion, c.time);
        const float expected = z64test::motionCurveValue(x, c.sampledAt);
        EXPECT_EQ(model.pose[0].translation[0], expected) << c.time;
        EXPECT_EQ(mgfx::clampMotionTime(*m.motion, c.time), c.sampledAt) << c.time;
    }
}

TEST(Pose, UnmappedNodesAndEmptyGroupsChangeNothing) {
    // Ten values fill a kind 6 channel, and they differ from the model's pose, so a write to any
    // bone would show. The two largest node numbers used below would be negative as signed 32-bit
    // values and so pass a signed test against the map length of 6.
    const auto curves = z64test::constantMotionCurves({1, 1, 1, 0, 0, 0, 1, 9, 9, 9}, 2.0f);
    // Node 2 maps to -1, node 5 to a bone past the count, 6 and bit 31 past the map.
    PoseTestMotion unmapped(poseTestPlan({{2, 6, curves},
                                          {5, 6, curves},
                                          {6, 6, curves},
                                          {0x80000000u, 6, curves},
                                          {0xFFFFFFFFu, 6, curves}}));
    PoseTestMotion empty(poseTestPlan({}));
    ASSERT_NE(unmapped.motion, nullptr);
    ASSERT_NE(empty.motion, nullptr);
    PoseTestModel model;
    // Built by the same constructor, so it starts bitwise equal to model. All the calls below work
    // on one pose, and a change made by any of them is caught by the single loop at the end.
    const PoseTestModel untouched;
    mgfx::samplePose(&model.group, model.pose, 0, unmapped.motion, 1.0f);
    mgfx::blendPose(&model.group, model.pose, 0, unmapped.motion, 1.0f, 0.5f);
    mgfx::samplePose(&model.group, model.pose, 0, empty.motion, 1.0f);
    mgfx::blendPose(&model.group, model.pose, 0, empty.motion, 1.0f, 1.0f);
    // Groups 1..3 of these motions are empty; 4 is past the groups; null inputs.
    mgfx::samplePose(&model.group, model.pose, 1, unmapped.motion, 1.0f);
    mgfx::samplePose(&model.group, model.pose, 4, unmapped.motion, 1.0f);
    mgfx::samplePose(&model.group, model.pose, 0, nullptr, 1.0f);
    mgfx::samplePose(nullptr, model.pose, 0, unmapped.motion, 1.0f);
    for (int b = 0; b < kPoseTestBones; ++b)
        EXPECT_TRUE(poseTestSame(model.pose[b], untouched.pose[b])) << b;
}

TEST(Pose, SampleTouchesOnlyAnimatedBones) {
    // Node 4 maps to bone 3, since map slot 2 holds no bone. The quaternion (0, 1, 0, 1) has
    // length √2, so each nonzero part becomes about 0.7071.
    PoseTestMotion m(poseTestPlan({{4, 2, z64test::constantMotionCurves({0, 1, 0, 1}, 2.0f)}}));
    PoseTestModel model;
    const PoseTestModel untouched;
    mgfx::samplePose(&model.group, model.pose, 0, m.motion, 0.5f);
    const float half = 1.0f / std::sqrt(2.0f);
    poseTestNear(model.pose[3].rotation, std::vector<float>{0, half, 0, half}.data(), 4, 1e-7f,
                 "rotation");
    for (int b = 0; b < 3; ++b) EXPECT_TRUE(poseTestSame(model.pose[b], untouched.pose[b])) << b;
}

TEST(Pose, BlendAtZeroAndOne) {
    // Bone 0 (node 0): scale (2, 3, 4), rotation (0, 0.6, 0, -0.8), translation (5, 6, 7).
    const auto curves = z64test::constantMotionCurves({2, 3, 4, 0, 0.6f, 0, -0.8f, 5, 6, 7}, 2.0f);
    PoseTestMotion m(poseTestPlan({{0, 6, curves}}));
    ASSERT_NE(m.motion, nullptr);

    PoseTestModel sampled;
    mgfx::samplePose(&sampled.group, sampled.pose, 0, m.motion, 1.0f);

    // w = 0: unchanged but for the renormalised rotation.
    PoseTestModel zero;
    // With length 2 at the start, the expected (0, 0, 0, 1) shows that a blend of weight 0 still
    // normalises the rotation.
    zero.pose[0].rotation[3] = 2.0f;
    const mgfx::S_MODEL_BONE start = zero.pose[0];
    mgfx::blendPose(&zero.group, zero.pose, 0, m.motion, 1.0f, 0.0f);
    poseTestNear(zero.pose[0].scale, start.scale, 3, 0.0f, "w0 scale");
    poseTestNear(zero.pose[0].translation, start.translation, 3, 0.0f, "w0 translation");
    EXPECT_EQ(zero.pose[0].w, start.w);
    poseTestNear(zero.pose[0].rotation, std::vector<float>{0, 0, 0, 1}.data(), 4, 1e-6f,
                 "w0 rotation");

    // w = 1 from (0, 0, 0, 1): the sample, its rotation negated (the dot product is negative).
    PoseTestModel one;
    // The dot product is 1 * -0.8 = -0.8, so the result is about (0, -0.6, 0, 0.8). That is the
    // same orientation as the sample, with opposite signs.
    mgfx::blendPose(&one.group, one.pose, 0, m.motion, 1.0f, 1.0f);
    poseTestNear(one.pose[0].scale, sampled.pose[0].scale, 3, 0.0f, "w1 scale");
    poseTestNear(one.pose[0].translation, sampled.pose[0].translation, 3, 0.0f, "w1 translation");
    EXPECT_EQ(one.pose[0].w, sampled.pose[0].w);
    const float negated[4] = {-sampled.pose[0].rotation[0], -sampled.pose[0].rotation[1],
                              -sampled.pose[0].rotation[2], -sampled.pose[0].rotation[3]};
    poseTestNear(one.pose[0].rotation, negated, 4, 1e-4f, "w1 rotation");

    // w = 1 from a rotation on the same side: the sample itself.
    PoseTestModel same;
    // (0, 0, 0, -1) is the identity orientation with its sign flipped. The dot product becomes
    // 0.8, so no negation is due and the signs must match the sample.
    same.pose[0].rotation[3] = -1.0f;
    mgfx::blendPose(&same.group, same.pose, 0, m.motion, 1.0f, 1.0f);
    poseTestNear(same.pose[0].rotation, sampled.pose[0].rotation, 4, 1e-4f, "w1 same side");

    // w = 0.5: halfway for scale, translation and the fourth translation float.
    PoseTestModel half;
    const mgfx::S_MODEL_BONE from = half.pose[0];
    mgfx::blendPose(&half.group, half.pose, 0, m.motion, 1.0f, 0.5f);
    for (int k = 0; k < 3; ++k) {
        // Exact equality works here because these values and their halves are representable: scale
        // x gives 1 * 0.5 + 2 * 0.5 = 1.5, and translation x gives 10 * 0.5 + 5 * 0.5 = 7.5.
        EXPECT_EQ(half.pose[0].scale[k], from.scale[k] * 0.5f + sampled.pose[0].scale[k] * 0.5f);
        EXPECT_EQ(half.pose[0].translation[k],
                  from.translation[k] * 0.5f + sampled.pose[0].translation[k] * 0.5f);
    }
    const float* q = half.pose[0].rotation;
    // The rotation is checked for unit length alone, so this holds whichever way the two
    // quaternions are interpolated.
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-6f);
}

TEST(Pose, MaskBytesChooseCopyBlendOrNothing) {
    // Nodes 0, 1, 3, 4 (bones 0..3) all animated to translation (8, 8, 8).
    const auto curves = z64test::constantMotionCurves({1, 1, 1, 0, 0, 0, 1, 8, 8, 8}, 2.0f);
    PoseTestMotion m(
        poseTestPlan({{0, 6, curves}, {1, 6, curves}, {3, 6, curves}, {4, 6, curves}}));
    ASSERT_NE(m.motion, nullptr);
    // The mask is indexed by node, not by bone: bone 2 obeys byte 3 and bone 3 obeys byte 4,
    // because node 2 has no bone. Indexing by bone would give those two bones 0xFF and 3 instead.
    const std::uint8_t mask[6] = {1, 2, 0xFF, 3, 0, 2};
    PoseTestModel model;
    const PoseTestModel untouched;
    mgfx::samplePoseMasked(&model.group, model.pose, 0, mask, m.motion, 1.0f, 0.25f);
    EXPECT_TRUE(poseTestSame(model.pose[0], untouched.pose[0]));  // byte 1
    EXPECT_EQ(model.pose[1].translation[0], 8.0f);                // byte 2: copied
    EXPECT_EQ(model.pose[1].w, model.bones[1].w);
    // The weight 0.25 belongs to the sample: 10 * 0.75 + 8 * 0.25 = 9.5. Bone 1, with byte 2,
    // ignores the weight and takes the full 8.
    const float blended = untouched.pose[2].translation[0] * 0.75f + 8.0f * 0.25f;
    EXPECT_EQ(model.pose[2].translation[0], blended);             // byte 3: blended
    EXPECT_TRUE(poseTestSame(model.pose[3], untouched.pose[3]));  // byte 0
    // No mask: nothing.
    PoseTestModel plain;
    mgfx::samplePoseMasked(&plain.group, plain.pose, 0, nullptr, m.motion, 1.0f, 0.25f);
    for (int b = 0; b < kPoseTestBones; ++b)
        EXPECT_TRUE(poseTestSame(plain.pose[b], untouched.pose[b]));
}

// Model data whose one set-0 group is the pose test model's, on the stack.
class PoseInitModelData : public mgfx::CModelData {
public:
    // The table lives inside this object and meshGroups points into it, so the object must stay
    // where it was built. The group is borrowed and must outlive it.
    explicit PoseInitModelData(mgfx::S_MODEL_MESH_GROUP* group) {
        m_table.head.count = 1;
        m_table.head.setZeroCount = 1;
        m_table.groups[0] = group;
        m_table.head.setZero = m_table.head.groups();
        meshGroups = &m_table.head;
    }
    // The object sits on the test's stack, so dropping the last reference must not free it.
    void onFinalRelease() override {}

private:
    struct {
        mgfx::S_MODEL_MESH_GROUP_TABLE head{};
        mgfx::S_MODEL_MESH_GROUP* groups[1] = {};
    } m_table;
};

TEST(Pose, InitPoseCopiesTheRestBonesOfEveryNode) {
    PoseTestModel rig;
    PoseInitModelData data(&rig.group);
    mgfx::S_MODEL_OBJECT record;
    record.modelData = &data;
    // No rest bone and no identity record matches this value, so an entry that still equals it was
    // not written. The eight entries exceed the largest count used, 6, which leaves room to see an
    // overrun.
    const mgfx::S_MODEL_BONE sentinel = {{7, 7, 7}, 7, {7, 7, 7, 7}, {7, 7, 7}, 7};
    std::vector<mgfx::S_MODEL_BONE> pose(8, sentinel);

    EXPECT_EQ(mgfx::poseSize(record), static_cast<std::uint32_t>(kPoseTestBones));
    EXPECT_EQ(mgfx::initPose(record, pose.data(), 8), static_cast<std::uint32_t>(kPoseTestBones));
    for (int b = 0; b < kPoseTestBones; ++b) EXPECT_TRUE(poseTestSame(pose[b], rig.bones[b])) << b;
    EXPECT_TRUE(poseTestSame(pose[kPoseTestBones], sentinel));

    // The capacity bounds the copy.
    std::fill(pose.begin(), pose.end(), sentinel);
    // The return value is the number of entries written, not the number the model needs. The
    // refill above matters because the first call left a rest bone in entry 2.
    EXPECT_EQ(mgfx::initPose(record, pose.data(), 2), 2u);
    EXPECT_TRUE(poseTestSame(pose[1], rig.bones[1]));
    EXPECT_TRUE(poseTestSame(pose[2], sentinel));

    // Nodes past the bone records start at the identity.
    rig.skeleton.head.nodeCount = kPoseTestBones + 2;
    std::fill(pose.begin(), pose.end(), sentinel);
    EXPECT_EQ(mgfx::poseSize(record), static_cast<std::uint32_t>(kPoseTestBones + 2));
    EXPECT_EQ(mgfx::initPose(record, pose.data(), 8),
              static_cast<std::uint32_t>(kPoseTestBones + 2));
    const mgfx::S_MODEL_BONE identity = {{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0};
    EXPECT_TRUE(poseTestSame(pose[kPoseTestBones + 1], identity));
    EXPECT_TRUE(poseTestSame(pose[kPoseTestBones + 2], sentinel));

    // Nothing without a pose, a group or a skeleton.
    EXPECT_EQ(mgfx::initPose(record, nullptr, 8), 0u);
    // The table holds one group, so index 1 is the first one past it.
    record.groupIndex = 1;
    EXPECT_EQ(mgfx::poseSize(record), 0u);
    EXPECT_EQ(mgfx::initPose(record, pose.data(), 8), 0u);
    // The index goes back to a valid group so that the missing skeleton is the sole reason for the
    // zero that follows.
    record.groupIndex = 0;
    rig.group.skeleton = nullptr;
    EXPECT_EQ(mgfx::poseSize(record), 0u);
    mgfx::S_MODEL_OBJECT empty;
    EXPECT_EQ(mgfx::poseSize(empty), 0u);
    record.modelData = nullptr;
}

}  // namespace
