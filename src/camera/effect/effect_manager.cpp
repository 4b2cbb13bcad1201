// The game's effect manager: slots and handles, creation, placement, draw groups and drawing.
#include "camera/effect/effect_manager.h"

#include <cmath>
#include <new>

#include "gfx/device/graphics_device.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/node/engine_node.h"
#include "system/mgfx/system.h"

namespace {

// Used by createAttachedEffect, the one creation call here that takes its rotation in degrees.
constexpr float kEffectDegreesToRadians = 0.017453292f;
// Device codes: the comparison-table index of less-or-equal and Direct3D's "no culling".
constexpr std::uint32_t kEffectDepthLessEqual = 3;
constexpr std::uint32_t kEffectCullNone = 1;
constexpr std::uint32_t kEffectBlendWord = 0x554400;
constexpr int kEffectDefaultGroups = 4;
// The spare groups begin where the default ones end. The two constants have to move together, or a
// spare claim could take a group that the default set draws.
constexpr int kEffectFirstSpareGroup = 4;

// Steps round the ring of slots: 254 gives 255, and 255 gives 0.
int effectMgrNextSlot(int slot) {
    return slot >= vantor::VNEffectManager::kSlotCount - 1 ? 0 : slot + 1;
}

}  // namespace

EffectManager::EffectManager() {
    // Neither handle array has an initialiser in the class, so both are filled here; until then
    // their contents are indeterminate.
    for (std::int32_t& handle : m_handles) handle = -1;
    for (std::int32_t& handle : m_eventSlots) handle = -1;
    // Without a graphics system no lock is created and m_lock stays null.
    if (mgfx::CDX9System* system = mgfx::getSystem()) m_lock = mgfx::createCriticalSection(system);
}

EffectManager::~EffectManager() {
    // The claims live outside the manager, so groups not given back here would stay marked as in
    // use after it is gone.
    releaseGroups();
    mgfx::safeRelease(m_lock);
}

// ---- Slots and handles ----------------------------------------------------------------------

int EffectManager::allocateSlot() {
    int chosen = -1;
    // A free slot after the cursor; the cursor moves only onto the slot taken, so that a full
    // manager evicts from the oldest handed-out slot onwards.
    int probe = m_cursor;
    // The 255 probes cover the slots other than the cursor's own. From a cursor of 10 they run 11
    // to 255, then 0 to 9. A new manager has its cursor at 0, so its first effect goes into slot
    // 1.
    for (int i = 0; i < kSlotCount - 1; ++i) {
        probe = effectMgrNextSlot(probe);
        if (slots[probe] == nullptr) {
            chosen = probe;
            m_cursor = probe;
            break;
        }
    }
    if (chosen < 0) {
        // The cursor itself moves here and rests on the slot to evict, so that the next eviction
        // goes on from there. If all 256 are kept, the loop makes a full circle and ends on the
        // slot where the cursor already stood.
        for (int i = 0; i < kSlotCount; ++i) {
            m_cursor = effectMgrNextSlot(m_cursor);
            if (m_keep[m_cursor] == 0) break;
        }
        // Every slot kept: the slot reached last is taken anyway.
        chosen = m_cursor;
        // The slot can be empty: the search above passes over the cursor's own slot, and this loop
        // comes back to it when the other 255 are kept.
        if (slots[chosen] != nullptr) {
            // storeAndPlay already holds this lock, so the lock has to be re-entrant.
            mgfx::CScopedLock hold(m_lock);
            deleteSlotObject(chosen);
        }
    }
    // The handle is written after any eviction, because deleteSlotObject resets the slot's handle
    // to -1.
    m_handles[chosen] = m_nextHandle;
    // Wrapping at 0x7fffffff avoids signed overflow and keeps -1 from ever being handed out. A
    // handle value comes round again only after more than a billion creations.
    m_nextHandle = m_nextHandle == kLastHandle ? kFirstHandle : m_nextHandle + 1;
    return chosen;
}

void EffectManager::deleteSlotObject(int slot) {
    // Call with the lock held. The object, handle and keep flag go together: a handle left behind
    // would still match in findSlot, and a keep flag left behind would protect the next effect in
    // this slot.
    delete slots[slot];
    slots[slot] = nullptr;
    m_handles[slot] = -1;
    m_keep[slot] = 0;
}

