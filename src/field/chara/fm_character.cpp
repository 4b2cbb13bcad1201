// The field character's set-up and life, its brain, placement, collision switches, motions and
// brain forwarders, and the field-character registry.
#include "field/chara/fm_character.h"

#include <map>

#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_minimap.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_enemy.h"
#include "field/script/fm_brain_npc.h"
#include "field/script/fm_brain_user.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "gfx/collision/space/collision_character.h"
#include "scene/collision/collision_scene.h"
#include "scene/manager/scene_manager.h"
#include "sound/calls/sound_calls.h"

namespace fm_character_detail {

// The function-local static is built on first use, so a call from another static initialiser still
// finds a live map. The pointers are borrowed: erasing an entry or clearing the map deletes no
// character.
std::map<std::int32_t, FMICharacter*>& fieldCharacterRegistry() {
    static std::map<std::int32_t, FMICharacter*> registry;
    return registry;
}

// Replaces the character's brain. With an old brain the new one takes its custom value, is
// initialised with the kept placement and gets its in-range flag; the character is then placed.
void installBrain(FMICharacter& owner, FMIBrain* newBrain, const Vector4& position,
                  const Vector4& rotation, const Vector4& scale) {
    FMIBrain* old = owner.brain;
    owner.brain = newBrain;
    // A first brain, with no old one to replace, skips this block: it gets no custom value, no
    // initialize call and no range judgement here, only the placement at the end.
    if (old != nullptr) {
        // Read before the delete, since the value lives in the old brain. A null newBrain still
        // costs the character its old brain.
        const std::int32_t custom = old->getCustomParam();
        vantor::deleteObject(old);
        // The new brain is the character's by now: the in-range judge faces its rotation.
        if (newBrain != nullptr) {
            newBrain->setCustomParam(custom);
            newBrain->initialize(position, rotation, scale, 0);
            if (newBrain->isHitPreCollision()) newBrain->setIsRange(true);
        }
    }
    // Runs in every case and after initialize, so the new brain's position mover, the collision
    // body and the engine character all end on the same point.
    owner.setPosition(position);
}

// Any number outside the four named kinds gives a plain FMIBrain. kBrainKindDefault has no case of
// its own because setBrain swaps it for defaultBrainKind before calling.
FMIBrain* makeBrain(FMICharacter* owner, std::int32_t kind) {
    switch (kind) {
        case kBrainKindUser:
            return vantor::newObject<FMBrainUser>(owner);
        case kBrainKindEvent:
            return vantor::newObject<FMBrainEvent>(owner);
        case kBrainKindNpc:
            return vantor::newObject<FMBrainNpc>(owner);
        case kBrainKindEnemy:
            return vantor::newObject<FMBrainEnemy>(owner);
        default:
            return vantor::newObject<FMIBrain>(owner);
    }
}

Vector4 scaleOf(const vantor::VNCharacterMatrix& record) {
    return {record.scale[0], record.scale[1], record.scale[2], record.scale[3]};
}

}  // namespace fm_character_detail

// The brainKind argument fills both the current and the default kind, although no brain exists
// yet. The kind therefore already counts as current, and a first setBrain with that same kind
// makes a brain only when force is set.
FMICharacter::FMICharacter(std::int32_t charaId, std::int32_t modelId, std::int32_t motionTag,
                           std::int32_t brainKind)
    : event(this),
      charaId(charaId),
      modelId(modelId),
      motionTag(motionTag),
      brainKind(brainKind),
      defaultBrainKind(brainKind) {}

// release is not virtual, and the derived part is already destroyed here, so a derived class has
// to free its own resources in its own destructor.
FMICharacter::~FMICharacter() { release(); }

// Looked up anew on each call instead of being cached, because the stage can go away while the
// character lives. Callers must handle null.
vantor::VNCollisionScene* FMICharacter::collisionScene() {
    const FMPortalCore* stage = FMPortalCore::instance();
    return stage != nullptr ? stage->collisionScene() : nullptr;
}

