// The character's per-frame steps: advance, bones and the post-bone work with the motion-frame
// sounds, the world matrix of a character and of an attached child, and the part states.
#include <cmath>

#include "camera/effect/effect_base.h"
#include "camera/time/time_effect.h"
#include "event/chara/chara.h"
#include "event/chara/chara_bones.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_weapon_holder.h"
#include "gfx/model/model_object.h"
#include "platform/win32/win32.h"
#include "sound/calls/sound_calls.h"

namespace {

constexpr float kCharaPi = 3.1415927f;
constexpr float kCharaTwoPi = 6.2831855f;
// 500 degrees a second.
constexpr float kCharaFacingTurnRate = 8.726646f;

// The writable matrix of a bone of the main model, or null when the bone has none.
Matrix4* charaBoneSlot(mgfx::CModelObject* model, std::int32_t bone) {
    if (model == nullptr || model->modelData == nullptr || bone < 0) return nullptr;
    const float* m = model->getNodeMatrixPointer(static_cast<std::uint32_t>(bone));
    return m != nullptr ? reinterpret_cast<Matrix4*>(const_cast<float*>(m)) : nullptr;
}

// Makes at most one correction each way, so the result lies in [-pi, pi) only for input in [-3 pi,
// 3 pi). Exactly pi becomes -pi, and 3.5 becomes about -2.783.
float charaWrapPi(float angle) {
    if (angle >= kCharaPi) angle -= kCharaTwoPi;
    if (angle < -kCharaPi) angle += kCharaTwoPi;
    return angle;
}

// d, or d +- 2 pi when that is shorter.
float charaShortestTurn(float d) {
    // A difference of 5.0 becomes about -1.283 and -5.0 becomes about 1.283. On a tie d is kept,
    // so a half turn keeps its sign.
    if (std::fabs(d + kCharaTwoPi) < std::fabs(d)) return d + kCharaTwoPi;
    if (std::fabs(d - kCharaTwoPi) < std::fabs(d)) return d - kCharaTwoPi;
    return d;
}

Vector4 charaFromV3(const vantor::Vector3& v) { return {v.x, v.y, v.z, v.w}; }

// Both ends can come out, since the quotient runs from 0 to 1 inclusive. Equal bounds give that
// value.
float charaRandomIn(float low, float high) {
    const float f = static_cast<float>(win32::rand()) / static_cast<float>(win32::CRT_RAND_MAX);
    return low + (high - low) * f;
}

}  // namespace

// ---- Advance ------------------------------------------------------------------------------------

void Chara::advance(float dt) {
    // The base class gets the unscaled time step; the effect's scale applies only to the move data
    // and the curves further down.
    vantor::VNCharacterBase::advance(dt);
    if (timeScaleEffect != nullptr && timeScaleEffect->active()) {
        // The effect advances on unscaled time before its scale is read, so its own scale does not
        // stretch its run.
        timeScaleEffect->advance(dt);
        dt *= timeScaleEffect->scale();
    }
    advanceMotionQueue();

    // An index outside 0..2 falls back to record 0. The movement and the rotation and scale curves
    // below all write to this one record.
    const std::int32_t slot = transformSlot >= 0 && transformSlot < 3 ? transformSlot : 0;
    vantor::VNCharacterMatrix& record = transforms[slot];
    if (MoveData* data = move.getMoveData()) {
        data->update(dt);
        if (data->isMoving()) {
            record.translation = data->getCurrent();
            moved = true;
            updateBounds();
            Vector4 wanted{};
            // Turning toward the heading is optional: with no look mode, or when getHeading()
            // declines, only the translation follows the move.
            if (data->getLookMode() != MOVE_LOOK_NONE && data->getHeading(wanted)) {
                Vector4 current = record.rotation;
                // Both yaws are wrapped first, so their difference stays within one full turn and
                // charaShortestTurn() can fix it in one step. From 3.0 to -3.0 the raw difference
                // is -6.0, the short way is about 0.283, and the target becomes 3.283, past pi on
                // purpose so that the curve does not swing back through zero.
                current.y = charaWrapPi(current.y);
                wanted.y = charaWrapPi(wanted.y);
                Vector4 turned = current;
                turned.x = current.x + charaShortestTurn(wanted.x - current.x);
                turned.y = current.y + charaShortestTurn(wanted.y - current.y);
                turned.z = current.z + charaShortestTurn(wanted.z - current.z);
                // The length comes from the yaw change alone, and pitch and roll share it: a
                // quarter turn takes 1.5708 / 8.7266, about 0.18 seconds. The target is set again
                // on each frame that moves and has a heading.
                setRotCurve(turned, std::fabs(current.y - turned.y) / kCharaFacingTurnRate, 0);
            }
        }
    }

    rotationCurve.advance(dt);
    // The record is written only while the curve is still running after its advance, so with no
    // curve a rotation set directly by a command stays in place.
    if (rotationCurve.isRunning()) {
        record.rotation = charaFromV3(rotationCurve.evaluate());
        moved = true;
    }
    scaleCurve.advance(dt);
    if (scaleCurve.isRunning()) {
        const vantor::Vector3 s = scaleCurve.evaluate();
        record.scale[0] = s.x;
        record.scale[1] = s.y;
        record.scale[2] = s.z;
        record.scale[3] = s.w;
        moved = true;
    }
    speedCurve.advance(dt);
    if (speedCurve.isRunning()) motionController.setSpeed(speedCurve.evaluate());
}