int EffectManager::findSlot(std::int32_t handle) {
    // Starts at the cursor, which rests on the slot handed out last, so the newest effect is found
    // at the first step and a missing handle costs a full circle.
    int slot = m_cursor;
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_handles[slot] == handle) {
            if (slots[slot] == nullptr) {
                // The engine deleted the finished effect: the handle is stale.
                m_handles[slot] = -1;
                // The protection belonged to the finished effect, so it is dropped with its
                // handle.
                m_keep[slot] = 0;
                return -1;
            }
            return slot;
        }
        slot = effectMgrNextSlot(slot);
    }
    return -1;
}

EffectObject* EffectManager::objectOf(std::int32_t handle) {
    // Unused slots hold -1 as well, so it is turned away before it can match one of them.
    if (handle == -1) return nullptr;
    const int slot = findSlot(handle);
    // The downcast relies on what storeAndPlay puts into the slots, which is always an
    // EffectObject. An object of another engine type placed there would break it.
    return slot < 0 ? nullptr : static_cast<EffectObject*>(slots[slot]);
}

std::int32_t EffectManager::slotHandle(int slot) const {
    return slot >= 0 && slot < kSlotCount ? m_handles[slot] : -1;
}

std::int32_t EffectManager::eventSlot(int index) const {
    return index >= 0 && index < kEventSlotCount ? m_eventSlots[index] : -1;
}

std::int32_t* EffectManager::eventSlotRef(std::int32_t index) {
    // Gives write access to an event slot; the caller has to test for null, which is the answer
    // for an index outside 0 to 59.
    return index >= 0 && index < kEventSlotCount ? &m_eventSlots[index] : nullptr;
}

// ---- Creation ------------------------------------------------------------------------------

std::int32_t EffectManager::storeAndPlay(EffectObject* object, int effectNumber,
                                         vantor::VNEffectNode* node, float emissionLimit,
                                         float particleLife, const float* colour,
                                         std::int32_t drawGroup) {
    // Held over allocation, storing and play, so that a kill on another thread cannot delete the
    // object between the steps. The returned handle is also read before the lock is let go.
    mgfx::CScopedLock hold(m_lock);
    const int slot = allocateSlot();
    slots[slot] = object;
    object->play(effectNumber, node, emissionLimit, particleLife, colour, drawGroup);
    return m_handles[slot];
}

std::int32_t EffectManager::createEffect(int effectNumber, const EffectCreateParams& params) {
    if (effectNumber < 0) return -1;
    std::int32_t group = params.drawGroup;
    // An unset group becomes the first one in the list: 0 with the default groups, 4, 5 or 6 with
    // a spare one. Without groups it stays -1.
    if (group == -1 && !layerList.empty()) group = layerList.front();
    auto* object = new (std::nothrow) EffectObject();
    // The allocation comes before any slot work, so a failure evicts no effect and uses up no
    // handle.
    if (object == nullptr) return -1;
    // Set before the object is shared, so that a kill on another thread never meets it half made.
    object->extraRotation = params.extraRotation;
    return storeAndPlay(object, effectNumber, nullptr, params.emissionLimit, params.particleLife,
                        params.colour, group);
}

