// Motion controller per frame: stepping the play states and layers, and posing the model.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "gfx/model/model_object.h"
#include "gfx/model/motion_data.h"
#include "gfx/model/pose.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/motion_controller.h"
#include "scene/curve/easing.h"
#include "scene/services/scene_queries.h"

namespace vantor {
namespace {

// Steps every running motion by one frame and then turns the resulting positions into a model pose
// and face shapes. advance() moves the frame counters of the current, previous, overlay and layer
// motions, and postUpdate() reads those counters, so the two share the controller's play states
// and blend clock. The pose is built in one local buffer: current motion first, then the fading
// previous one, the masked overlay and last the owner's bone poses, each working on the result
// before it. Face layers follow once the body is posed, and are skipped while their channels
// barely move.
constexpr std::size_t kMotionLayerCacheLimit = 32;
// Squared channel change below which a face layer is not applied again.
constexpr float kMotionLayerChangeThreshold = 0.0011920929f;
constexpr std::int32_t kMotionBlendEasing = 12;  // quartic in-out
// Above this many wraps the remainder is taken at once.
constexpr float kMotionWrapLoopLimit = 64.0f;

// One display refresh period; a missing device or a rate that is not positive counts as 60 Hz.
float motionRefreshPeriod() {
    const mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    float rate = device != nullptr ? device->getRefreshRate() : 0.0f;
    // The negated test also catches NaN, and an infinite rate would give a period of 0 and freeze
    // the motions stepped by it.
    if (!(rate > 0.0f) || !std::isfinite(rate)) rate = 60.0f;
    return 1.0f / rate;
}

// Only time mode 1 uses speed and dt. Other motions, and a null one, move one refresh period per
// call, whatever the two values are.
float motionStepOf(const mgfx::CMotionData* motion, float speed, float dt) {
    return motion != nullptr && motion->timeMode() == 1 ? speed * dt : motionRefreshPeriod();
}

// f past the end reduced by whole spans until it is at most span (span > 0).
float motionWrapExcess(float f, float span) {
    if (!(span > 0.0f)) return f;
    // Taking the remainder first bounds the loop below to 64 subtractions or so. A remainder of 0
    // becomes span, as the loop would leave it: with span 10, both 20 and 650 end at 10, and 25
    // ends at 5.
    if (f > span && f / span > kMotionWrapLoopLimit) {
        f = std::fmod(f, span);
        if (f <= 0.0f) f = span;
    }
    while (f > span) f -= span;
    return f;
}

// The pose record of a node (an index map position), or null.
mgfx::S_MODEL_BONE* motionPoseRecordOfNode(const mgfx::S_MODEL_MESH_GROUP* group,
                                           mgfx::S_MODEL_BONE* pose, std::uint32_t poseCount,
                                           std::int32_t node) {
    if (group == nullptr || group->skeleton == nullptr || node < 0) return nullptr;
    const mgfx::S_MODEL_SKELETON& skeleton = *group->skeleton;
    if (node >= skeleton.mapLength) return nullptr;
    // The map turns a node into a bone index; a negative entry gives no record, so callers must
    // test for null.
    const std::int32_t bone = skeleton.indexMap()[node];
    if (bone < 0 || static_cast<std::uint32_t>(bone) >= poseCount) return nullptr;
    return pose + bone;
}

void motionNormaliseQuaternion(float* q) {
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A zero or NaN length falls through to the identity rotation, so no division by zero reaches
    // the pose.
    if (length > 0.0f) {
        for (int k = 0; k < 4; ++k) q[k] /= length;
    } else {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
    }
}

// Moves the record toward the bone pose by w (w 1 replaces scale, rotation and translation).
void motionApplyBonePose(mgfx::S_MODEL_BONE& record, const BonePose& bonePose, float w) {
    if (w >= 1.0f) {
        std::memcpy(record.scale, bonePose.scale, sizeof record.scale);
        std::memcpy(record.rotation, bonePose.rotation, sizeof record.rotation);
        std::memcpy(record.translation, bonePose.translation, sizeof record.translation);
        motionNormaliseQuaternion(record.rotation);
        return;
    }
    // Linear mix for scale and translation: at w 0.25 a scale of 1 moves toward 2 as 1 * 0.75 + 2
    // * 0.25 = 1.25.
    const float keep = 1.0f - w;
    for (int k = 0; k < 3; ++k) {
        record.scale[k] = record.scale[k] * keep + bonePose.scale[k] * w;
        record.translation[k] = record.translation[k] * keep + bonePose.translation[k] * w;
    }
    quatSlerpFast(record.rotation, record.rotation, bonePose.rotation, w);
    motionNormaliseQuaternion(record.rotation);
}

void motionApplyBonePoses(const std::vector<BonePose>& poses, const mgfx::S_MODEL_OBJECT& model,
                          mgfx::S_MODEL_BONE* pose, std::uint32_t poseCount, float w) {
    const mgfx::S_MODEL_MESH_GROUP* group = model.meshGroup();
    for (const BonePose& entry : poses) {
        if (entry.bone < 0) continue;
        mgfx::S_MODEL_BONE* record = motionPoseRecordOfNode(group, pose, poseCount, entry.bone);
        if (record != nullptr) motionApplyBonePose(*record, entry, w);
    }
}

// One advance of a play state.
void motionStepPlayState(MotionPlayState& state, const std::vector<MotionEntry>& motions,
                         float dt) {
    if (state.motion < 0 || static_cast<std::size_t>(state.motion) >= motions.size()) return;
    const mgfx::CMotionData* motion = motions[static_cast<std::size_t>(state.motion)].motion;
    if (motion == nullptr) return;
    // A negative end means the motion's full duration, and a negative start means frame 0.
    const float length = state.end >= 0.0f ? state.end : motion->duration();
    const float start = state.start >= 0.0f ? state.start : 0.0f;
    const float step = motionStepOf(motion, state.speed, dt);
    state.frame += step;
    // A negative timer is switched off. A running one takes the same step as the frame and
    // restarts at 0 on each wrap.
    if (state.timer >= 0.0f) state.timer += step;
    if (!std::isfinite(state.frame)) state.frame = 0.0f;
    if (state.frame < length) {
        state.finished = false;
        return;
    }
    if (state.loop) {
        // The overshoot is carried into the next round to keep the loop even: with start 10,
        // length 40 and frame 45, the span is 30, the excess 5 and the new frame 15. An empty span
        // pins the frame to start.
        const float span = length - start;
        const float f = span == 0.0f ? 0.0f : motionWrapExcess(state.frame - length, span);
        state.frame = f + start;
        if (state.timer >= 0.0f) state.timer = 0.0f;
    } else {
        state.frame = length;
    }
    // Reached by loops too: finished then holds for the step that wrapped and clears on the next
    // step that stays below length.
    state.finished = true;
}

// The change test of a face layer: true when the channels moved enough to apply it again.
bool motionFaceLayerChanged(std::vector<float>& cache, const mgfx::CMotionData& motion,
                            float frame) {
    if (cache.empty()) {
        // The first call only sizes the cache with zeros, so the second measures against zeros. A
        // motion without channels keeps the cache empty and is applied every time; channels past
        // the limit never count as a change.
        cache.resize(std::min<std::size_t>(motion.channelCount(0), kMotionLayerCacheLimit));
        return true;
    }
    const std::vector<float> before = cache;
    float sum = 0.0f;
    for (std::size_t c = 0; c < cache.size(); ++c) {
        const float value = motion.sampleChannel(static_cast<std::uint32_t>(c), frame);
        const float d = value - before[c];
        sum += d * d;
        cache[c] = value;
    }
    if (sum > kMotionLayerChangeThreshold) return true;
    // Putting the old values back keeps the comparison against the last accepted ones, so slow
    // drift adds up. One channel moving 0.02 per frame gives 0.0004, then 0.0016 from 0.04, which
    // passes.
    cache = before;
    return false;
}

}  // namespace

void VNMotionController::advance(float dt) {
    // Without a current motion nothing moves, the overlay and layers included.
    if (m_current.motion < 0) return;
    motionStepPlayState(m_current, m_motions, dt);

    if (m_previous.motion >= 0) {
        motionStepPlayState(m_previous, m_motions, dt);
        m_blendElapsed += dt;
        // The blend clock counts plain dt, not motion steps. The negated test ends the fade at
        // once for a zero duration, and for NaN.
        if (!(m_blendElapsed < m_blendDuration)) m_previous = MotionPlayState{};
    }

    if (m_overlay.active) {
        const mgfx::CMotionData* overlay =
            m_overlayMotions.empty() ? nullptr : m_overlayMotions.front().motion;
        m_overlay.position += motionStepOf(overlay, m_overlay.speed, dt);
        if (!std::isfinite(m_overlay.position)) m_overlay.position = 0.0f;
        // Landing exactly on the end does not set reachedEnd; the position has to pass it and is
        // then held there.
        if (m_overlay.position > m_overlay.end) {
            m_overlay.position = m_overlay.end;
            m_overlay.reachedEnd = true;
        } else {
            m_overlay.reachedEnd = false;
        }
    } else {
        m_overlay.reachedEnd = false;
    }

    if (!layersEnabled) return;
    for (MotionLayer& layer : m_layers) {
        if (layer.motion == nullptr) continue;
        if (layer.followsBody) {
            // Copies the body frame after it was stepped above, so the layer does not lag one
            // frame behind.
            layer.frame = m_current.frame;
            continue;
        }
        layer.frame += motionStepOf(layer.motion, layer.speed, dt);
        if (!std::isfinite(layer.frame)) layer.frame = 0.0f;
        const float length = layer.motion->duration();
        if (layer.frame >= length) {
            layer.frame = length == 0.0f ? 0.0f : motionWrapExcess(layer.frame - length, length);
        }
    }
}

void VNMotionController::postUpdate() {
    const mgfx::CMotionData* motion = getCurrentMotionData();
    if (motion == nullptr || m_owner == nullptr || m_owner->model == nullptr) return;
    mgfx::CModelObject& model = *m_owner->model;

    const std::uint32_t poseCount = mgfx::poseSize(model);
    // The context keeps a raw pointer into this buffer, so it must not be resized before the pose
    // is applied.
    std::vector<mgfx::S_MODEL_BONE> pose(poseCount);
    mgfx::initPose(model, pose.data(), poseCount);
    mgfx::S_POSE_CONTEXT context;
    context.set(&model, pose.data());
    mgfx::samplePose(context, 0, motion, m_current.frame);

    const mgfx::CMotionData* previous = getPreviousMotionData();
    if (previous != nullptr) {
        float w = m_blendDuration > 0.0f ? m_blendElapsed / m_blendDuration : 1.0f;
        w = std::clamp(w, 0.0f, 1.0f);
        // The previous motion gets weight 1 - k: a quarter through the fade k is 8 * 0.25^4 =
        // 0.03125, leaving 0.96875. The owner's blend poses fade out with the same weight.
        const float k = evaluateEasing(kMotionBlendEasing, w, 0.0f, 1.0f, 1.0f);
        mgfx::blendPose(context, 0, previous, m_previous.frame, 1.0f - k);
        motionApplyBonePoses(m_owner->blendBonePoses, model, pose.data(), poseCount, 1.0f - k);
    }

    if (m_overlay.active && !m_overlayMotions.empty() &&
        m_overlayMotions.front().motion != nullptr) {
        const mgfx::S_MODEL_MESH_GROUP* group = model.meshGroup();
        if (group != nullptr && group->skeleton != nullptr) {
            // The mask covers every node of the skeleton; nodes past the extra data stay
            // untouched.
            const std::size_t extra =
                static_cast<std::size_t>(std::max(m_owner->getExtraDataCount(), 0));
            const std::size_t nodes =
                static_cast<std::size_t>(std::max<int>(group->skeleton->mapLength, 0));
            // Sized to the larger count so that both the node lookup and the writes below stay in
            // range. With 4 extra names and 6 nodes, a listed bone 2 is marked 3, while a listed 5
            // is ignored and keeps 1.
            std::vector<std::uint8_t> mask(std::max(extra, nodes), 1);
            for (std::uint32_t i = 0; m_overlayBones != nullptr && i < m_overlayBoneCount; ++i) {
                const std::int32_t bone = m_overlayBones[i];
                if (bone >= 0 && static_cast<std::size_t>(bone) < extra) {
                    mask[static_cast<std::size_t>(bone)] = 3;
                }
            }
            mgfx::samplePoseMasked(context, 0, mask.data(), m_overlayMotions.front().motion,
                                   m_overlay.position, m_overlay.weight);
        }
    }

    // Poses written by the owner (bone-chain physics) win over the motion.
    motionApplyBonePoses(m_owner->bonePoses, model, pose.data(), poseCount, 1.0f);
    model.applyPose(pose.data());

    mgfx::CModelObject* face = m_owner->faceModel();
    if (!layersEnabled || face == nullptr || face->shapeData == nullptr) return;
    // A hold leaves the caches alone, so the first frame after it compares with the values from
    // before.
    if (getFaceLayerHold() > 0) return;
    const bool restored = sceneDeviceRestored();
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const MotionLayer& layer = m_layers[i];
        if (layer.motion == nullptr) continue;
        // After a device restore the change test is bypassed and each layer with a motion is
        // applied, its cache left as it was. A layer without a cache slot is also applied every
        // frame.
        if (!restored && i < m_layerCaches.size() &&
            !motionFaceLayerChanged(m_layerCaches[i], *layer.motion, layer.frame)) {
            continue;
        }
        face->applyShapeMotion(layer.motion, layer.frame);
    }
}

}  // namespace vantor