// ---- Bones --------------------------------------------------------------------------------------

void Chara::updateBones(float dt) {
    // The base class goes first because the steps after it read and overwrite bone matrices of the
    // model.
    vantor::VNCharacterBase::updateBones(dt);
    postUpdateBones(dt);
}

void Chara::postUpdateBones(float dt) {
    // Kept for the world matrix pass, which takes no time step but has to hand one to the bone
    // chains.
    m_frameDt = dt;
    if (trail != nullptr) trail->update(dt);
    for (std::vector<vantor::VNPartSwitch*>& group : partTracks) {
        for (vantor::VNPartSwitch* track : group) {
            // The states are all settled in this loop before applyPartStates() calls apply() on
            // the same tracks.
            if (track != nullptr) track->state = track->evaluate() ? 1 : 0;
        }
    }
    applyPartStates();

    if (lookActive != 0) {
        updateLookAt(dt);
        // A nonzero mode replaces the bone matrix here, keeping only its position. Mode 0 leaves
        // the bone alone until applyLookTurn() multiplies the turn into it during the world matrix
        // pass, so a bone gets one treatment or the other.
        if (lookBoneMode != 0) {
            if (Matrix4* bone = charaBoneSlot(model, lookBone)) {
                // The look angles turn an unrotated frame placed at the bone.
                const Vector4 at{bone->m[12], bone->m[13], bone->m[14], 1.0f};
                *bone = eulerMatrix({lookAngles.x, lookAngles.y, lookAngles.z, 1.0f}, at);
            }
        }
    }

    if (boneOffsets != nullptr) boneOffsets->update(dt);

    if (transformEffect != nullptr) {
        // Tracks 0 to 3 hold translation, rotation, scale and colour. Translation is in
        // hundredths, so 250 becomes 2.5. The values go to record 1, which leaves the character's
        // own placement in record 0 untouched. Once update() returns false the effect is cleared.
        if (transformEffect->update(dt)) {
            float track[4] = {};
            vantor::VNCharacterMatrix& record = transforms[1];
            transformEffect->evaluate(track, 0);
            record.translation = {track[0] * 0.01f, track[1] * 0.01f, track[2] * 0.01f,
                                  track[3] * 0.01f};
            transformEffect->evaluate(track, 1);
            record.rotation = {track[0], track[1], track[2], track[3]};
            transformEffect->evaluate(track, 2);
            for (int i = 0; i < 4; ++i) record.scale[i] = track[i];
            transformEffect->evaluate(track, 3);
            setColor({track[0], track[1], track[2], track[3]});
            moved = true;
            updateBounds();
        } else {
            clearTransformEffect();
        }
    }

    updateFaceLookUV();

    // Runs after the transform effect and writes the same field, so with root following on this
    // translation is the one that stays. A root bone at (0.5, 0, 1) stores (-0.5, 0, -1).
    if (rootFollowOff == 0) {
        if (const Matrix4* root = charaBoneSlot(model, rootBone)) {
            transforms[1].translation = {-root->m[12], -root->m[13], -root->m[14], 0.0f};
            updateBounds();
        }
    }

    playMotionSounds();
}

