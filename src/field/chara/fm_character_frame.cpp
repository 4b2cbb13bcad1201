// The field character's frame: the brain step, the collision move with the jump and the gravity
// probe, the alpha tween and curve, the body position handed back, and the collision body.
#include <algorithm>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "field/chara/fm_character.h"
#include "field/data/fm_data_infomation.h"
#include "field/script/fm_brain.h"
#include "field/world/current_field_map.h"
#include "gfx/collision/space/collision_character.h"
#include "scene/collision/collision_scene.h"

namespace fm_character_frame_detail {

// The group the character bodies collide as.
constexpr std::uint32_t kBodyGroup = 16;
// Model rows 124..127 raise those characters by 0.3 of their High.
constexpr std::int32_t kLowRaiseFirstRow = 124;
constexpr std::int32_t kLowRaiseLastRow = 127;
constexpr float kLowRaise = 0.3f;
// Alpha written to the engine character never goes below this.
constexpr float kAlphaFloor = 0.001f;
// Metres to centimetres.
constexpr float kCentimetres = 100.0f;

// Exact comparison with no tolerance: the smallest change in one component, w included, counts as
// a difference.
bool differs(const Vector4& a, const Vector4& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

// The High raise of the model's Chara.xml row for ids 391..439, else 0.
float standingRaise(std::int32_t charaId, std::int32_t modelId) {
    if (!isModelRowCharaId(charaId)) return 0.0f;
    const std::int32_t row = findCharaByModel(modelId);
    // A model without a table row gets no raise, so the character stands at the height of its
    // body.
    if (row < 0) return 0.0f;
    const float high = getCharaHigh(row);
    // Both ends of the row range are included. With a High of 10, rows 124 and 127 give 3, while
    // rows 123 and 128 give the full 10.
    return row >= kLowRaiseFirstRow && row <= kLowRaiseLastRow ? high * kLowRaise : high;
}

}  // namespace fm_character_frame_detail

// Takes one entry per call, from the back of the list, so three waiting motions need three active
// steps and the last one added plays first. A null entry is used up as well.
void FMICharacter::playPendingRawMotion() {
    if (pendingRawMotions.empty()) return;
    FMRawMotion* motion = pendingRawMotions.back();
    pendingRawMotions.pop_back();
    if (motion == nullptr) return;
    playCharaMotionRaw(chara, 0, 0.0f, motion->frame, motion->frame, motion->loop != 0,
                       motion->speed);
    // Once popped, the entry belongs to this method, so it is freed here, after its fields have
    // been read.
    vantor::deleteObject(motion);
}

// Changes only w and keeps the colour's other three components. An alpha of 0 is stored as 0.001.
void FMICharacter::writeAlpha(float alpha) {
    if (chara == nullptr) return;
    Vector4 colour = chara->color;
    colour.w = std::max(alpha, fm_character_frame_detail::kAlphaFloor);
    chara->setColor(colour);
}

void FMICharacter::stepAlpha(float dt) {
    // The final value of a tween is written once, on the step that reaches it.
    const bool tweening = alphaMove.isRunning();
    alphaMove.update(dt);
    if (tweening) writeAlpha(alphaMove.current);
    alphaCurve.advance(dt);
    // Written after the tween, so the curve wins when both run. It is tested after its advance, so
    // a step in which it stops running writes nothing.
    if (alphaCurve.isRunning()) writeAlpha(alphaCurveValue());
}

// Runs the brain and decides whether the character counts as moved, which update and lateUpdate
// then rely on. An inactive character leaves before preUpdated is set, so a following update asks
// isReady again.
bool FMICharacter::preUpdate(float dt) {
    moved = 0;
    active = 1;
    if (activated == 0) {
        if (isReady()) {
            activate(false);
        } else {
            active = 0;
        }
    }
    if (active == 0) return true;
    // Marks the span in which the raw motion and the brain run. There is no return before it is
    // cleared below.
    updating = 1;
    playPendingRawMotion();
    moved = 0;
    // Cleared right before the brain runs, so that a set flag afterwards means a placement made
    // during this brain update.
    positionSet = 0;
    if (brainEnabled != 0 && brain != nullptr) {
        Vector4 previousPosition = getPosition();
        const Vector4 previousRotation = getBrainRotation();
        brain->update(dt);
        // A placement by the brain's script is the new starting point.
        if (positionSet != 0) previousPosition = getPosition();
        // Where the brain now wants the character. It is compared with where the character stood,
        // so a difference left from an earlier step counts as well.
        const Vector4 brainPosition = getBrainPosition();
        // A player that stands still still counts as moved, so lateUpdate hands its body position
        // back on each step with collision on.
        if (isPlayer()) {
            moved = 1;
        } else {
            moved = fm_character_frame_detail::differs(previousPosition, brainPosition) ||
                            fm_character_frame_detail::differs(previousRotation, getBrainRotation())
                        ? 1
                        : 0;
        }
    }
    preUpdated = 1;
    updating = 0;
    return true;
}

// Drives a whole frame by itself. A caller that has already run preUpdate finds preUpdated set,
// and one that wants to run lateUpdate later sets lateUpdated first. Both flags are used up here,
// so the next plain call runs all three parts again.
bool FMICharacter::update(float dt) {
    if (preUpdated == 0) preUpdate(dt);
    preUpdated = 0;
    if (active == 0) return true;
    if (brainEnabled != 0 && brain != nullptr) {
        const Vector4 target = getBrainPosition();
        // Without a body the character follows its brain as if collision were off.
        if (collisionEnabled != 0 && collisionActive != 0 && collisionBody != nullptr) {
            // Called even when moved is 0, because gravity has to act on a body whose brain stands
            // still.
            moveBody(dt);
        } else if (moved != 0) {
            // The body is carried along while collision is off, so it is not left behind at an old
            // place.
            if (collisionBody != nullptr) collisionBody->setPosition(target);
            position = target;
            if (chara != nullptr) {
                chara->setPosition(target);
                chara->updateBounds();
            }
        }
        // Under an event brain the engine character keeps its own rotation and scale instead of
        // taking the brain's.
        if (brainKind != kBrainKindEvent && chara != nullptr) {
            vantor::VNCharacterMatrix& record = chara->transforms[0];
            record.rotation = getBrainRotation();
            const Vector4 scale = getBrainScale();
            record.scale[0] = scale.x;
            record.scale[1] = scale.y;
            record.scale[2] = scale.z;
            record.scale[3] = scale.w;
            // The record is written directly, not through a setter, so the flag has to be raised
            // by hand.
            chara->moved = true;
        }
        // Inside the brain's block: the alpha tween and curve stand still while the brain is
        // missing or disabled.
        stepAlpha(dt);
    }
    if (lateUpdated == 0) lateUpdate(dt);
    lateUpdated = 0;
    return true;
}

// Needs a brain and a collision body, which update has checked. A jump makes two collision steps,
// first the brain's own move and then the flight. Otherwise there is one step, followed by a sweep
// downwards.
void FMICharacter::moveBody(float dt) {
    mgfx::CCollisionCharacter* body = collisionBody->character();
    if (body == nullptr) return;
    const Vector4 before = body->getPosition();
    if (brain->isJumping()) {
        body->pendingOffset() = brain->moveDelta;
        body->step(true);
        // Velocity in metres per second; the rise is made in centimetres.
        const Vector4 d{velocity.x * dt - acceleration.x * 0.5f * dt * dt,
                        velocity.y * dt - acceleration.y * 0.5f * dt * dt,
                        velocity.z * dt - acceleration.z * 0.5f * dt * dt,
                        velocity.w * dt - acceleration.w * 0.5f * dt * dt};
        body->pendingOffset() = {d.x, d.y * fm_character_frame_detail::kCentimetres, d.z, d.w};
        velocity = {velocity.x - acceleration.x * dt, velocity.y - acceleration.y * dt,
                    velocity.z - acceleration.z * dt, velocity.w - acceleration.w * dt};
        body->step(true);
    } else {
        const Vector4& delta = brain->moveDelta;
        body->pendingOffset() = delta;
        const bool still = delta.x == 0.0f && delta.y == 0.0f && delta.z == 0.0f;
        // Only a grounded body with no move is spared the step; one in the air is stepped even
        // with a zero delta.
        if (!(still && grounded != 0)) body->step(true);
        if (gravityEnabled != 0) {
            // The fall does not build up from frame to frame. With acceleration.y 10 and dt 0.02
            // the scale is 1 and the fall is 10 cm down.
            const float scale = 0.5f * dt * fm_character_frame_detail::kCentimetres;
            const Vector4 fall{-acceleration.x * scale, -acceleration.y * scale,
                               -acceleration.z * scale, 0.0f};
            // Stays 1 when there is no scene, and the body then drops the whole fall. A fraction
            // of 0.25 on a fall of 10 cm moves it 2.5 cm.
            float fraction = 1.0f;
            if (vantor::VNCollisionScene* scene = collisionScene(); scene != nullptr) {
                scene->sweepFraction(fraction, collisionBody, fall);
            }
            body->translate({fall.x * fraction, fall.y * fraction, fall.z * fraction, 0.0f});
            groundProbe = fraction;
        }
    }
    // A body that stayed where it was leaves the space as it is: no query refreshes it for that.
    const Vector4 after = body->getPosition();
    // This local hides the member of the same name, which tells whether the brain moved and is
    // left untouched here.
    const bool moved = after.x != before.x || after.y != before.y || after.z != before.z;
    if (vantor::VNCollisionScene* scene = collisionScene(); scene != nullptr && moved) {
        scene->markChanged();
    }
}

// Takes the position the collision allowed and gives it to the brain, the character and the engine
// character. It needs the moved flag from preUpdate and must follow the body's step in update.
bool FMICharacter::lateUpdate(float dt) {
    if (active == 0) return true;
    if (collisionEnabled != 0 && collisionActive != 0 && moved != 0 && collisionBody != nullptr) {
        Vector4 standing = collisionBodyPosition();
        // Only the handed-back position is raised; the body itself stays where it is.
        standing.y += fm_character_frame_detail::standingRaise(charaId, modelId);
        if (brain != nullptr) brain->setPositionMoverTargetKeepY(standing);
        position = standing;
        if (chara != nullptr) {
            chara->setPosition(standing);
            chara->updateBounds();
        }
    }
    // Runs for a character standing still too, so the engine character goes on advancing.
    if (chara != nullptr) chara->advance(dt);
    updateVisibility(dt);
    if (footstepsEnabled != 0) updateFootsteps(dt);
    return true;
}

// May be called again: an existing body is kept. A model without a row or without a positive
// radius has collision and gravity switched off instead.
void FMICharacter::createCollision() {
    const CharaBaseRow* row = getCharaBaseRow(modelId);
    if (row == nullptr || !(row->fmRad > 0.0f)) {
        collisionEnabled = 0;
        gravityEnabled = 0;
        return;
    }
    if (collisionBody != nullptr) return;
    float slope = row->fmSlp;
    const FMDataInfomation* table = FMDataInfomation::instance();
    const std::int32_t map = getCurrentFieldMapId();
    if (table != nullptr && map >= 0) {
        const FMMapEntryRow* entry = table->getMapEntry(map);
        // The map can only loosen the limit. With a row slope of 45, a map limit of 50 gives 50
        // and one of 30 leaves 45.
        if (entry != nullptr && entry->slopeLimit >= slope) slope = entry->slopeLimit;
    }
    // Stored before the scene is looked up, so radius and height are known even when no body can
    // be made yet.
    collisionRadius = row->fmRad;
    collisionHeight = row->fmHig;
    vantor::VNCollisionScene* scene = collisionScene();
    // Collision stays enabled here without a body. The character then follows its brain, and a
    // later call can still add the body.
    if (scene == nullptr) return;
    collisionBody = scene->addCharacter(getPosition(), row->fmHig, row->fmRad, slope,
                                        fm_character_frame_detail::kBodyGroup);
}