std::int32_t EffectManager::createAttachedEffect(vantor::VNEffectNode* owner, bool disabled,
                                                 int effectNumber, float emissionLimit,
                                                 float particleLife, const Vector4& position,
                                                 const Vector4& rotationDegrees,
                                                 const Vector4& scale, const float colour[4],
                                                 int drawGroup) {
    // Unlike createEffect, this checks that the number is registered. It does so before anything
    // is allocated, so a refused call cannot evict a running effect.
    if (owner == nullptr || disabled || !vantor::VNNumberedResourceTable::hasEffect(effectNumber))
        return -1;
    EffectCreateParams params;
    // A zero keeps the default from EffectCreateParams: -1, no limit, for the emission, and the
    // effect's own life for the particles.
    if (emissionLimit != 0.0f) params.emissionLimit = emissionLimit;
    if (particleLife != 0.0f) params.particleLife = particleLife;
    if (colour != nullptr) {
        const float length =
            std::sqrt(colour[0] * colour[0] + colour[1] * colour[1] + colour[2] * colour[2]);
        // The three colour parts are taken together or not at all. {0, 0.5, 0} has a length of
        // 0.5, so its zeros for red and blue are passed on too; black counts as not given.
        if (length > 0.0f) {
            for (int i = 0; i < 3; ++i) params.colour[i] = colour[i];
        }
        // Alpha is judged apart from the colour, so it can be set while the colour is left alone.
        if (colour[3] > 0.0f) params.colour[3] = colour[3];
    }
    // A negative group stays -1 and joins none; the manager's first group is not filled in here as
    // it is in createEffect.
    if (drawGroup >= 0) params.drawGroup = drawGroup;

    auto* object = new (std::nothrow) EffectObject();
    if (object == nullptr) return -1;
    // Placement is complete before storeAndPlay makes the object reachable through its slot, so
    // play already finds the final values.
    object->position = position;
    object->rotation = {
        rotationDegrees.x * kEffectDegreesToRadians, rotationDegrees.y * kEffectDegreesToRadians,
        rotationDegrees.z * kEffectDegreesToRadians, rotationDegrees.w * kEffectDegreesToRadians};
    // A zero part would flatten the effect along that axis, so it is read as not given: {0, 2, 0}
    // becomes {1, 2, 1}. The fourth component passes unchanged.
    object->scale = {scale.x == 0.0f ? 1.0f : scale.x, scale.y == 0.0f ? 1.0f : scale.y,
                     scale.z == 0.0f ? 1.0f : scale.z, scale.w};
    return storeAndPlay(object, effectNumber, owner, params.emissionLimit, params.particleLife,
                        params.colour, params.drawGroup);
}

// ---- Deletion ------------------------------------------------------------------------------

bool EffectManager::kill(std::int32_t handle) {
    if (handle == -1) return false;
    // The lookup runs under the lock too, so that kills and creations on two threads see
    // the same slots.
    mgfx::CScopedLock hold(m_lock);
    const int slot = findSlot(handle);
    // killSlot takes the lock a second time on this thread, which again needs it to be re-entrant.
    return slot >= 0 && killSlot(slot);
}

bool EffectManager::killSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount) return false;
    mgfx::CScopedLock hold(m_lock);
    // An empty slot is an ordinary case, since the engine deletes finished effects by itself and
    // leaves the slot null.
    if (slots[slot] == nullptr) return false;
    deleteSlotObject(slot);
    return true;
}

void EffectManager::killAll() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // This test only saves taking the lock for empty slots; killSlot tests again once it holds
        // the lock.
        if (slots[slot] != nullptr) killSlot(slot);
    }
}

void EffectManager::killByNumber(int effectNumber) {
    // Goes on after a match, so several effects playing the same number are all killed.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slots[slot] != nullptr && slots[slot]->getEffectNumber() == effectNumber)
            killSlot(slot);
    }
}

// ---- Look-ups ------------------------------------------------------------------------------

EffectObject* EffectManager::getEffect(std::int32_t handle) { return objectOf(handle); }

EffectObject* EffectManager::getSlotEffect(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    return static_cast<EffectObject*>(slots[slot]);
}

EffectObject* EffectManager::findEffectByNumber(int effectNumber) const {
    // Slot order is not age: once the cursor has wrapped, the effect in slot 3 can be newer than
    // the one in slot 200.
    for (vantor::VNEffectObject* object : slots) {
        if (object != nullptr && object->getEffectNumber() == effectNumber)
            return static_cast<EffectObject*>(object);
    }
    return nullptr;
}

int EffectManager::countEffects() const {
    int count = 0;
    // Counts objects and not handles, so a finished effect whose stale handle has not been looked
    // up yet is left out.
    for (const vantor::VNEffectObject* object : slots) {
        if (object != nullptr) ++count;
    }
    return count;
}

// ---- Placement, curves and emission ---------------------------------------------------------

void EffectManager::setPosition(std::int32_t handle, const Vector4& position) {
    if (EffectObject* object = objectOf(handle)) object->position = position;
}

void EffectManager::setRotation(std::int32_t handle, const Vector4& radians) {
    // Stored as given, in radians; there is no conversion here, unlike the degrees
    // createAttachedEffect takes.
    if (EffectObject* object = objectOf(handle)) object->rotation = radians;
}