// ---- set-up and life

void FMICharacter::setupChara(std::int32_t id, std::int32_t placementA, std::int32_t placementB,
                              bool deferActivate) {
    charaId = id;
    // Only -1 is resolved from the id. A model given to the constructor, or found by an earlier
    // set-up, stays even when this call brings a different id.
    if (modelId == -1) modelId = charaModelIdOf(id);
    if (chara != nullptr) releaseChara(chara);
    const FMPortalCore* stage = FMPortalCore::instance();
    vantor::VNSceneManager* scene = stage != nullptr ? stage->sceneManager() : nullptr;
    chara = acquireCharaSimple(id, modelId, scene != nullptr ? scene->scene : nullptr, placementA,
                               placementB, false);
    // activate is virtual and runs before the name is assigned, so an override that reads name
    // sees the previous one.
    if (!deferActivate) activate(true);
    name = getCharaEnumName(id);
}

// Members are cleared as they are freed (seHandle to -1, collisionBody and brain to null, the
// raw-motion list emptied), so a second pass, such as the destructor after an explicit release,
// finds nothing left of them to free.
void FMICharacter::release() {
    if (const FMWorld* world = FMWorld::instance(); world != nullptr && world->minimap() != nullptr)
        world->minimap()->removeSymbolOf(this);
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance(); advertise != nullptr) {
        advertise->removeCharacterEmotion(charaId);
        // An iconKey of -1 means no enemy icon was keyed to this character. The character's own
        // emotion is keyed by charaId and is removed regardless.
        if (iconKey != -1) advertise->removeEnemyEmotion(iconKey);
    }
    stopFootstepSe();
    if (collisionBody != nullptr) {
        // Without the scene the body went with it.
        if (vantor::VNCollisionScene* scene = collisionScene(); scene != nullptr) {
            // The scene owns the body, so it is the scene that destroys it; deleting it here would
            // leave the scene holding a dead object.
            scene->destroyObject(collisionBody);
        }
        collisionBody = nullptr;
    }
    // The scene manager lets go of the engine character first, while the pointer is still valid.
    // The brain and raw motions follow, and the engine character itself is released last, so it
    // still exists while the brain is destroyed.
    if (chara != nullptr) {
        const FMPortalCore* stage = FMPortalCore::instance();
        if (stage != nullptr && stage->sceneManager() != nullptr) {
            stage->sceneManager()->removeObject(chara);
        }
    }
    vantor::deleteObject(brain);
    brain = nullptr;
    for (FMRawMotion* motion : pendingRawMotions) vantor::deleteObject(motion);
    pendingRawMotions.clear();
    if (chara != nullptr) releaseChara(chara);
}

bool FMICharacter::setBrain(std::int32_t kind, bool force) {
    // With force, an explicit current kind is rebuilt, but kBrainKindDefault is not: if the
    // default is 2 and current, setBrain(2, true) makes a new brain while setBrain(5, true)
    // returns at once.
    if ((kind == brainKind && !force) ||
        (kind == kBrainKindDefault && brainKind == defaultBrainKind)) {
        return true;
    }
    // All three are copied now because installBrain deletes the brain that answers two of them.
    // Without a brain they fall back to zero rotation and scale (1, 1, 1, 0).
    const Vector4 keptPosition = getPosition();
    Vector4 keptRotation = getBrainRotation();
    Vector4 keptScale = getBrainScale();
    // An event brain leaves rotation and scale to the engine character: keep those.
    if (brainKind == kBrainKindEvent && chara != nullptr) {
        keptRotation = chara->transforms[0].rotation;
        keptScale = fm_character_detail::scaleOf(chara->transforms[0]);
    }
    // Written before the brain is made, so a brain constructor that reads the owner's kind sees
    // the new one. The kind stays changed even if making the brain fails.
    brainKind = kind == kBrainKindDefault ? defaultBrainKind : kind;
    FMIBrain* made = fm_character_detail::makeBrain(this, brainKind);
    fm_character_detail::installBrain(*this, made, keptPosition, keptRotation, keptScale);
    return made != nullptr;
}

