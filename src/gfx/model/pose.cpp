// Pose sampling, blending and masked sampling over a motion image read in place.
#include "gfx/model/pose.h"

#include <cmath>
#include <cstring>

#include "gfx/model/gfx_math.h"
#include "gfx/model/model_attachment.h"
#include "gfx/model/motion_data.h"

namespace mgfx {

namespace {

// Where a node channel kind keeps its curves: first scale, rotation and translation curve
// (-1: the bone's rest value) and the number of rotation curves (3: Euler angles).
struct PoseChannelLayout {
    // Signed, because -1 marks a component without curves.
    std::int8_t scale;
    std::int8_t rotation;
    std::int8_t translation;
    std::int8_t rotationCurves;
};

// The row index is the channel kind, and the curve numbers must agree with
// motionChannelCurveCount. Kind 0 has no rotation curves but is marked 4, because the rest
// rotation it passes on is a quaternion; marked 3, it would count as Euler and be skipped.
constexpr PoseChannelLayout kPoseChannelLayouts[9] = {
    {-1, -1, -1, 4},  // 0: rest pose
    {-1, 0, -1, 3},   // 1: Euler
    {-1, 0, -1, 4},   // 2: quaternion
    {-1, 0, 3, 3},    // 3: Euler, translation
    {-1, 0, 4, 4},    // 4: quaternion, translation
    {0, 3, 6, 3},     // 5: scale, Euler, translation
    {0, 3, 7, 4},     // 6: scale, quaternion, translation
    {0, 3, -1, 3},    // 7: scale, Euler
    {0, 3, -1, 4},    // 8: scale, quaternion
};

// Divides by the length; a zero quaternion becomes the identity.
void poseNormalise(float* q) {
    const float sum = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // Written as a negated test so that a sum that is not a number also ends as the identity.
    if (!(sum > 0.0f)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    const float length = std::sqrt(sum);
    for (int k = 0; k < 4; ++k) q[k] /= length;
}

enum class PoseStep : std::uint8_t { copy, blend };

// Writes one sample into one pose record. All parts are copied to locals first, so the record may
// even be the rest record the sample points to. The parent index is not touched, so it must
// already be set, for example by initPose.
void poseApplySample(S_MODEL_BONE& record, const S_MOTION_CHANNEL_SAMPLE& sample, PoseStep step,
                     float w) {
    float scale[3];
    float rotation[4];
    float translation[4];
    std::memcpy(scale, sample.scaleFrom, sizeof scale);
    std::memcpy(rotation, sample.rotationFrom, sizeof rotation);
    std::memcpy(translation, sample.translationFrom, sizeof translation);
    float* poseTranslation = record.translation;  // the three floats and the fourth behind them
    if (step == PoseStep::copy) {
        std::memcpy(record.scale, scale, sizeof scale);
        std::memcpy(record.rotation, rotation, sizeof rotation);
        std::memcpy(poseTranslation, translation, 3 * sizeof(float));
        // The fourth float comes from the rest record for every kind, as no curve drives it.
        record.w = translation[3];
        return;
    }
    // w is not clamped: 0 keeps the pose's scale and translation, 1 takes the sample's. With w =
    // 0.25 a value of 2 moves toward 6 as 2 x 0.75 + 6 x 0.25 = 3.
    const float keep = 1.0f - w;
    for (int k = 0; k < 3; ++k) record.scale[k] = record.scale[k] * keep + scale[k] * w;
    for (int k = 0; k < 3; ++k) poseTranslation[k] = poseTranslation[k] * keep + translation[k] * w;
    record.w = record.w * keep + translation[3] * w;
    quatSlerpFast(record.rotation, record.rotation, rotation, w);
    // Brings the blended rotation back to unit length, so that a later blend into the same record
    // starts from a unit quaternion.
    poseNormalise(record.rotation);
}

// The walk shared by the three operations; mask null means every bone takes 'step'.
void poseWalk(const S_MODEL_MESH_GROUP* group, S_MODEL_BONE* pose, std::uint32_t G,
              const CMotionData* motion, float x, const std::uint8_t* mask, PoseStep step,
              float w) {
    if (motion == nullptr || pose == nullptr || G >= kMotionGroupCount) return;
    if (group == nullptr || group->skeleton == nullptr || group->bones == nullptr) return;
    const S_MODEL_SKELETON& skeleton = *group->skeleton;
    // A negative length becomes 0; converted directly it would turn into a huge unsigned number
    // and let every node through.
    const std::uint32_t mapLength =
        skeleton.mapLength > 0 ? static_cast<std::uint32_t>(skeleton.mapLength) : 0;
    // The bone number indexes both the rest records, boneCount of them, and the pose, nodeCount of
    // them, so the smaller count is the limit.
    const std::int32_t bones =
        skeleton.boneCount < skeleton.nodeCount ? skeleton.boneCount : skeleton.nodeCount;
    const std::int16_t* map = skeleton.indexMap();

    const float time = clampMotionTime(*motion, x);
    const std::uint32_t count = motion->channelCount(G);
    const S_MOTION_CHANNEL_ENTRY* entries = motion->entries(G);
    S_MOTION_CHANNEL_SAMPLE sample;
    sample.group = group;
    // Entries are applied in file order. If two of them map to the same bone, a copy by the later
    // one replaces the earlier result and a blend builds on it.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t node = entries[i].node;
        if (node >= mapLength) continue;
        const std::int32_t bone = map[node];
        if (bone < 0 || bone >= bones) continue;
        PoseStep use = step;
        if (mask != nullptr) {
            // The mask is indexed by node, not by bone. The node was checked against the map
            // length above, so the mask needs that many bytes.
            if (mask[node] == 2) {
                use = PoseStep::copy;
            } else if (mask[node] == 3) {
                use = PoseStep::blend;
            } else {
                continue;
            }
        }
        sample.bone = static_cast<std::uint32_t>(bone);
        // Euler channels and unknown kinds end here, because pose records hold quaternions; the
        // bone keeps what it had.
        if (sampleMotionChannel(sample, motion->channel(G, i), time) !=
            MotionRotation::quaternion) {
            continue;
        }
        poseApplySample(pose[bone], sample, use, w);
    }
}

}  // namespace

std::uint32_t poseSize(const S_MODEL_OBJECT& model) {
    const S_MODEL_MESH_GROUP* group = model.meshGroup();
    if (group == nullptr || group->skeleton == nullptr || group->bones == nullptr) return 0;
    // The node count, not the bone count: initPose also fills the nodes that have no bone record.
    return group->skeleton->nodeCount;
}

std::uint32_t initPose(const S_MODEL_OBJECT& model, S_MODEL_BONE* pose, std::uint32_t capacity) {
    if (pose == nullptr) return 0;
    const std::uint32_t size = poseSize(model);
    const std::uint32_t count = size < capacity ? size : capacity;
    if (count == 0) return 0;
    // Needs no null checks, since a size above 0 means that poseSize found the group, its skeleton
    // and its bones.
    const S_MODEL_MESH_GROUP* group = model.meshGroup();
    const std::uint32_t bones = group->skeleton->boneCount;
    for (std::uint32_t k = 0; k < count; ++k) {
        // With 24 nodes, 20 bone records and a capacity of 30, 24 records are filled, the last
        // four with the identity.
        if (k < bones) {
            pose[k] = group->bones[k];
        } else {
            pose[k] = S_MODEL_BONE{{1.0f, 1.0f, 1.0f}, -1, {0.0f, 0.0f, 0.0f, 1.0f}, {}, 0.0f};
        }
    }
    return count;
}

float clampMotionTime(const CMotionData& motion, float time) {
    // The negated test also sends a time that is not a number to 0.
    if (!(time >= 0.0f)) return 0.0f;
    const float duration = motion.duration();
    return time > duration ? duration : time;
}

MotionRotation sampleMotionChannel(S_MOTION_CHANNEL_SAMPLE& sample, const void* channel,
                                   float time) {
    std::uint32_t kind;
    std::memcpy(&kind, channel, sizeof kind);
    // Guards the table lookup below; weight channels of kind 401 leave here as well. The pointers
    // are cleared because the caller may reuse the sample, which would otherwise still point at
    // the previous channel's values.
    if (kind >= 9) {
        sample.scaleFrom = sample.rotationFrom = sample.translationFrom = nullptr;
        return MotionRotation::none;
    }
    const PoseChannelLayout layout = kPoseChannelLayouts[kind];
    const S_MODEL_BONE& rest = sample.group->bones[sample.bone];

    // Each component starts from the rest record and is redirected to the sampled values only if
    // the kind has curves for it. For kind 6 those are curves 0 to 2 for scale, 3 to 6 for
    // rotation and 7 to 9 for translation.
    sample.scaleFrom = rest.scale;
    if (layout.scale >= 0) {
        for (int k = 0; k < 3; ++k) {
            sample.scale[k] =
                evaluateCurveSegment(channel, static_cast<std::uint32_t>(layout.scale + k), time);
        }
        sample.scaleFrom = sample.scale;
    }
    sample.rotationFrom = rest.rotation;
    if (layout.rotation >= 0) {
        for (int k = 0; k < layout.rotationCurves; ++k) {
            sample.rotation[k] = evaluateCurveSegment(
                channel, static_cast<std::uint32_t>(layout.rotation + k), time);
        }
        if (layout.rotationCurves == 4) {
            poseNormalise(sample.rotation);
        } else {
            // Clears what an earlier quaternion may have left in the reused sample.
            sample.rotation[3] = 0.0f;
        }
        sample.rotationFrom = sample.rotation;
    }
    sample.translationFrom = rest.translation;  // with the record's fourth float behind it
    if (layout.translation >= 0) {
        for (int k = 0; k < 3; ++k) {
            sample.translation[k] = evaluateCurveSegment(
                channel, static_cast<std::uint32_t>(layout.translation + k), time);
        }
        sample.translation[3] = rest.w;
        sample.translationFrom = sample.translation;
    }
    return layout.rotationCurves == 4 ? MotionRotation::quaternion : MotionRotation::euler;
}

void samplePose(const S_MODEL_MESH_GROUP* group, S_MODEL_BONE* pose, std::uint32_t G,
                const CMotionData* motion, float x) {
    // The weight has no effect on a copy.
    poseWalk(group, pose, G, motion, x, nullptr, PoseStep::copy, 1.0f);
}

void blendPose(const S_MODEL_MESH_GROUP* group, S_MODEL_BONE* pose, std::uint32_t G,
               const CMotionData* motion, float x, float w) {
    poseWalk(group, pose, G, motion, x, nullptr, PoseStep::blend, w);
}

void samplePoseMasked(const S_MODEL_MESH_GROUP* group, S_MODEL_BONE* pose, std::uint32_t G,
                      const std::uint8_t* mask, const CMotionData* motion, float x, float w) {
    // Must return here: poseWalk takes a null mask to mean that every bone is blended.
    if (mask == nullptr) return;
    // With a mask the step passed here is not used, as each node's mask value picks its own.
    poseWalk(group, pose, G, motion, x, mask, PoseStep::blend, w);
}

void samplePose(const S_POSE_CONTEXT& context, std::uint32_t G, const CMotionData* motion,
                float x) {
    // Checked here because meshGroup is called on the model; a null pose or motion is caught in
    // poseWalk.
    if (context.model == nullptr) return;
    samplePose(context.model->meshGroup(), context.pose, G, motion, x);
}

void blendPose(const S_POSE_CONTEXT& context, std::uint32_t G, const CMotionData* motion, float x,
               float w) {
    if (context.model == nullptr) return;
    blendPose(context.model->meshGroup(), context.pose, G, motion, x, w);
}

void samplePoseMasked(const S_POSE_CONTEXT& context, std::uint32_t G, const std::uint8_t* mask,
                      const CMotionData* motion, float x, float w) {
    if (context.model == nullptr) return;
    samplePoseMasked(context.model->meshGroup(), context.pose, G, mask, motion, x, w);
}

}  // namespace mgfx
