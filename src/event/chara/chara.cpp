// The character's construction, event receivers, reset, destruction and attachment restarts.
#include "event/chara/chara.h"

#include <algorithm>

#include "app/framework/locks.h"
#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_base.h"
#include "camera/effect/effect_manager.h"
#include "camera/time/time_effect.h"
#include "event/chara/chara_bones.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_weapon_holder.h"
#include "gfx/model/model_object.h"

// partSelection has no initializer in the class, so without the fill below its entries would start
// indeterminate; -1 means no selection.
Chara::Chara(std::int32_t id, mgfx::CScene* scene) : charaId(id), rowCharaId(id), m_scene(scene) {
    std::fill(std::begin(partSelection), std::end(partSelection), -1);
    soundRows.reserve(32);
    weaponHolder = vantor::newObject<CharaWeaponHolder>();
    boneChains = vantor::newObject<CharaBoneChains>(this);
    boneOffsets = vantor::newObject<CharaBoneOffsets>();
    if (boneOffsets != nullptr) boneOffsets->setOwner(this);
}

// reset runs first because it still uses the bone chains and must unlink this character from its
// parent and children before the memory goes. Being called from a destructor, it is this class's
// reset that runs, not an override.
Chara::~Chara() {
    reset();
    releaseEffectPack();
    deletePartTracks();
    std::fill(std::begin(partSelection), std::end(partSelection), -1);
    lookBone = -1;
    faceLookBones[0] = faceLookBones[1] = -1;
    rootBone = -1;
    faceLookParams[0].clear();
    faceLookParams[1].clear();
    vantor::deleteObject(timeScaleEffect);
    timeScaleEffect = nullptr;
    vantor::deleteObject(transformEffect);
    transformEffect = nullptr;
    // reset leaves the receivers alone, so they are released here.
    for (EventExecChara*& exec : eventExecs) {
        vantor::deleteObject(exec);
        exec = nullptr;
    }
    soundRows.clear();
    vantor::deleteObject(weaponHolder);
    weaponHolder = nullptr;
    vantor::deleteObject(boneChains);
    boneChains = nullptr;
    vantor::deleteObject(boneOffsets);
    boneOffsets = nullptr;
    vantor::unbindDeviceStateLocked();
}

// Can be called again: the old receivers are deleted first, so a pointer kept from
// currentEventExec before the call is no longer valid.
void Chara::createEventExecs() {
    for (EventExecChara*& exec : eventExecs) {
        vantor::deleteObject(exec);
        exec = vantor::newObject<EventExecChara>(this);
    }
    eventWait[0] = eventWait[1] = 0;
}

// The tracks are owned by their groups; clearing each group after the deletes keeps a later call
// from deleting them twice.
void Chara::deletePartTracks() {
    for (std::vector<vantor::VNPartSwitch*>& group : partTracks) {
        for (vantor::VNPartSwitch* track : group) vantor::deleteObject(track);
        group.clear();
    }
}

void Chara::reset() {
    if (boneChains != nullptr) boneChains->clear();
    // Children are not owned, so they are detached and live on.
    for (Chara* child : children) {
        if (child != nullptr) child->detachFromParent();
    }
    children.clear();
    if (parent != nullptr) parent->removeChild(this);
    vantor::deleteObject(trail);
    trail = nullptr;
    deleteAttachedEffects();
    // Lets setupAttachments do its once-per-stay work again.
    attachmentsReady = 0;
    visible = true;
    std::fill(std::begin(partSelection), std::end(partSelection), -1);
    vantor::deleteObject(timeScaleEffect);
    timeScaleEffect = nullptr;
    vantor::deleteObject(transformEffect);
    transformEffect = nullptr;
    // Placement is lost here, so a caller that wants to keep it must save it beforehand, as
    // rebuildAttachments does.
    resetTransforms();
    move.setMoveData(nullptr);
    rotationCurve.clearKeys();
    scaleCurve.clearKeys();
    colorCurve.clearKeys();
    colorCurve2.clearKeys();
    lookCurve.clearKeys();
    // The look-at leaves with the scene.
    lookActive = 0;
    lookFollowing = 0;
    lookTargetId = -1;
    lookTargetOffset = lookVelocity = lookAngles = lookAppliedAngles = {0.0f, 0.0f, 0.0f, 0.0f};
    speedCurve.clearKeys();
    motionQueue.clear();
    motionController.resetFaceLayers();
    // Clearing a vector keeps its capacity, so the 32 entries reserved by the constructor remain
    // available.
    soundRows.clear();
    eventWait[0] = eventWait[1] = 0;
    // currentEventExec answers receiver 0 again.
    activeExec = 0;
    rootFollowOff = 1;
}

void Chara::step(float dt) {
    advance(dt);
    update(m_scene);
}

void Chara::setPosition(const Vector4& position) {
    transforms[0].translation = position;
    moved = true;
}

void Chara::setYaw(float radians) {
    transforms[0].rotation.y = radians;
    moved = true;
}

// backupPos starts at zero, so restoring before any backup places the character at the origin.
void Chara::restorePosition() {
    transforms[0].translation = backupPos;
    moved = true;
}

Vector4 Chara::getRecord2WorldPosition() {
    Vector4 out{};
    getWorldPosition(2, out);
    return out;
}

// ---- Attachments --------------------------------------------------------------------------------

std::int32_t Chara::getAttachedEffectHandle(std::size_t index) const {
    if (index >= attachedEffects.size() || attachedEffects[index] == nullptr) return -1;
    return attachedEffects[index]->handle;
}

bool Chara::redoAttachments(std::int32_t from, std::int32_t to, std::int32_t third) {
    (void)third;
    // Requires 0 <= from < to <= 4: (0, 4) passes, while (2, 2) and (3, 5) are refused before
    // anything changes.
    if (from < 0 || from >= to || to > 4) return false;
    // With nothing set up there is nothing to redo, which counts as success.
    if (attachmentsReady == 0) return true;
    reset();
    setupAttachments();
    return true;
}

// Redoes the attachments while keeping position, rotation and reference position, which are saved
// first and written back after the reset. Without attachments it reduces to the range check of
// redoAttachments.
bool Chara::rebuildAttachments(std::int32_t from, std::int32_t to, std::int32_t third) {
    if (attachmentsReady == 0) return redoAttachments(from, to, third);
    const Vector4 keptPosition = transforms[0].translation;
    const Vector4 keptRotation = transforms[0].rotation;
    const Vector4 keptReference = referencePosition;
    // Must be read before the redo, since reset clears this curve's keys.
    const bool colourRunning = colorCurve.isRunning();
    if (!redoAttachments(from, to, third)) return false;
    // Record 2 gets a quarter turn backwards about x and the character's size as its scale,
    // because the reset cleared the transforms.
    transforms[2].rotation = {-1.5707964f, 0.0f, 0.0f, 0.0f};
    const Vector4 size = getCharaSize(charaId);
    transforms[2].scale[0] = size.x;
    transforms[2].scale[1] = size.y;
    transforms[2].scale[2] = size.z;
    transforms[0].translation = keptPosition;
    moved = true;
    // Runs once the size and the kept position are back in place.
    updateBounds();
    referencePosition = keptReference;
    transforms[0].rotation = keptRotation;
    // Writing the current colour again passes its alpha to the newly built effects that follow it;
    // this is skipped when a colour curve was running before the redo.
    if (!colourRunning) setColor(color);
    return true;
}

bool Chara::resetAttachments(std::int32_t a, std::int32_t b, bool flag) {
    (void)a;
    (void)b;
    (void)flag;
    return false;
}