void EffectManager::setScale(std::int32_t handle, const Vector4& scale) {
    if (EffectObject* object = objectOf(handle)) object->scale = scale;
}

Vector4 EffectManager::getPosition(std::int32_t handle) {
    const EffectObject* object = objectOf(handle);
    // An effect at the origin may give the same answer as an absent one, so a caller that needs to
    // know has to ask getEffect.
    return object != nullptr ? object->position : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

void EffectManager::setPositionMove(std::int32_t handle, MoveData* curve) {
    if (EffectObject* object = objectOf(handle)) {
        object->positionMove.setMoveData(curve);
    } else {
        // No effect takes the curve, so it would leak if it were not deleted here. The caller
        // gives up its pointer either way.
        delete curve;
    }
}

void EffectManager::setRotationMove(std::int32_t handle, MoveData* curve) {
    if (EffectObject* object = objectOf(handle)) {
        object->rotationMove.setMoveData(curve);
    } else {
        delete curve;
    }
}

void EffectManager::setScaleMove(std::int32_t handle, MoveData* curve) {
    if (EffectObject* object = objectOf(handle)) {
        object->scaleMove.setMoveData(curve);
    } else {
        delete curve;
    }
}

void EffectManager::setNoticeTime(std::int32_t handle, float seconds) {
    EffectObject* object = objectOf(handle);
    if (object == nullptr) return;
    // The notice time belongs to the curve and not to the effect. It has to be set after
    // setPositionMove, because a new curve replaces the old one along with its time.
    if (MoveData* curve = object->positionMove.getMoveData()) curve->setNoticeTime(seconds);
}

namespace {

bool effectMgrCurveMoves(const Move& move) {
    const MoveData* curve = move.getMoveData();
    // An effect without a curve counts as standing still.
    return curve != nullptr && curve->isMoving();
}

}  // namespace

bool EffectManager::isMoving(std::int32_t handle) {
    const EffectObject* object = objectOf(handle);
    // An absent effect also answers false, so a loop that waits for the movement to end does not
    // hang when the effect is deleted on the way.
    return object != nullptr &&
           (effectMgrCurveMoves(object->positionMove) ||
            effectMgrCurveMoves(object->rotationMove) || effectMgrCurveMoves(object->scaleMove));
}

bool EffectManager::isPositionMoving(std::int32_t handle) {
    const EffectObject* object = objectOf(handle);
    return object != nullptr && effectMgrCurveMoves(object->positionMove);
}

bool EffectManager::isRotationMoving(std::int32_t handle) {
    const EffectObject* object = objectOf(handle);
    return object != nullptr && effectMgrCurveMoves(object->rotationMove);
}

bool EffectManager::isScaleMoving(std::int32_t handle) {
    const EffectObject* object = objectOf(handle);
    return object != nullptr && effectMgrCurveMoves(object->scaleMove);
}

bool EffectManager::isNoticePending(std::int32_t handle) {
    const EffectObject* object = objectOf(handle);
    if (object == nullptr) return false;
    const MoveData* curve = object->positionMove.getMoveData();
    // Looks at the position curve alone, the same one setNoticeTime writes to.
    return curve != nullptr && curve->isNoticePending();
}

void EffectManager::setEmitLife(std::int32_t handle, float seconds) {
    if (EffectObject* object = objectOf(handle)) object->setTimeLimit(seconds);
}

float EffectManager::getEmitLife(std::int32_t handle) {
    const EffectObject* object = objectOf(handle);
    // The 0 for an absent effect cannot be told apart from a limit of 0 seconds.
    return object != nullptr ? object->getTimeLimit() : 0.0f;
}

void EffectManager::stopEmit(std::int32_t handle) {
    if (EffectObject* object = objectOf(handle)) object->endEmission();
}

void EffectManager::stopEmitByNumber(int effectNumber) {
    // Reaches only the first match in slot order, where killByNumber deals with all of them.
    if (EffectObject* object = findEffectByNumber(effectNumber)) object->endEmission();
}

void EffectManager::detach(std::int32_t handle) {
    if (EffectObject* object = objectOf(handle)) object->detach();
}

void EffectManager::keepSlot(std::int32_t handle) {
    if (handle == -1) return;
    const int slot = findSlot(handle);
    // The flag guards against eviction only: kill, killAll and killByNumber still delete the
    // effect, and allocateSlot takes a kept slot when all 256 are kept. It lasts until the slot is
    // cleared.
    if (slot >= 0) m_keep[slot] = 1;
}

void EffectManager::applyNow(std::int32_t handle) {
    EffectObject* object = objectOf(handle);
    if (object == nullptr) return;
    // Both steps pass 0 seconds, so the new placement is worked in without the effect getting any
    // older.
    object->update(0.0f);
    object->advanceInstance(0.0f);
}

// ---- Draw groups ----------------------------------------------------------------------------

bool EffectManager::claimGroup(int group) {
    if (group < 0 || group >= vantor::kEffectLayerCount) return false;
    // A claim is a flag and not a count, so a second claim of the same group changes nothing and
    // answers false.
    if (vantor::effectLayerInUse[group] != 0) return false;
    vantor::effectLayerInUse[group] = 1;
    return true;
}

bool EffectManager::releaseGroup(int group) {
    if (group < 0 || group >= vantor::kEffectLayerCount) return false;
    if (vantor::effectLayerInUse[group] == 0) return false;
    vantor::effectLayerInUse[group] = 0;
    return true;
}

void EffectManager::releaseGroups() {
    m_drawMode = kDrawNone;
    // Clears the flag of each listed group, including a default group that another manager lists
    // as well.
    for (const std::int32_t group : layerList) releaseGroup(group);
    layerList.clear();
}

void EffectManager::claimDefaultGroups() {
    // Giving back the old list first keeps a repeated call from listing groups twice and frees a
    // spare group held until now.
    releaseGroups();
    m_drawMode = kDrawDefault;
    for (int group = 0; group < kEffectDefaultGroups; ++group) {
        // The result is not needed: the default groups are shared, so one already claimed by
        // another manager still goes into the list.
        claimGroup(group);
        layerList.push_back(group);
    }
}

void EffectManager::claimSpareGroup() {
    releaseGroups();
    // If groups 4 to 6 are all taken, the mode stays set with an empty list, and draw then returns
    // before it looks for a first group.
    m_drawMode = kDrawSpare;
    for (int group = kEffectFirstSpareGroup; group < vantor::kEffectLayerCount; ++group) {
        // Listed only if the claim succeeded, which is what makes a spare group exclusive. With 4
        // in use, the next manager gets 5.
        if (claimGroup(group)) {
            layerList.push_back(group);
            return;
        }
    }
}

void EffectManager::draw(mgfx::CDX9GraphicsDevice* device) {
    // The test for an empty list also protects the front() call in the spare branch below.
    if (layerList.empty() || device == nullptr) return;
    // Read before anything is changed, to be put back at the end. The depth function, depth
    // writes, alpha test and blending are not put back, so later drawing has to set its own.
    const bool depthTest = device->getCachedZEnable() != 0;
    const std::uint32_t cull = device->getCachedCullMode();
    device->setDepthFunc(kEffectDepthLessEqual);
    // Effects are still hidden by the scene where depth is tested, but they write no depth and so
    // cannot hide one another.
    device->setZWriteEnable(false);
    device->setAlphaTestEnable(false);
    mgfx::setAlphaBlendEnableCached(device, 0, true);
    device->setBlendMode(kEffectBlendWord);
    device->setCullMode(kEffectCullNone);
    if (m_drawMode == kDrawDefault) {
        // Caps the loop at four groups while also coping with a shorter list.
        const std::size_t count =
            layerList.size() < kEffectDefaultGroups ? layerList.size() : kEffectDefaultGroups;
        for (std::size_t i = 0; i < count; ++i) {
            // Groups 0 and 2 test depth; 1 and 3, drawn over them, do not.
            mgfx::setZEnableCached(device, i % 2 == 0);
            vantor::drawEffectLayer(device, layerList[i], 0);
        }
    } else if (m_drawMode == kDrawSpare) {
        // The single spare group is drawn without a depth test, so it shows over whatever is
        // already on the screen.
        mgfx::setZEnableCached(device, false);
        vantor::drawEffectLayer(device, layerList.front(), 0);
    }
    mgfx::setZEnableCached(device, depthTest);
    device->setCullMode(cull);
}
