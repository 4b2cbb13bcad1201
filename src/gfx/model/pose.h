// Pose sampling: motions sampled at a time into a caller's pose buffer, blended into it or
// applied through a per-node mask.
//
// A pose buffer holds one 48-byte record per local bone of the model's selected skeleton (the
// bone record's layout: scale, one float, rotation quaternion x y z w, translation, one float).
// Only node channels with quaternion rotations (kinds 0, 2, 4, 6, 8) are applied; Euler and
// other kinds are skipped. Nothing is allocated; the motion is read in place. One thread at a
// time per pose buffer.
#pragma once

#include <cstdint>

#include "gfx/model/model_data.h"

namespace mgfx {

class CMotionData;
struct S_MODEL_OBJECT;

struct S_POSE_CONTEXT {
    const S_MODEL_OBJECT* model = nullptr;  // gives the model data and the mesh group
    S_MODEL_BONE* pose = nullptr;           // one record per bone, owned by the caller

    void set(const S_MODEL_OBJECT* modelRecord, S_MODEL_BONE* poseBuffer) {
        model = modelRecord;
        pose = poseBuffer;
    }
};

enum class MotionRotation : std::uint8_t { none, euler, quaternion };

// One channel sampled for one bone: the sampled values and, per component, where the bone's
// value is to be taken from (the sampled values or the bone's rest record). A sampled
// translation's fourth float is the rest record's; a sampled quaternion is normalised (a zero
// one becomes the identity).
struct S_MOTION_CHANNEL_SAMPLE {
    float scale[3];
    float rotation[4];  // quaternion, or three Euler angles
    float translation[4];
    const S_MODEL_MESH_GROUP* group = nullptr;
    std::uint32_t bone = 0;
    const float* scaleFrom = nullptr;
    const float* rotationFrom = nullptr;
    const float* translationFrom = nullptr;  // four floats
};

// Samples the channel (kind word first, curves checked at load) at the time for sample.bone of
// sample.group, which must be below the skeleton's bone count. Answers the rotation form; for
// kinds outside 0..8 the pointers are null and the answer is none.
MotionRotation sampleMotionChannel(S_MOTION_CHANNEL_SAMPLE& sample, const void* channel,
                                   float time);

// Records a pose buffer of the model's selected skeleton holds: its node count (0 without a
// skeleton).
std::uint32_t poseSize(const S_MODEL_OBJECT& model);
// Fills up to capacity records of the pose with the skeleton's rest bone records (nodes past the
// bone records get the identity with parent -1); answers the count filled, 0 without a skeleton
// or pose.
std::uint32_t initPose(const S_MODEL_OBJECT& model, S_MODEL_BONE* pose, std::uint32_t capacity);

// The time clamped to [0, duration]; a time that is not a number becomes 0.
float clampMotionTime(const CMotionData& motion, float time);

// Entries whose node is outside the index map, maps to -1 or to a bone at or past the bone or
// node count are skipped, as is a group G past the motion's four.
// Copies the motion's group G at time x into the pose; bones without a channel keep theirs.
void samplePose(const S_POSE_CONTEXT& context, std::uint32_t G, const CMotionData* motion, float x);
// Moves each animated bone toward the sample by w: scale and translation linearly, rotation by
// quatSlerpFast, then normalised.
void blendPose(const S_POSE_CONTEXT& context, std::uint32_t G, const CMotionData* motion, float x,
               float w);
// mask[node index]: 2 copies the sample, 3 blends it by w, anything else leaves the bone. The
// mask covers the skeleton's index map.
void samplePoseMasked(const S_POSE_CONTEXT& context, std::uint32_t G, const std::uint8_t* mask,
                      const CMotionData* motion, float x, float w);

// The same three over a mesh group record (the skeleton, its index map and bone records) and a
// pose buffer of its bones; a null group or pose does nothing.
void samplePose(const S_MODEL_MESH_GROUP* group, S_MODEL_BONE* pose, std::uint32_t G,
                const CMotionData* motion, float x);
void blendPose(const S_MODEL_MESH_GROUP* group, S_MODEL_BONE* pose, std::uint32_t G,
               const CMotionData* motion, float x, float w);
void samplePoseMasked(const S_MODEL_MESH_GROUP* group, S_MODEL_BONE* pose, std::uint32_t G,
                      const std::uint8_t* mask, const CMotionData* motion, float x, float w);

}  // namespace mgfx