void Chara::playMotionSounds() {
    const float previous = lastMotionTime;
    const float current = motionController.current().frame;
    // Stored before the early return, so a hidden character keeps its time current and does not
    // play a backlog of sounds when it is shown again.
    lastMotionTime = current;
    if (soundRows.empty() || !visible) return;
    float start = 0.0f;
    float end = 0.0f;
    // Time running backwards means the motion looped or restarted. The window is then split in
    // two: from the previous time to the end of the range, and from its start to the current time.
    // Going from 1.9 to 0.1 in a range of 0 to 2 fires rows at frame 59 (1.967 s) and frame 0.
    const bool wrapped = previous > current;
    if (wrapped) motionController.getFrameRange(start, end);
    for (const CharaSoundEffectEntry* row : soundRows) {
        if (row == nullptr) continue;
        // Row frames count at 30 a second while the motion time is in seconds. Frame 45 is 1.5 s:
        // a step from 1.48 to 1.50 does not fire it, the next one from 1.50 to 1.52 does, so it
        // plays once.
        const float t = row->frame / 30.0f;
        const bool fires = wrapped ? ((previous < t && t <= end) || (start <= t && t < current))
                                   : (previous <= t && t < current);
        if (!fires) continue;
        // The remainder is 0..99, so a rate of 100 lets the sound through every time and a rate of
        // 0 never does.
        if (win32::rand() % 100 >= row->randPlayRate) continue;
        // Pitch and volume must be set ahead of the play call, which takes neither as an argument.
        setSePitch(charaRandomIn(row->randPitch.x, row->randPitch.y));
        setNextSeVolume(row->volume);
        if (row->is3DSE) {
            const Vector4& p = transforms[0].translation;
            playSeAt(row->seId, msnd::SVector4{p.x, p.y, p.z, 1.0f}, row->maxDistance,
                     row->minDistance);
        } else {
            playSe(row->seId);
        }
    }
}

// ---- World matrix -------------------------------------------------------------------------------

