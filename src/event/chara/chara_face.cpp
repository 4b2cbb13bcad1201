// The character's reference points, directions, look-at, face bindings, facial layers, colour
// and attached-effect operations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_weapon_holder.h"
#include "event/screen/facial_tables.h"
#include "event/script/event_targets.h"
#include "gfx/model/bone_names.h"
#include "scene/curve/curve_file.h"

namespace {

constexpr float kFacePi = 3.1415927f;
constexpr float kFaceTwoPi = 6.2831855f;
constexpr float kFaceHalfPi = 1.5707964f;
// The head's reach: 45 degrees down, 30 degrees up, a quarter turn either side.
constexpr float kFaceLookPitchMin = -0.7853982f;
constexpr float kFaceLookPitchMax = 0.5235988f;
constexpr float kFaceCosLimit = 0.999999f;
constexpr float kFaceUVScale = 0.15f;

// Rounding can push a ratio of lengths slightly past 1, where acos gives NaN. Values beyond the
// limit snap to 1 or -1, so 1.0000001 leads to an angle of 0.
float faceClampCos(float c) {
    if (c > kFaceCosLimit) return 1.0f;
    if (c < -kFaceCosLimit) return -1.0f;
    return c;
}

float faceClamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// (0, 0, z) turned about the vertical axis by the angle: (z sin a, 0, z cos a).
Vector4 faceTurnedForward(float z, float angle) {
    // Angle 0 leaves (0, 0, z) as it is and a quarter turn gives (z, 0, 0), so a positive yaw
    // turns +z toward +x.
    float s = 0.0f;
    float c = 1.0f;
    fastSinCos(angle, &s, &c);
    return {z * s, 0.0f, z * c, 0.0f};
}

float faceLength3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float faceRowLength(const Matrix4& m, int row) {
    const float* r = &m.m[4 * row];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// The bone "H_2_RFN_" + pattern without its first two characters, else the same name with the
// digit 4 as its third character; -1 when neither exists.
std::int32_t faceTrackBone(const vantor::VNResourceOid* table, const std::string& pattern) {
    // For the pattern P_Hand the name becomes H_2_RFN_Hand, and the second try is H_4_RFN_Hand.
    // Index 0 counts as not found, so callers can test the result with bone < 0.
    std::string name = "H_2_RFN_" + (pattern.size() > 2 ? pattern.substr(2) : std::string());
    std::int32_t bone = findBoneIndex(table, name);
    if (bone > 0) return bone;
    name[2] = '4';
    bone = findBoneIndex(table, name);
    return bone > 0 ? bone : -1;
}

vantor::Vector3 faceToV3(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// ---- Model hooks ------------------------------------------------------------------------------

void Chara::onModelCreated() {
    // The cached bones and parameters are cleared before the look-ups, because the new model may
    // lack some of them and an index kept from the previous model could address a different bone.
    lookBone = -1;
    faceLookBones[0] = faceLookBones[1] = -1;
    rootBone = -1;
    faceLookParams[0].clear();
    faceLookParams[1].clear();
    // A new model object: tracks bound to the previous one's parts go.
    deletePartTracks();

    // Turns index 0 into -1 as well, so later code can tell a missing bone by a negative value.
    const auto bone = [this](const char* name) {
        const std::int32_t index = findBoneIndex(extraData, name);
        return index > 0 ? index : -1;
    };
    lookBone = bone("B_0_Head");
    faceLookBones[0] = bone("C_3_L_FaceLook");
    if (faceLookBones[0] >= 0) findMaterialParameters("g_UVOffsetScaleL", faceLookParams[0]);
    faceLookBones[1] = bone("C_3_R_FaceLook");
    if (faceLookBones[1] >= 0) findMaterialParameters("g_UVOffsetScaleR", faceLookParams[1]);
    rootBone = bone("J_0_Trans");

    // Without table rows the model gets no tracks here; onPartsBound can still add some from the
    // names of its parts.
    const std::vector<CharaPartsEntry>* rows = findCharaParts(modelId);
    if (rows == nullptr) return;
    // Going group by group keeps the rows of a group in table order. A row whose groupNo lies
    // outside 0 to kCharaPartGroupCount - 1 matches no pass and is skipped.
    for (std::int32_t g = 0; g < kCharaPartGroupCount; ++g) {
        for (const CharaPartsEntry& row : *rows) {
            if (row.groupNo != g) continue;
            auto* track = vantor::newObject<vantor::VNPartSwitch>();
            if (track == nullptr) continue;
            track->init();
            track->name = row.nodes[0];
            track->bind(this, track->name.c_str());
            track->bone = faceTrackBone(extraData, row.nodes[0]);
            partTracks[g].push_back(track);
        }
    }
}

void Chara::onPartsBound() {
    // Parts found by name go into one group: the first that is still empty, or the last one when
    // none is. This relies on the tracks from onModelCreated being in place, both for that choice
    // and for the bones already in use.
    std::int32_t target = kCharaPartGroupCount - 1;
    for (std::int32_t g = 0; g < kCharaPartGroupCount; ++g) {
        if (partTracks[g].empty()) {
            target = g;
            break;
        }
    }
    // Sees tracks added earlier in the loop below as well as those from the table, so two parts
    // that lead to the same bone get one track.
    const auto boneUsed = [this](std::int32_t bone) {
        for (const std::vector<vantor::VNPartSwitch*>& group : partTracks) {
            for (const vantor::VNPartSwitch* track : group) {
                if (track != nullptr && track->bone == bone) return true;
            }
        }
        return false;
    };
    for (const vantor::CharacterPart& part : parts) {
        if (part.name == nullptr) continue;
        // Body_P_Hand.001 loses its suffix and becomes the pattern P_Hand, keeping the leading P_
        // that faceTrackBone strips. Without a dot, find gives npos and the whole name is kept.
        std::string name = part.name;
        name = name.substr(0, name.find('.'));
        const std::size_t at = name.find("_P_");
        if (at == std::string::npos) continue;
        const std::string pattern = name.substr(at + 1);
        const std::int32_t bone = faceTrackBone(extraData, pattern);
        if (bone < 0 || boneUsed(bone)) continue;
        auto* track = vantor::newObject<vantor::VNPartSwitch>();
        if (track == nullptr) continue;
        track->init();
        track->name = pattern;
        track->bind(this, pattern.c_str());
        track->bone = bone;
        partTracks[target].push_back(track);
    }
    if (weaponHolder != nullptr) weaponHolder->rebuild();
}

void Chara::onResourcesLoaded() {
    if (isLoaded()) renderFlags |= 2u;
}

// Turns the pose of the two eye bones into the UV offset and scale of the eye materials. Both
// bones must exist, so a model with just one gets no update at all, and nothing is written while
// there is no motion.
void Chara::updateFaceLookUV() {
    if (faceLookBones[0] < 0 || faceLookBones[1] < 0) return;
    if (motionController.motions().empty()) return;
    for (int eye = 0; eye < 2; ++eye) {
        const Matrix4* m = getBoneMatrix(faceLookBones[eye]);
        if (m == nullptr) continue;
        // Elements 12 and 13 are the bone's translation, and y changes sign. A bone moved by (0.2,
        // 0.1) with no scaling gives the offset (0.03, -0.015) and the scale (1, 1).
        const Vector4 value{m->m[12] * kFaceUVScale, m->m[13] * -kFaceUVScale, faceRowLength(*m, 0),
                            faceRowLength(*m, 1)};
        setMaterialParameterAtVector4(faceLookParams[eye], value);
    }
}

// Shows the group's first part when the parts listed for the group are all present and hidden. A
// row of kind 0, a part the model lacks or a visible part ends the search with no change, even if
// an earlier row was already kept as first.
void Chara::ensurePakaPakaVisible(std::int32_t group) {
    const std::vector<CharaPartsEntry>* rows = findCharaParts(modelId);
    if (rows == nullptr) return;
    const CharaPartsEntry* first = nullptr;
    for (const CharaPartsEntry& row : *rows) {
        if (row.groupNo != group) continue;
        if (row.kind == 0) return;
        const std::int32_t index = findPartIndex(row.nodes[0].c_str());
        // A part the model lacks cannot be shown: nothing to ensure.
        if (index < 0 || isPartVisible(index)) return;
        if (first == nullptr) first = &row;
    }
    if (first == nullptr) return;
    // Shows the part; the effects that follow alpha get 1.
    setPartVisible(true, first->nodes[0].c_str());
}

// Beyond the base colour, the alpha goes to the effects marked followAlpha. This is skipped while
// the character is hidden, so a colour change cannot bring back effects that were hidden with it.
void Chara::setColor(const Vector4& value) {
    vantor::VNCharacterBase::setColor(value);
    EffectManager* manager = attachedEffects.empty() ? nullptr : runEventCommandQuery();
    if (manager != nullptr && visible) {
        for (CharaAttachedEffect* effect : attachedEffects) {
            if (effect == nullptr || effect->followAlpha == 0 || effect->handle < 0) continue;
            if (EffectObject* object = manager->getEffect(effect->handle))
                object->setAlpha(value.w);
        }
    }
    // Set outside the branch above, so the shadow follows the alpha even with no manager or while
    // the character is hidden.
    castsShadow = value.w > 0.0f;
}

// ---- Reference points and directions ------------------------------------------------------------
//
// From P, the world position of record 0, and the Chara.xml row of rowCharaId:
//   0, 26 the reference position        1, 17 y + Foot x Height     2, 18 y + Body x Height
//   3, 19 y + Face x Height              4, 20 y + Head x Height
//   5, 21 / 6, 22 / 7, 23 y + Extra.x / .y / .z x Height
//   8, 24 y = 0
//   9  y = 0, (0, 0, -Radius) turned by the camera yaw
//   10 y = 0, (0, 0, +Radius) turned by the character's yaw
//   11 y = 0, (0, 0, +Radius) turned by the camera yaw
//   12 y = 0, (0, 0, -Radius) turned by the character's yaw
//   13 (0, 0, 350)   14 (0, 0, 400) for character ids below 16, else (0, 0, -400)
//   15 y = z = 0     16 x = y = 0     25 y = 0, z + Radius     27 the backup position
//   others P

Vector4 Chara::getReferencePoint(std::int32_t kind) {
    // These kinds are stored or fixed values, so they return before the world position is read.
    if (kind == 0 || kind == 26) return referencePosition;
    if (kind == 27) return backupPos;
    if (kind == 13) return {0.0f, 0.0f, 350.0f, 0.0f};
    if (kind == 14) return {0.0f, 0.0f, charaId < 16 ? 400.0f : -400.0f, 0.0f};

    Vector4 p{};
    getWorldPosition(0, p);
    const std::int32_t row = rowCharaId;
    const float height = getCharaHeight(row);
    // The factor multiplies the height: with height 160, factor 0.5 and p.y at 10, the point lies
    // at y 90.
    const auto raised = [&p, height](float factor) {
        return Vector4{p.x, p.y + factor * height, p.z, p.w};
    };
    // The y of add replaces the character's own, so the point lies at that height however high the
    // character stands.
    const auto onGround = [&p](const Vector4& add) {
        return Vector4{p.x + add.x, add.y, p.z + add.z, p.w + add.w};
    };
    switch (kind) {
        case 1:
        case 17:
            return raised(getCharaFoot(row));
        case 2:
        case 18:
            return raised(getCharaBody(row));
        case 3:
        case 19:
            return raised(getCharaFace(row));
        case 4:
        case 20:
            return raised(getCharaHead(row));
        case 5:
        case 21:
            return raised(getCharaExtraX(row));
        case 6:
        case 22:
            return raised(getCharaExtraY(row));
        case 7:
        case 23:
            return raised(getCharaExtraZ(row));
        case 8:
        case 24:
            return onGround({0.0f, 0.0f, 0.0f, 0.0f});
        case 9:
            // With Radius 30, P at (100, 50, 200) and a camera yaw of 0 this gives (100, 0, 170).
            return onGround(faceTurnedForward(-getCharaRadius(row), getEventCameraValue()));
        case 10:
            return onGround(faceTurnedForward(getCharaRadius(row), transforms[0].rotation.y));
        case 11:
            return onGround(faceTurnedForward(getCharaRadius(row), getEventCameraValue()));
        case 12:
            return onGround(faceTurnedForward(-getCharaRadius(row), transforms[0].rotation.y));
        case 15:
            return {p.x, 0.0f, 0.0f, p.w};
        case 16:
            return {0.0f, 0.0f, p.z, p.w};
        case 25:
            return onGround({0.0f, 0.0f, getCharaRadius(row), 0.0f});
        default:
            return p;
    }
}

Vector4 Chara::directionTo(const Vector4& position) {
    return getDirAll(getReferencePoint(1), position);
}

Vector4 Chara::yawTo(const Vector4& position) {
    const Vector4 foot = getReferencePoint(1);
    const float dx = position.x - foot.x;
    const float dz = position.z - foot.z;
    // A point straight above or below has no heading, so the yaw is 0. Otherwise atan2 with x
    // first gives 0 along +z and a quarter turn along +x, the same sense as faceTurnedForward.
    if (dx == 0.0f && dz == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {0.0f, std::atan2(dx, dz), 0.0f, 0.0f};
}

// Gives the head's pitch and yaw, measured from face height. The yaw is relative to the
// character's heading, and both angles are cut to the head's reach, so a target out of reach
// yields the limit and no failure.
Vector4 Chara::lookAnglesTo(const Vector4& position) {
    Vector4 eye{};
    getWorldPosition(0, eye);
    eye.y += getCharaFace(rowCharaId) * getCharaHeight(rowCharaId);
    const float dx = position.x - eye.x;
    const float dy = position.y - eye.y;
    const float dz = position.z - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    float pitch = 0.0f;
    float yaw = 0.0f;
    if (length != 0.0f) {
        const float ground = std::sqrt(dx * dx + dz * dz);
        if (ground != 0.0f) {
            // acos covers 0 to pi and cannot tell left from right, so the sign is taken from dx; a
            // target directly above or below skips this and keeps yaw 0.
            yaw = std::acos(faceClampCos(dz / ground));
            if (dx < 0.0f) yaw = -yaw;
        }
        const float slant = std::sqrt(length * length + dy * dy);
        if (slant != 0.0f) {
            pitch = std::acos(faceClampCos(length / slant));
            if (dy > 0.0f) pitch = -pitch;
        }
    }
    const float heading = transforms[0].rotation.y;
    // The difference has to be taken the short way round before it is clamped. With heading 3.0
    // and yaw -3.0 the plain difference is -6.0; lowering the heading by a full turn to -3.283
    // gives 0.283, a small turn instead of a clamp to the far side. One correction is enough while
    // the heading stays within -pi to pi.
    float relative = yaw - heading;
    if (heading > 0.0f && relative < -kFacePi) relative = yaw - (heading - kFaceTwoPi);
    if (heading <= 0.0f && relative > kFacePi) relative = yaw - (heading + kFaceTwoPi);
    relative = faceClamp(relative, -kFaceHalfPi, kFaceHalfPi);
    pitch = faceClamp(pitch, kFaceLookPitchMin, kFaceLookPitchMax);
    return {pitch, relative, 0.0f, 0.0f};
}

// The vector is a row on the left of the matrix, so element c sums in[k] times row k, column c.
// Swapping the indices would apply the inverse rotation.
Vector4 Chara::rotateVector(const Vector4& vector) const {
    const Vector4& r = transforms[0].rotation;
    const Matrix4 m = matrixRotationXYZ(r.x, r.y, r.z);
    const float in[4] = {vector.x, vector.y, vector.z, vector.w};
    float out[4] = {};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) out[c] += in[k] * m.m[4 * k + c];
    }
    return {out[0], out[1], out[2], out[3]};
}

// ---- Look-at ------------------------------------------------------------------------------------

void Chara::setLookAngles(const Vector4& angles) {
    if (lookBone < 0) return;
    lookActive = 1;
    lookAngles = angles;
    // The applied angles are set too, so a follow in progress continues from here and not from the
    // old pose.
    lookAppliedAngles = angles;
}

// Starts from the present angles, so the head does not jump. The curve advances only while no
// target is followed, so following has to be ended first, as resetLookAt does.
void Chara::setLookTgtCurve(const Vector4& target, float factor, std::int32_t curve) {
    if (lookBone < 0) return;
    lookActive = 1;
    lookCurve.start(curve, faceToV3(lookAngles), faceToV3(target), factor);
}

// Returns false, with the earlier look-at settings untouched, when the model has no head bone or
// the target is this character itself.
bool Chara::setLookFollowTarget(std::int32_t kind, std::int32_t id, std::int32_t point,
                                const Vector4& offset, float gain, float damping, float snap) {
    if (lookBone < 0) return false;
    if ((kind == 1 || kind == 3 || kind == 5) && findEventCharacter(kind, id) == this) return false;
    lookTargetKind = kind;
    lookTargetId = id;
    lookTargetPoint = point;
    lookTargetOffset = offset;
    lookGain = gain;
    lookDamping = damping;
    lookSnap = snap;
    lookFollowing = 1;
    lookActive = 1;
    // Speed left from an earlier target is dropped while the applied angles stay, so the head sets
    // out at rest from its present pose.
    lookVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    return true;
}

void Chara::resetLookAt() {
    // Cleared before the curve starts, because updateLookAt ignores the curve while following is
    // on.
    lookFollowing = 0;
    lookTargetId = -1;
    lookTargetOffset = {0.0f, 0.0f, 0.0f, 0.0f};
    lookVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    // Back to rest over a second, linearly.
    setLookTgtCurve({0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, vantor::getCurveEasingBase());
}

// Turns the head in one of two ways: along lookCurve, or after a target when lookFollowing is set.
// The time step serves the curve alone; the follow motion takes one step per call.
void Chara::updateLookAt(float dt) {
    if (lookBone < 0) return;
    if (lookFollowing == 0) {
        lookCurve.advance(dt);
        if (lookCurve.isRunning()) {
            const vantor::Vector3 v = lookCurve.evaluate();
            lookAngles = {v.x, v.y, v.z, v.w};
        }
        lookAppliedAngles = lookAngles;
        return;
    }
    // Resolved anew at each update, so a moving target is tracked. The offset is added to the
    // position before the angles are worked out.
    Vector4 target = resolveEventPosition(lookTargetKind, lookTargetId, lookTargetPoint, nullptr);
    target.x += lookTargetOffset.x;
    target.y += lookTargetOffset.y;
    target.z += lookTargetOffset.z;
    target.w += lookTargetOffset.w;
    const Vector4 wanted = lookAnglesTo(target);
    Vector4& applied = lookAppliedAngles;
    const Vector4 delta{wanted.x - applied.x, wanted.y - applied.y, wanted.z - applied.z,
                        wanted.w - applied.w};
    // The distance is in radians and lookSnap in hundredths of one: a snap of 5 jumps to the
    // wanted angles from 0.05 or less.
    const float distance = faceLength3(delta);
    // A zero distance is reached whatever the snap (a negative snap would divide by it).
    if (distance <= lookSnap * 0.01f || distance == 0.0f) {
        applied = wanted;
    } else {
        // The pull grows with the distance. With gain 10, damping 0.5 and distance 0.4, starting
        // at rest, step is 0.04 and the velocity becomes 0.02 along delta; the next call adds to
        // it before damping again.
        const float step = lookGain * distance * 0.01f;
        Vector4& v = lookVelocity;
        v = {(v.x + delta.x / distance * step) * lookDamping,
             (v.y + delta.y / distance * step) * lookDamping,
             (v.z + delta.z / distance * step) * lookDamping,
             (v.w + delta.w / distance * step) * lookDamping};
        // A step as long as the remaining way or longer lands on the wanted angles, so the head
        // cannot overshoot.
        if (distance > faceLength3(v)) {
            applied = {applied.x + v.x, applied.y + v.y, applied.z + v.z, applied.w + v.w};
        } else {
            applied = wanted;
        }
    }
    // The look turn applies lookAngles.
    lookAngles = applied;
}

const Matrix4* Chara::getLookBoneMatrix() const {
    return lookBone >= 0 ? getBoneMatrix(lookBone) : nullptr;
}

// ---- Face ---------------------------------------------------------------------------------------

namespace {

// A null name means the facial tables gave no motion for this model and expression; the layer is
// then addressed by its tag through setFaceMotion.
void faceSetLayer(vantor::VNMotionController& controller, const char* name, const char* tag) {
    if (name != nullptr) {
        controller.setLayerMotionByName(name, true);
    } else {
        controller.setFaceMotion(tag);
    }
}

}  // namespace

void Chara::setBrowExpression(std::int32_t expression) {
    faceSetLayer(motionController, getFacialBrowName(modelId, expression), "_Brw_");
}

void Chara::setEyeExpression(std::int32_t expression) {
    faceSetLayer(motionController, getFacialEyeName(modelId, expression), "_Eye_");
}

void Chara::setMouthExpression(std::int32_t expression) {
    faceSetLayer(motionController, getFacialPartName(modelId, expression), "_Mth_");
}

void Chara::setFaceLayerSpeed(const char* tag, float speed) {
    if (tag != nullptr) motionController.setLayerSpeedByName(tag, speed);
}

// ---- Attached-effect operations -----------------------------------------------------------------

namespace {

// Stop and Kill both give up the handle, so later operations skip the record. FadeOut keeps it,
// which lets the effect still be stopped or killed afterwards.
enum class FaceEffectOp { Stop, Kill, FadeOut };

void faceEffectOp(CharaAttachedEffect* effect, EffectManager& manager, FaceEffectOp op) {
    if (effect == nullptr || effect->handle < 0) return;
    switch (op) {
        case FaceEffectOp::Stop:
            // This call and the stop below both need the handle, so it is cleared last.
            manager.setEmitLife(effect->handle, 0.0f);
            if (EffectObject* object = manager.getEffect(effect->handle)) object->stop();
            effect->handle = -1;
            break;
        case FaceEffectOp::Kill:
            manager.kill(effect->handle);
            effect->handle = -1;
            break;
        case FaceEffectOp::FadeOut:
            manager.stopEmit(effect->handle);
            break;
    }
}

// Records first..last (clamped to the list) through the current manager.
void faceEffectRange(std::vector<CharaAttachedEffect*>& effects, std::int32_t first,
                     std::int32_t last, FaceEffectOp op) {
    // A negative first cancels the call, while last is cut to the list: with 5 records, 3 to 9
    // touches 3 and 4, and 7 to 9 touches none. The records stay in the list, so indices do not
    // shift.
    if (effects.empty() || first < 0) return;
    const std::int32_t end = std::min(last, static_cast<std::int32_t>(effects.size()) - 1);
    if (first > end) return;
    EffectManager* manager = runEventCommandQuery();
    if (manager == nullptr) return;
    for (std::int32_t i = first; i <= end; ++i)
        faceEffectOp(effects[static_cast<std::size_t>(i)], *manager, op);
}

}  // namespace

void Chara::stopAttachedEffect(std::int32_t index) {
    faceEffectRange(attachedEffects, index, index, FaceEffectOp::Stop);
}
void Chara::killAttachedEffect(std::int32_t index) {
    faceEffectRange(attachedEffects, index, index, FaceEffectOp::Kill);
}
void Chara::fadeOutAttachedEffect(std::int32_t index) {
    faceEffectRange(attachedEffects, index, index, FaceEffectOp::FadeOut);
}
void Chara::stopAllAttachedEffects() {
    // INT32_MAX is cut to the last record, so the list size need not be read here.
    faceEffectRange(attachedEffects, 0, INT32_MAX, FaceEffectOp::Stop);
}
void Chara::killAllAttachedEffects() {
    faceEffectRange(attachedEffects, 0, INT32_MAX, FaceEffectOp::Kill);
}
void Chara::fadeOutAllAttachedEffects() {
    faceEffectRange(attachedEffects, 0, INT32_MAX, FaceEffectOp::FadeOut);
}
void Chara::stopAttachedEffectRange(std::int32_t first, std::int32_t last) {
    faceEffectRange(attachedEffects, first, last, FaceEffectOp::Stop);
}
void Chara::killAttachedEffectRange(std::int32_t first, std::int32_t last) {
    faceEffectRange(attachedEffects, first, last, FaceEffectOp::Kill);
}
void Chara::fadeOutAttachedEffectRange(std::int32_t first, std::int32_t last) {
    faceEffectRange(attachedEffects, first, last, FaceEffectOp::FadeOut);
}

// Applies Kill, not Stop, and works through the manager passed in instead of asking for the
// current one.
void Chara::stopAttachedEffects(EffectManager* manager) {
    if (manager == nullptr) return;
    for (CharaAttachedEffect* effect : attachedEffects)
        faceEffectOp(effect, *manager, FaceEffectOp::Kill);
}

// Without a manager the command is reported as carried out, and isEffectCommandDone likewise
// reports it finished, so a wait on it ends at once.
bool Chara::execEffectCommand(const EventCommand& command, std::size_t cursor) {
    EffectManager* manager = runEventCommandQuery();
    if (manager == nullptr) return true;
    return manager->execEventCommand(command, cursor);
}

bool Chara::isEffectCommandDone(const EventCommand& command, std::size_t cursor) {
    EffectManager* manager = runEventCommandQuery();
    if (manager == nullptr) return true;
    return manager->isEventCommandDone(command, cursor);
}

// Appends to out without clearing it; the pointers are copied, not the children.
void Chara::copyChildren(std::vector<Chara*>& out) const {
    out.insert(out.end(), children.begin(), children.end());
}

// ---- State accessors ----------------------------------------------------------------------------

Vector4 Chara::getRootOffsetDelta() const {
    return {rootOffset.x - prevRootOffset.x, rootOffset.y - prevRootOffset.y,
            rootOffset.z - prevRootOffset.z, rootOffset.w - prevRootOffset.w};
}

bool Chara::isMoveNoticePending() {
    // A character without move data has no notice pending, so the null test gives false.
    return move.getMoveData() != nullptr && move.getMoveData()->isNoticePending();
}
