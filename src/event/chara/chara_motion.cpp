// The character's motions (play, divisions, loading, queue), transform curves, transform effect,
// movement, part and weapon visibility, and its effect pack.
#include <cmath>
#include <string>

#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_base.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_pack_table.h"
#include "camera/time/time_effect.h"
#include "event/chara/chara.h"
#include "event/chara/chara_bones.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_weapon_holder.h"
#include "scene/effect/numbered_resource_table.h"
#include "system/files/engine_files.h"
#include "system/files/resource_requests.h"

namespace {

constexpr float kCharaMotionTwoPi = 6.2831855f;

// Carries all four components, w included, because the curves start from and end on whole vectors.
vantor::Vector3 charaToV3(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

// The step from current to target along the shorter way round.
float charaRotStep(float d) {
    // A step of -6 becomes about 0.283, since adding a turn leaves the smaller size. The
    // comparison includes equality, so exactly half a turn back comes out as half a turn forward.
    if (d < 0.0f) return std::fabs(d + kCharaMotionTwoPi) <= -d ? d + kCharaMotionTwoPi : d;
    // The strict comparison sends exactly half a turn to the other branch, so a step of pi comes
    // out as -pi.
    if (d > 0.0f) return d < kCharaMotionTwoPi - d ? d : d - kCharaMotionTwoPi;
    return 0.0f;
}

// Guards each use of motion as an index into a row's motionFiles and divs.
bool charaMotionIdValid(std::int32_t motion) { return motion >= 0 && motion < kCharaMotionCount; }

}  // namespace

// ---- Motions ------------------------------------------------------------------------------------

std::string Chara::motionClipName(std::int32_t motion) const {
    // An empty string is the answer for no row, an id outside the table, no file head or an empty
    // column. Callers test only for that. With head "c003" and column "walk" the clip is
    // "c003_walk".
    const CharaBaseRow* row = getCharaBaseRow(modelId);
    if (row == nullptr || !charaMotionIdValid(motion)) return {};
    const std::string& column = row->motionFiles[motion];
    if (row->fileHead.empty() || column.empty()) return {};
    return row->fileHead + "_" + column;
}

// True means the clip is held or its package has been requested. With noWait the clip may still be
// absent from the controller on return, and it comes in at a later acceptLoadedMotions.
bool Chara::loadMotion(std::int32_t motion, bool noWait) {
    const std::string clip = motionClipName(motion);
    if (clip.empty()) return false;
    // Asked before any request, so that a clip already held does not get a second package.
    if (motionController.hasMotion(clip.c_str())) return true;
    // No null check is needed here: a non-empty clip name already proves that this model has a
    // row.
    const CharaBaseRow* row = getCharaBaseRow(modelId);
    const std::string path = row->directory + "/" + row->fileHead + "/" + clip + ".vantor.gz";
    vantor::VNResourceHandle* handle = vantor::requestMotion(path.c_str(), 2);
    if (handle == nullptr) return false;
    motionController.addMotionResource(handle, false);
    if (!noWait) motionController.acceptLoadedMotions();
    return true;
}

// Answers without requesting anything. A clip the controller holds counts even when no file lies
// under its path.
bool Chara::hasMotionFile(std::int32_t motion) {
    const std::string clip = motionClipName(motion);
    if (clip.empty()) return false;
    if (motionController.hasMotion(clip.c_str())) return true;
    const CharaBaseRow* row = getCharaBaseRow(modelId);
    // The same path that loadMotion requests, with the "RES:" prefix that the file lookup takes.
    // The two must be changed together.
    const std::string path =
        "RES:" + row->directory + "/" + row->fileHead + "/" + clip + ".vantor.gz";
    return vantor::fileExists(path.c_str());
}

// Shared body of playMotion and playMotionNoBlend. Without a model it returns before touching any
// state; on a later failure the motion becomes -1, the asked division stays recorded, and the
// controller is not told to play.
bool Chara::startMotion(std::int32_t motion, std::int32_t division, float blend, bool blended) {
    if (modelId == -1) return false;
    // Written before the load, so a failed play has to put the motion back to -1 below. The
    // division is kept as asked.
    motionState[0] = motion;
    motionState[1] = division;
    // Ids outside the motion table name no clip: nothing plays.
    if (!charaMotionIdValid(motion) || !loadMotion(motion, false)) {
        motionState[0] = -1;
        return false;
    }
    const std::string clip = motionClipName(motion);
    // The range -1 to -1 plays the whole clip, and it loops. These values stand whenever the row
    // has no division list for the motion or the division lies outside the list.
    float start = -1.0f;
    float end = -1.0f;
    bool loop = true;
    const CharaBaseRow* row = getCharaBaseRow(modelId);
    if (division >= 0 && division < kCharaMotionDivCount && row != nullptr &&
        row->divs[motion] != nullptr) {
        const CharaMotionDiv& div = row->divs[motion][division];
        start = div.start;
        end = div.end;
        loop = div.loop;
    }
    if (blended) {
        motionController.playByNameBlended(clip.c_str(), blend, start, end, loop, 1.0f);
    } else {
        motionController.playByName(clip.c_str(), start, end, loop, 1.0f);
    }
    // The sound rows belong to the motion now playing, so they are gathered anew at each
    // successful start.
    collectCharaSoundEffects(charaId, modelId, motion, soundRows);
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    // Asked after the play call, because the range depends on the division just set. A division
    // starting at 2.0 gives lastMotionTime 2.0, while a whole clip gives 0 rather than the -1
    // passed in.
    motionController.getFrameRange(rangeStart, rangeEnd);
    lastMotionTime = rangeStart;
    // Both offsets are cleared together, so that no root movement left from the previous motion is
    // taken as a difference in the new one.
    rootOffset = {0.0f, 0.0f, 0.0f, 0.0f};
    prevRootOffset = {0.0f, 0.0f, 0.0f, 0.0f};
    return true;
}

bool Chara::playMotion(std::int32_t motion, std::int32_t division, float blend) {
    return startMotion(motion, division, blend, true);
}

bool Chara::playMotionNoBlend(std::int32_t motion, std::int32_t division) {
    return startMotion(motion, division, 0.0f, false);
}

// Changes the range of the current play state in place and jumps to its start, without starting
// the motion again.
void Chara::setMotionRange(float start, float end) {
    vantor::MotionPlayState& state = motionController.current();
    state.start = start;
    // A negative start means the beginning of the clip, so the frame becomes 0 while start keeps
    // the negative value.
    state.frame = start < 0.0f ? 0.0f : start;
    state.end = end;
    // The layers take the new frame, so this has to follow the assignment above; otherwise they
    // would stay at the old position.
    motionController.syncLayerFrames(state.frame);
}

// Moves the motion now playing to another division without a new play call, so there is no blend,
// and the sound rows and root offsets stay as they are.
void Chara::setMotionDiv(std::int32_t division) {
    const std::int32_t motion = motionState[0];
    if (motion < 0) return;
    // Recorded before the checks below, so the division reads back as asked even when the row
    // gives no range for it.
    motionState[1] = division;
    const CharaBaseRow* row = getCharaBaseRow(modelId);
    if (row == nullptr || !charaMotionIdValid(motion) || row->divs[motion] == nullptr) return;
    if (division < 0 || division >= kCharaMotionDivCount) return;
    const CharaMotionDiv& div = row->divs[motion][division];
    vantor::MotionPlayState& state = motionController.current();
    state.start = div.start;
    state.frame = div.start < 0.0f ? 0.0f : div.start;
    state.end = div.end;
    motionController.syncLayerFrames(state.frame);
}

// The first entry plays at once and the answer is 1 or 0 for whether it started. Later entries
// only wait, and the answer is the new queue length, so the second gives 2.
std::int32_t Chara::queueMotion(std::int32_t motion, std::int32_t division, float blend) {
    motionQueue.push_back({motion, division, blend});
    // The entry stays in the queue even if its play fails, so the next call sees two entries and
    // does not play.
    if (motionQueue.size() == 1) {
        queuePos = 0;
        return playMotion(motion, division, blend) ? 1 : 0;
    }
    return static_cast<std::int32_t>(motionQueue.size());
}

// Moves on by one entry once the current motion has finished. Entries are not removed when played;
// queuePos alone marks the place, which lets a mode return to them.
void Chara::advanceMotionQueue() {
    if (motionQueue.empty()) return;
    // The empty test comes first, so current() is asked only when the controller holds a motion.
    const bool ended = motionController.motions().empty() || motionController.current().finished;
    if (!ended) return;
    const std::int32_t count = static_cast<std::int32_t>(motionQueue.size());
    ++queuePos;
    switch (queueMode) {
        case 0:
            // Starts over from the first entry: with two entries the position runs 0, 1, 0, 1.
            if (queuePos >= count) queuePos = 0;
            break;
        case 1:
            // Stays on the last entry, which is played again each time it finishes.
            if (queuePos >= count) queuePos = count - 1;
            break;
        case 2:
            // Past the end nothing more is played, so the last motion keeps its finished state.
            if (queuePos >= count) return;
            break;
        default:
            return;
    }
    const QueueEntry entry = motionQueue[static_cast<std::size_t>(queuePos)];
    playMotion(entry.motion, entry.division, entry.blend);
}

void Chara::setMotionSpeedCurve(float target, float factor, std::int32_t curve) {
    // Starts at the speed now in use, so the change begins without a jump.
    speedCurve.start(curve, motionController.current().speed, target, factor);
}

void Chara::playMotionSegment(float start, float end, float speed, float weight) {
    motionController.playOverlay(start, end, speed, weight);
}

std::int32_t Chara::getMotionNames(std::vector<std::string>& names) const {
    return motionController.getMotionNames(names);
}

// ---- Curves -------------------------------------------------------------------------------------

void Chara::setRotCurve(const Vector4& target, float factor, std::int32_t curve) {
    // A slot outside 0 to 2 falls back to record 0, which keeps the index inside transforms. The
    // other curve setters do the same.
    const std::int32_t slot = transformSlot >= 0 && transformSlot < 3 ? transformSlot : 0;
    const Vector4 current = transforms[slot].rotation;
    // Equal angles start no curve, and one already running is left to go on.
    if (target.x == current.x && target.y == current.y && target.z == current.z) return;
    Vector4 end = current;
    // The end is current plus the short step, so it may pass pi: from 3.0 to -3.0 it ends near
    // 3.283, not at -3.0.
    end.x = current.x + charaRotStep(target.x - current.x);
    end.y = current.y + charaRotStep(target.y - current.y);
    end.z = current.z + charaRotStep(target.z - current.z);
    rotationCurve.start(curve, charaToV3(current), charaToV3(end), factor);
}

// Takes the target angles as they stand, so 3.0 to -3.0 turns back through 6 radians. Use it where
// the direction or the number of turns matters.
void Chara::setRotCurveWithoutSortRot(const Vector4& target, float factor, std::int32_t curve) {
    const std::int32_t slot = transformSlot >= 0 && transformSlot < 3 ? transformSlot : 0;
    const Vector4 current = transforms[slot].rotation;
    if (target.x == current.x && target.y == current.y && target.z == current.z) return;
    Vector4 end = target;
    // Only the three angles are meant to change, so w keeps its present value.
    end.w = current.w;
    rotationCurve.start(curve, charaToV3(current), charaToV3(end), factor);
}

void Chara::setScaleCurve(const Vector4& target, float factor, std::int32_t curve) {
    const std::int32_t slot = transformSlot >= 0 && transformSlot < 3 ? transformSlot : 0;
    const float* s = transforms[slot].scale;
    scaleCurve.start(curve, vantor::Vector3{s[0], s[1], s[2], s[3]}, charaToV3(target), factor);
}

// Works out pitch and yaw from the active record's position to the point, then leaves the turning
// to setRotCurve, which takes the shorter way.
void Chara::setRotCurveToward(const Vector4& point, float factor, std::int32_t curve) {
    const std::int32_t slot = transformSlot >= 0 && transformSlot < 3 ? transformSlot : 0;
    const Vector4& from = transforms[slot].translation;
    const float dx = point.x - from.x;
    const float dy = from.y - point.y;
    const float dz = point.z - from.z;
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Both lengths are divisors below. A point at the same place or straight above or below gives
    // no heading, so the rotation stays as it is.
    if (distance == 0.0f || horizontal == 0.0f) return;
    const auto clampCos = [](float c) {
        // Rounding can carry the quotient slightly past 1, where acos gives NaN. Values this close
        // to either end are set to exactly 1 or -1.
        return c > 0.999999f ? 1.0f : (c < -0.999999f ? -1.0f : c);
    };
    // Zero yaw looks along +z. acos gives only 0 to pi, so the side comes from dx: a point at (10,
    // 0, 10) from the origin gives 0.785, turned to -0.785.
    float yaw = std::acos(clampCos(dz / horizontal));
    if (dx > 0.0f) yaw = -yaw;
    const float pitch = -std::acos(clampCos(horizontal / distance));
    setRotCurve({pitch, yaw, 0.0f, 0.0f}, factor, curve);
}

void Chara::setTimeScaleCurve(float from, float to, float time, std::int32_t curve,
                              bool immediate) {
    // The old effect goes first, so a Chara holds one at most. When from and to are both 1 none is
    // made, and the call just ends the scaling.
    vantor::deleteObject(timeScaleEffect);
    timeScaleEffect = nullptr;
    if (from != 1.0f || to != 1.0f)
        timeScaleEffect = vantor::newObject<TimeEffect>(from, to, time, curve, immediate);
}

// ---- Transform effect and movement --------------------------------------------------------------

void Chara::clearTransformEffect() {
    vantor::deleteObject(transformEffect);
    transformEffect = nullptr;
    // Record 1 goes back to no offset, no turn and unit scale, so nothing of the effect stays on
    // the character. The bounds are updated after that, since they depend on the transforms.
    transforms[1].translation = {0.0f, 0.0f, 0.0f, 0.0f};
    transforms[1].rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    transforms[1].scale[0] = transforms[1].scale[1] = transforms[1].scale[2] = 1.0f;
    updateBounds();
    setColor({1.0f, 1.0f, 1.0f, 1.0f});
}

void Chara::setTransformEffect(std::int32_t effectBaseId, std::int32_t startArgument) {
    // Clearing first deletes the previous effect and resets record 1 and the colour, so the new
    // one does not build on what the old one left.
    clearTransformEffect();
    transformEffect = vantor::newObject<EffectBase>(effectBaseId, startArgument);
}

void Chara::startMove(const EventCommand& command, std::size_t operandIndex) {
    std::size_t cursor = operandIndex;
    // The move starts from record 0 whatever transformSlot says.
    move.setFromEvent(command, cursor, transforms[0].translation);
}

void Chara::setMoveNoticeTime(float seconds) {
    // A notice time applies to a move that is set up, so call this after startMove.
    if (move.getMoveData() != nullptr) move.setNoticeTime(seconds);
}

void Chara::setRootFollowOff(std::uint8_t value) {
    rootFollowOff = value;
    // Cleared for either value, so an offset gathered under the old setting does not stay on the
    // character.
    transforms[1].translation = {0.0f, 0.0f, 0.0f, 0.0f};
    updateBounds();
}

// ---- Parts and weapons --------------------------------------------------------------------------

void Chara::setPartVisible(bool value, const char* pattern) {
    vantor::VNCharacterBase::setPartVisible(value, pattern);
    // The manager is asked for only when there are attached effects to change.
    EffectManager* manager = attachedEffects.empty() ? nullptr : runEventCommandQuery();
    if (manager == nullptr) return;
    for (CharaAttachedEffect* effect : attachedEffects) {
        // Skips empty entries, effects that do not follow the character's alpha, and entries
        // without a valid handle.
        if (effect == nullptr || effect->followAlpha == 0 || effect->handle < 0) continue;
        // The handle may name an effect the manager no longer gives, so the result is tested.
        if (EffectObject* object = manager->getEffect(effect->handle))
            object->setAlpha(value ? 1.0f : 0.0f);
    }
}

void Chara::setWeaponNo(std::int32_t number) {
    if (weaponHolder != nullptr) weaponHolder->setWeaponNo(number);
}

void Chara::setWeaponNodesVisible(bool value) {
    if (weaponHolder != nullptr) weaponHolder->setAllNodesVisible(value);
}

void Chara::setWeaponNodeVisible(bool value, std::int32_t node) {
    if (weaponHolder != nullptr) weaponHolder->setNodeVisible(value, node);
}

// The bone chains and the weapon holder keep the model id too, so change it through here to keep
// the three in step.
void Chara::setModelId(std::int32_t id) {
    modelId = id;
    if (boneChains != nullptr) boneChains->setModelId(id);
    if (weaponHolder != nullptr) weaponHolder->attach(this, modelId);
}

// ---- Effect pack --------------------------------------------------------------------------------

void Chara::acquireEffectPack(bool noWait) {
    // One reference per Chara at most: with a pack already held a repeated call does nothing, so a
    // single release balances it.
    if (heldEffectPack >= 0 || !vantor::VNNumberedResourceTable::exists()) return;
    const std::int32_t pack = EffectPackTable::instance().packForChara(charaId);
    if (pack >= 0) {
        vantor::VNNumberedResourceTable::acquire(pack, noWait);
        // The number is kept because releaseEffectPack gives back this pack without looking it up
        // again.
        heldEffectPack = pack;
    }
}

void Chara::releaseEffectPack() {
    // Only the reference this Chara took is dropped: another holder's stays, and a Chara that
    // took none never reads the pack table.
    if (heldEffectPack < 0) return;
    const std::int32_t pack = heldEffectPack;
    // Cleared before the release and even when the table is gone, so a second call returns early
    // and a later acquire can take a pack again.
    heldEffectPack = -1;
    if (vantor::VNNumberedResourceTable::exists())
        vantor::VNNumberedResourceTable::release(pack, false);
}