// brainKind is left alone, so a later setBrain with the recorded kind and no force keeps the
// adopted brain. newBrain must be a different object from the current brain, which is deleted; the
// getters run as arguments, before that happens.
void FMICharacter::adoptBrain(FMIBrain* newBrain) {
    fm_character_detail::installBrain(*this, newBrain, getPosition(), getBrainRotation(),
                                      getBrainScale());
}

// ---- position and orientation

Vector4 FMICharacter::getPosition() const {
    return chara != nullptr ? chara->transforms[0].translation : position;
}

void FMICharacter::setPosition(const Vector4& value) {
    // The mover's position only: a running move goes on.
    if (brain != nullptr && brain->positionMover != nullptr) brain->positionMover->position = value;
    if (collisionBody != nullptr) collisionBody->setPosition(value);
    // Stored with an engine character too, though getPosition then reads the transform instead.
    position = value;
    if (chara != nullptr) {
        chara->setPosition(value);
        // The bounds are derived from the placement, so they are refreshed after it and not
        // before.
        chara->updateBounds();
    }
    positionSet = 1;
}

// The rotation is held only by the brain and the engine character; with neither, the call leaves
// no trace. The collision body is not turned.
void FMICharacter::setRotation(const Vector4& rotation) {
    if (brain != nullptr) brain->setRotationAtOnce(rotation);
    if (chara != nullptr) {
        chara->transforms[0].rotation = rotation;
        // The rotation is written straight into the transform, so the change has to be flagged by
        // hand.
        chara->moved = true;
    }
}

// Pitch and roll come from the brain, not the engine character. Without a brain they are zero, and
// the engine character's own x and z angles are overwritten with zero.
void FMICharacter::setRotationY(float angle) {
    Vector4 rotation = getBrainRotation();
    rotation.y = angle;
    setRotation(rotation);
}

Vector4 FMICharacter::getAnchorPosition(std::int32_t kind) const {
    if (chara != nullptr) return chara->getReferencePoint(kind);
    if (kind == 1) return anchor1;
    if (kind == 2) return anchor2;
    return {position.x, position.y, position.z, 1.0f};
}