void Chara::applyLookTurn(Matrix4* boneMatrix) {
    // Does its work only in look mode 0; in the other mode postUpdateBones() has already written
    // the bone.
    if (boneMatrix == nullptr || lookActive == 0 || lookBoneMode != 0 || lookBone < 0) return;
    // The look angles are carried over to the bone's axes by a quarter turn about Z and then a
    // half turn about Y. The two do not commute, so their order matters.
    Vector4 angles = rotateAboutZ(lookAngles, kCharaPi / 2.0f);
    angles = rotateAboutY(angles, kCharaPi);
    const Matrix4 turn =
        eulerMatrix({angles.x, angles.y, angles.z, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    Matrix4 out{};
    // The turn is the left operand, as the local matrix is in updateAttachedWorldMatrix(), so it
    // acts in the bone's own frame and the bone keeps its position. The product needs its own
    // buffer because the bone matrix is also an input.
    mgfx::multiplyMatrix(out.m, turn.m, boneMatrix->m);
    *boneMatrix = out;
}

void Chara::updateRootOffsets() {
    // Copied before the early returns, so without a usable root bone the previous and current
    // offsets become equal and show no motion between frames.
    prevRootOffset = rootOffset;
    if (rootBone < 0) return;
    const Matrix4* bone = charaBoneSlot(model, rootBone);
    if (bone == nullptr) return;
    const Vector4& p = transforms[0].translation;
    // The offset is the root bone's position minus the character's: a bone at x 3.0 on a character
    // at x 2.0 gives 1.0. Both callers run this after the model's world matrices are updated.
    rootOffset = {bone->m[12] - p.x, bone->m[13] - p.y, bone->m[14] - p.z, -p.w};
}

void Chara::updateWorldMatrix() {
    // An attached character is left to its parent, which reaches it through the loop over children
    // at the end.
    if (vantor::VNCharacterBase::parent != nullptr) return;
    // An unchanged character without children can stop here. With children it goes through the
    // whole pass, because they read its bone matrices. The bones are refreshed first since
    // applyLookTurn() multiplies in place, and a second turn on an unrefreshed matrix would add to
    // the first.
    if (!worldDirty) {
        if (children.empty()) return;
        if (model == nullptr || model->modelData == nullptr) return;
        model->updateBoneMatrices();
        motionController.postUpdate();
        worldDirty = true;
    }
    applyLookTurn(charaBoneSlot(model, lookBone));
    if (boneChains != nullptr) boneChains->update(m_frameDt);
    vantor::VNCharacterBase::updateWorldMatrix();
    updateRootOffsets();
    // Children come last, because an attached child takes its world matrix from a node of this
    // model.
    for (Chara* child : children) {
        if (child != nullptr) child->updateAttachedWorldMatrix();
    }
}

void Chara::updateAttachedWorldMatrix() {
    if (model == nullptr || model->modelData == nullptr || !worldDirty) return;
    applyLookTurn(charaBoneSlot(model, lookBone));
    if (boneChains != nullptr) boneChains->update(m_frameDt);
    Matrix4 local{};
    vantor::composeCharacterMatrices(transforms, local);
    const float* node = nullptr;
    vantor::VNCharacterBase* holder = vantor::VNCharacterBase::parent;
    // Without a parent model, a valid bone index or a node matrix, the child falls back to its own
    // composed matrix and is placed as if unattached.
    if (holder != nullptr && holder->model != nullptr && parentBone >= 0)
        node = holder->model->getNodeMatrixPointer(static_cast<std::uint32_t>(parentBone));
    if (node != nullptr) {
        mgfx::multiplyMatrix(attachMatrix.m, local.m, node);
    } else {
        attachMatrix = local;
    }
    model->updateWorldMatrices(attachMatrix.m);
    updateRootOffsets();
    worldDirty = false;
}

// ---- Parts --------------------------------------------------------------------------------------

void Chara::applyPartStates() {
    // The order decides who wins on a shared part: tracks first, then the group selections, then
    // the weapon holder.
    for (std::vector<vantor::VNPartSwitch*>& group : partTracks) {
        for (vantor::VNPartSwitch* track : group) {
            if (track != nullptr) track->apply();
        }
    }
    for (std::int32_t g = 0; g < kCharaPartGroupCount; ++g) {
        applyPartGroup(g, partSelection[g]);
        ensurePakaPakaVisible(g);
    }
    if (weaponHolder != nullptr) weaponHolder->apply();
}

void Chara::applyPartGroup(std::int32_t group, std::int32_t selection) {
    // A negative selection leaves the group's parts as they are instead of hiding them.
    if (selection < 0) return;
    const std::vector<CharaPartsEntry>* rows = findCharaParts(modelId);
    if (rows == nullptr) return;
    std::int32_t number = 0;
    for (const CharaPartsEntry& row : *rows) {
        // The selection counts rows within the group, not in the table. With group numbers 0, 1,
        // 0, 0, selection 1 of group 0 picks the third row. A row with an empty first node still
        // takes a number, so the later ones keep theirs.
        if (row.groupNo != group) continue;
        if (!row.nodes[0].empty()) setPartVisibleIfShown(number == selection, row.nodes[0].c_str());
        ++number;
    }
}

void Chara::setPartGroupSelection(std::int32_t group, std::int32_t selection) {
    if (group < 0 || group >= kCharaPartGroupCount) return;
    // Only stored here; the parts change at the next applyPartStates(). A number past the group's
    // last row matches none, so all of its named rows are switched off.
    partSelection[group] = selection;
}

std::int32_t Chara::getPartGroupSelection(std::int32_t group) const {
    // The -1 for a bad group is a value that applyPartGroup() ignores.
    if (group < 0 || group >= kCharaPartGroupCount) return -1;
    return partSelection[group];
}