Vector4 FMICharacter::getBrainPosition() const {
    return brain != nullptr ? brain->getMoverPosition() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMICharacter::getBrainRotation() const {
    return brain != nullptr ? brain->getRotationValue() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 FMICharacter::getBrainScale() const {
    return brain != nullptr ? brain->getScaleValue() : Vector4{1.0f, 1.0f, 1.0f, 0.0f};
}

float FMICharacter::groundHeightAt(const Vector4& point) const {
    vantor::VNCollisionScene* scene = collisionScene();
    if (!isCollisionEnabled() || scene == nullptr) return point.y;
    // The ray starts at the point and reaches 10 down, so ground above the point is not found.
    // Over a floor at 0, a point at 5 gives 0, while one at 20 is probed only to 10 and gives back
    // 20.
    const Vector4 below{point.x, point.y - 10.0f, point.z, point.w};
    const vantor::VNCollisionHit hit = scene->castRay(point, below, 0.0f, 0);
    return hit.hit ? hit.position.y : point.y;
}

bool FMICharacter::isPathBlocked(const Vector4& target, std::uint32_t mask) const {
    // The two early answers differ: disabled collision counts as blocked, a missing scene as free.
    if (!isCollisionEnabled()) return true;
    vantor::VNCollisionScene* scene = collisionScene();
    if (scene == nullptr) return false;
    Vector4 from = getAnchorPosition(1);
    // 50 is an absolute world height, not a height above the feet. Over a floor at 0, a step 10
    // high passes under the ray and a wall 300 high stops it.
    from.y = 50.0f;
    // Horizontal: the end keeps the start's height.
    const Vector4 to{target.x, from.y, target.z, 0.0f};
    return scene->castRay(from, to, 0.0f, mask).hit;
}

Vector4 FMICharacter::collisionBodyPosition() const {
    if (collisionBody == nullptr) return getPosition();
    const Vector4 body = collisionBody->getPosition();
    const Vector4& offset = collisionBody->offset();
    return {body.x + offset.x, body.y + offset.y, body.z + offset.z, offset.w};
}

// ---- collision and gravity switches

void FMICharacter::setCollisionEnabled(bool on) {
    const std::uint8_t value = on ? 1 : 0;
    // The body is added or removed only on a real change, so repeated calls with the same value do
    // not add it twice. The flag itself is kept even when there is no body or scene to act on.
    const bool changed = value != collisionEnabled;
    collisionEnabled = value;
    if (!changed || collisionBody == nullptr) return;
    vantor::VNCollisionScene* scene = collisionScene();
    if (scene == nullptr) return;
    if (on) {
        scene->addObject(collisionBody);
    } else {
        scene->removeObject(collisionBody);
    }
}

bool FMICharacter::isGrounded() const { return isCollisionEnabled() ? grounded != 0 : true; }

bool FMICharacter::isBodyGrounded() const {
    if (collisionBody == nullptr || collisionBody->character() == nullptr) return true;
    return collisionBody->character()->onGround();
}

void FMICharacter::refreshGrounded() {
    // With collision on, a missing brain or a set landing byte makes the character ungrounded
    // whatever the body touches. With collision off, the next line overrides all of that with 1.
    grounded = brain != nullptr && brain->landing == 0 && isBodyGrounded() ? 1 : 0;
    if (!isCollisionEnabled()) grounded = 1;
}

bool FMICharacter::input(float dt, float value) {
    refreshGrounded();
    if (brain == nullptr) return true;
    // Cleared after refreshGrounded has read it, so a set landing byte holds the character off the
    // ground for this one refresh. Clearing it first would make it useless.
    brain->landing = 0;
    return brain->input(dt, value);
}

// ---- motion

bool FMICharacter::changeMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                                bool force) {
    if (brain == nullptr) return false;
    // The walk stops even when setMotion then refuses because the motion is already current.
    brain->moveDelta = {0.0f, 0.0f, 0.0f, 0.0f};
    return setMotion(tag, variant, blend, loop, force);
}

bool FMICharacter::setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                             bool force) {
    // A current tag below 0 does not count as playing, so asking for -1 twice is accepted both
    // times. A forced restart also passes, and leaves prevMotionTag equal to motionTag.
    if (tag == motionTag && motionTag >= 0 && variant == motionVariant && !force) return false;
    prevMotionTag = motionTag;
    motionTag = tag;
    motionVariant = variant;
    lastFoot = -1;
    motionBlend = blend;
    motionLoop = loop;
    ++motionCalls;
    if (chara != nullptr) {
        // The play result is dropped, so a true return means the request was taken, not that the
        // engine character found the motion. The loop byte is set afterwards because current()
        // should then be the motion just started.
        static_cast<void>(chara->playMotion(tag, variant, blend));
        chara->motionController.current().loop = loop;
    }
    return true;
}

bool FMICharacter::setMotionDirect(std::int32_t index, std::int32_t, float blend, bool loop,
                                   bool force) {
    // Compared with directMotion alone, and motionTag is left as it was. After a direct motion,
    // setMotion with the old tag and variant is therefore still refused unless forced.
    if (index == directMotion && index >= 0 && !force) return false;
    directMotion = index;
    motionBlend = blend;
    motionLoop = loop;
    ++motionCalls;
    if (chara != nullptr) {
        static_cast<void>(chara->playMotionDefault(index, blend));
        chara->motionController.current().loop = loop;
    }
    return true;
}

bool FMICharacter::isMotionEnd() const {
    if (chara == nullptr) return motionEnded;
    // The empty list is tested first, so current() is asked only when there is a motion.
    return chara->motionController.motions().empty() || chara->motionController.current().finished;
}

void FMICharacter::setMotionSpeed(float speed) {
    motionSpeed = speed;
    if (chara == nullptr) return;
    vantor::VNMotionController& controller = chara->motionController;
    // Without this return, setting the same speed every frame would rewind the motion each time.
    if (controller.current().speed == speed) return;
    controller.setSpeed(speed);
    vantor::MotionPlayState& state = controller.current();
    // A negative start is taken as 0: a start of -1 gives frame 0, a start of 12 gives frame 12.
    state.frame = state.start < 0.0f ? 0.0f : state.start;
}

float FMICharacter::getMotionSpeed() const {
    return chara != nullptr ? chara->motionController.current().speed : motionSpeed;
}

void FMICharacter::randomizeMotionFrame() {
    ++randomizedFrames;
    if (chara != nullptr) chara->motionController.randomizeFrame();
}

float FMICharacter::getMotionFrame() const {
    return chara != nullptr ? chara->motionController.current().frame : 0.0f;
}

void FMICharacter::setMotionFrame(float seconds) {
    if (chara != nullptr) chara->motionController.current().frame = seconds;
}

// ---- brain forwarding

std::int32_t FMICharacter::getAiMode() const { return brain != nullptr ? brain->getAiMode() : -1; }

void FMICharacter::setAiMode(std::int32_t mode) {
    if (brain != nullptr) brain->setAiMode(mode);
}

void FMICharacter::setBrainState(std::int32_t n) {
    if (brain != nullptr) brain->setState(n);
}

bool FMICharacter::brainGroundFlag() const { return brain != nullptr && brain->isJumping(); }

// ---- appearance

Vector4 FMICharacter::getColor() const {
    return chara != nullptr ? chara->color : Vector4{1.0f, 1.0f, 1.0f, 1.0f};
}

void FMICharacter::setColor(const Vector4& colour) {
    if (chara != nullptr) chara->setColor(colour);
}

// Alpha goes to 1 along with the colour, so a running fade's alpha on the engine character is
// overwritten.
void FMICharacter::resetColor() { setColor({1.0f, 1.0f, 1.0f, 1.0f}); }

float FMICharacter::alphaCurveValue() const { return alphaCurve.evaluate(); }

void FMICharacter::showEmotionIcon(std::int32_t kind) {
    if (FMAdvertiseCore* advertise = FMAdvertiseCore::instance(); advertise != nullptr) {
        advertise->setCharacterEmotion(charaId, kind, nullptr);
    }
}

void FMICharacter::stopFootstepSe() {
    // The handle is the positioned voice playSeAt gave.
    if (seHandle >= 0) stop3dSeVoice(seHandle);
    seHandle = -1;
}

// The vectors are expected at unit length; nothing is normalised here, so (2, 0, 0) with itself
// gives 4 and returns 1. Snapping both ends keeps rounding, such as 1.0000001, from leaving the
// range an arc cosine accepts. w is ignored.
float vector3DotClamped(const Vector4& a, const Vector4& b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    if (dot > 0.999999f) return 1.0f;
    if (dot < -0.999999f) return -1.0f;
    return dot;
}

// ---- registry

void registerFieldCharacter(std::int32_t eventId, FMICharacter* character) {
    if (character == nullptr) {
        unregisterFieldCharacter(eventId);
        return;
    }
    // An existing entry with the id is overwritten in place, and the character it pointed to is
    // not deleted.
    fm_character_detail::fieldCharacterRegistry()[eventId] = character;
}

// An id that is not registered is ignored.
void unregisterFieldCharacter(std::int32_t eventId) {
    fm_character_detail::fieldCharacterRegistry().erase(eventId);
}

void clearFieldCharacters() { fm_character_detail::fieldCharacterRegistry().clear(); }

FMICharacter* findFieldCharacter(std::int32_t eventId) {
    // -1 stands for no event, so it is refused here even if a character was registered under it.
    if (eventId == -1) return nullptr;
    const auto& registry = fm_character_detail::fieldCharacterRegistry();
    const auto found = registry.find(eventId);
    return found != registry.end() ? found->second : nullptr;
}
