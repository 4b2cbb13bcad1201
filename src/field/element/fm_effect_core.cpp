// The field effect core: the manager it owns, its spawns, the tracked handles, the placed
// effects, the player aura and the distance culling.
#include "field/element/fm_effect_core.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_object.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/data/fm_data_effect.h"
#include "field/world/fm_portal_core.h"
#include "field/world/fm_world.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"

namespace fm_effect_core {
namespace {

// Turns requests for field effects into calls on one owned EffectManager and keeps the integer
// handles it answers, by key in m_tracked or in the two aura fields. Spawns build a creation
// record and pass through spawnPlaced, and the tracked ones also store the handle. A handle means
// something only to the manager that gave it, so deleteManager empties every record. Suspend
// leaves the tracked list filled with dead handles for resume to clear, so the two belong
// together. While there is no manager, spawns answer -1.
EffectCreateParams spawnRecord(float emitLife, float startTime, const Vector4* params,
                               std::int32_t groupFlag) {
    EffectCreateParams record;
    // The emit life becomes the emission limit, where -1 stands for no limit, and the start time
    // travels in particleLife.
    record.emissionLimit = emitLife;
    record.particleLife = startTime;
    if (params != nullptr) {
        record.colour[0] = params->x;
        record.colour[1] = params->y;
        record.colour[2] = params->z;
        record.colour[3] = params->w;
    }
    // The numbers run opposite to the flag: 1, 7 and -1 all give draw group 0, and only 0 gives
    // group 1.
    record.drawGroup = groupFlag != 0 ? 0 : 1;
    return record;
}

// Starts the effect and places it; null vectors leave their part as made.
std::int32_t spawnPlaced(EffectManager& effects, std::int32_t number,
                         const EffectCreateParams& record, const Vector4* position,
                         const Vector4* rotation, const Vector4* scale) {
    const std::int32_t handle = effects.createEffect(number, record);
    // The setters run only on a valid handle; the manager's negative answer goes back to the
    // caller unchanged.
    if (handle < 0) return handle;
    if (position != nullptr) effects.setPosition(handle, *position);
    if (rotation != nullptr) effects.setRotation(handle, *rotation);
    if (scale != nullptr) effects.setScale(handle, *scale);
    return handle;
}

// Above the player, or above the origin without one.
Vector4 auraPosition() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    // A player at height 10 gives an aura at 90; without a character core the result is (0, 80,
    // 0).
    Vector4 at = characters != nullptr ? characters->getPlayerPosition() : Vector4{0, 0, 0, 0};
    at.y += FMEffectCore::kAuraHeight;
    return at;
}

bool isAuraActive() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr && characters->auraActive != 0;
}

const vantor::VNMapPartSet* stageParts() {
    // Either link may be absent, outside a field or before a stage is set; the null then makes
    // spawnPlacedEffects place nothing.
    const FMPortalCore* stage = FMPortalCore::instance();
    const vantor::VNFieldStage* field = stage != nullptr ? stage->fieldStage() : nullptr;
    return field != nullptr ? &field->parts() : nullptr;
}

}  // namespace
}  // namespace fm_effect_core

// Also runs after an explicit release; by then the records are empty and the aura handles are -1,
// so nothing is killed twice.
FMEffectCore::~FMEffectCore() { release(); }

// ---- Lifecycle ----------------------------------------------------------------------------------

void FMEffectCore::initialize() {
    calls.add("initialize");
    // The old manager has to go first: it holds the default draw groups until it is deleted, and
    // the new one claims the same groups below.
    deleteManager();
    m_effects = vantor::newObject<EffectManager>();
    if (m_effects == nullptr) return;
    m_effects->claimDefaultGroups();
    // deleteManager has set the aura handles to -1 but left the numbers, so respawnPlayerAura can
    // start the same pair on the new manager.
    if (fm_effect_core::isAuraActive()) respawnPlayerAura();
}

void FMEffectCore::release() {
    calls.add("release");
    // The kills need the manager, so deleteManager comes last.
    killTrackedEffects();
    if (m_auraHandleA >= 0 && m_auraHandleB >= 0) killAura();
    deleteManager();
}

bool FMEffectCore::update(float /*dt*/) {
    calls.add("update");
    if (m_effects == nullptr) return true;
    // Only the first aura effect follows the player.
    if (fm_effect_core::isAuraActive() && m_auraHandleA >= 0)
        m_effects->setPosition(m_auraHandleA, fm_effect_core::auraPosition());
    // cullEffects uses m_effects without testing it, so it may run only behind the null check
    // above.
    cullEffects();
    return true;
}

void FMEffectCore::cullEffects() {
    const FMWorld* world = FMWorld::instance();
    if (world == nullptr) return;
    const float range = world->displayDistances[3];
    // Written as a negation because every comparison with NaN is false; a plain range < 0 would
    // let NaN through.
    if (!(range >= 0.0f)) return;  // off (and NaN)
    const FMCamera* holder = FMCamera::instance();
    const Camera* camera = holder != nullptr ? holder->camera() : nullptr;
    if (camera == nullptr) return;
    // Between the two bounds the flag keeps its value, so an effect at the edge never flickers.
    const float wake = std::max(range - kWakeMargin, 0.0f);
    // Walks the manager's slots rather than the tracked handles, so untracked effects and the aura
    // are culled too. With a range of 1000, an effect at 1000 is paused, one at 700 wakes and one
    // at 850 keeps its state.
    for (int slot = 0; slot < EffectManager::kSlotCount; ++slot) {
        EffectObject* effect = m_effects->getSlotEffect(slot);
        if (effect == nullptr) continue;
        const Vector4 at = effect->getWorldPosition();
        const float dx = at.x - camera->eye[0];
        const float dy = at.y - camera->eye[1];
        const float dz = at.z - camera->eye[2];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Tested before the wake bound, so a range of 0 pauses even an effect at the eye, where
        // the distance equals both bounds.
        if (distance >= range) {
            effect->setPaused(true);
        } else if (distance <= wake) {
            effect->setPaused(false);
        }
    }
}

void FMEffectCore::suspend() {
    calls.add("suspend");
    // The manager itself stays alive, so new effects can be spawned on it without another
    // initialize.
    if (m_effects != nullptr) m_effects->killAll();
    m_auraHandleA = -1;
    m_auraHandleB = -1;
}

void FMEffectCore::resume() {
    calls.add("resume");
    m_tracked.clear();  // their effects died in suspend
    // Must follow the clear, which would otherwise forget the new handles as well.
    spawnPlacedEffects();
    auraRespawnPending = true;
}

// ---- Placed effects -----------------------------------------------------------------------------

void FMEffectCore::spawnPlacedEffects() {
    calls.add("spawnPlacedEffects");
    if (m_effects == nullptr) return;
    const vantor::VNMapPartSet* parts =
        m_placedSource != nullptr ? m_placedSource : fm_effect_core::stageParts();
    if (parts == nullptr) return;
    // The table may be missing; each entry then takes the same defaults as an unmatched name.
    const FMDataEffect* table = FMDataEffect::instance();
    for (const vantor::VNLocator& entry : parts->locators()) {
        if (entry.present == 0) continue;
        const FieldEffectRecord* found =
            table != nullptr ? table->findByName(entry.name.c_str()) : nullptr;
        // Made anew for each entry, so no value carries over from the one before.
        EffectCreateParams record;
        if (found != nullptr) {
            const Vector4 params{found->channels[0], found->channels[1], found->channels[2],
                                 found->channels[3]};
            record = fm_effect_core::spawnRecord(found->emitLimit, found->preroll, &params,
                                                 found->groupFlag);
        } else {
            const Vector4 params{0.0f, 0.0f, 0.0f, 1.0f};
            record = fm_effect_core::spawnRecord(-1.0f, 0.0f, &params, 1);
        }
        const std::int32_t handle = fm_effect_core::spawnPlaced(
            *m_effects, entry.effectNumber, record, &entry.position, &entry.rotation, &entry.scale);
        // A failed spawn is left out and the loop goes on, so one bad effect number does not cost
        // the map its other effects.
        if (handle >= 0) track(kPlacedKey, handle);
    }
}

void FMEffectCore::respawnPlacedEffects() {
    calls.add("respawnPlacedEffects");
    // This takes the handles under every key, not just kPlacedKey, so effects tracked for other
    // purposes die here and are not started again.
    killAllTracked();
    spawnPlacedEffects();
}

// ---- Spawns -------------------------------------------------------------------------------------

std::int32_t FMEffectCore::spawnEffect(std::int32_t number, const Vector4* position) {
    if (m_effects == nullptr) return -1;
    // The record keeps its default draw group, since no group flag is translated here.
    return fm_effect_core::spawnPlaced(*m_effects, number, EffectCreateParams(), position, nullptr,
                                       nullptr);
}

std::int32_t FMEffectCore::spawnEffectEx(std::int32_t number, const Vector4* position,
                                         const Vector4* scale, float emitLife, float startTime,
                                         const Vector4* params, std::int32_t groupFlag) {
    if (m_effects == nullptr) return -1;
    return fm_effect_core::spawnPlaced(
        *m_effects, number, fm_effect_core::spawnRecord(emitLife, startTime, params, groupFlag),
        position, nullptr, scale);
}

// Shares kPlacedKey with the map's own effects, so killGroup(kPlacedKey) and a respawn of the
// placed effects end these too.
std::int32_t FMEffectCore::spawnTracked(std::int32_t number, const Vector4* position,
                                        const Vector4* rotation, const Vector4* scale,
                                        float emitLife, float startTime, const Vector4* params,
                                        std::int32_t groupFlag) {
    return spawnTracked(kPlacedKey, number, position, rotation, scale, emitLife, startTime, params,
                        groupFlag);
}

std::int32_t FMEffectCore::spawnTracked(std::int32_t number, const Vector4* position,
                                        const Vector4* scale, float emitLife, float startTime,
                                        const Vector4* params, std::int32_t groupFlag) {
    return spawnTracked(kPlacedKey, number, position, nullptr, scale, emitLife, startTime, params,
                        groupFlag);
}

// The overload that does the work; the other three forward to it. Two leading integers mean key,
// then number.
std::int32_t FMEffectCore::spawnTracked(std::int32_t key, std::int32_t number,
                                        const Vector4* position, const Vector4* rotation,
                                        const Vector4* scale, float emitLife, float startTime,
                                        const Vector4* params, std::int32_t groupFlag) {
    if (m_effects == nullptr) return -1;
    const std::int32_t handle = fm_effect_core::spawnPlaced(
        *m_effects, number, fm_effect_core::spawnRecord(emitLife, startTime, params, groupFlag),
        position, rotation, scale);
    // track would create the key, so a failed spawn must not reach it.
    if (handle >= 0) track(key, handle);
    return handle;
}

std::int32_t FMEffectCore::spawnTracked(std::int32_t key, std::int32_t number,
                                        const Vector4* position, const Vector4* scale,
                                        float emitLife, float startTime, const Vector4* params,
                                        std::int32_t groupFlag) {
    return spawnTracked(key, number, position, nullptr, scale, emitLife, startTime, params,
                        groupFlag);
}

// ---- Tracked handles ----------------------------------------------------------------------------

bool FMEffectCore::killTracked(std::int32_t handle) {
    bool killed = false;
    for (auto& [key, handles] : m_tracked) {
        const auto at = std::find(handles.begin(), handles.end(), handle);
        if (at == handles.end()) continue;
        // The key stays even when its list becomes empty, so a later killGroup on it still answers
        // true.
        handles.erase(at);
        // A handle under two keys is killed by the first; the effect still counts as killed.
        if (m_effects != nullptr && m_effects->kill(handle)) killed = true;
    }
    return killed;
}

bool FMEffectCore::killGroup(std::int32_t key) {
    const auto group = m_tracked.find(key);
    if (group == m_tracked.end()) return false;
    if (m_effects != nullptr)
        for (const std::int32_t handle : group->second) m_effects->kill(handle);
    // Erased only after the loop, which reads the list through this iterator.
    m_tracked.erase(group);
    return true;
}

void FMEffectCore::killAllTracked() {
    calls.add("killAllTracked");
    killTrackedEffects();
}

// Writes nothing to the call log, so release leaves one line there, while killAllTracked adds its
// own.
void FMEffectCore::killTrackedEffects() {
    if (m_effects != nullptr)
        for (const auto& [key, handles] : m_tracked)
            for (const std::int32_t handle : handles) m_effects->kill(handle);
    m_tracked.clear();
}

// Searches the lists of all keys. True means recorded, not alive: an effect that ended by itself
// stays listed until its handle is killed or the record is cleared.
bool FMEffectCore::isTracked(std::int32_t handle) const {
    for (const auto& [key, handles] : m_tracked)
        if (std::find(handles.begin(), handles.end(), handle) != handles.end()) return true;
    return false;
}

float FMEffectCore::getTrackedEmitLife(std::int32_t handle) {
    if (m_effects == nullptr || !isTracked(handle)) return 0.0f;
    return m_effects->getEmitLife(handle);
}

EffectObject* FMEffectCore::getTrackedEffect(std::int32_t handle) {
    if (m_effects == nullptr || !isTracked(handle)) return nullptr;
    return m_effects->getEffect(handle);
}

void FMEffectCore::setTrackedPosition(std::int32_t handle, const Vector4* position) {
    if (m_effects == nullptr || position == nullptr || !isTracked(handle)) return;
    m_effects->setPosition(handle, *position);
}

// ---- Player aura --------------------------------------------------------------------------------

void FMEffectCore::startPlayerAura(std::int32_t numberA, std::int32_t numberB) {
    calls.add("startPlayerAura");
    if (m_auraHandleA >= 0 && m_auraHandleB >= 0) killAura();
    // The numbers are stored after this check, so a rejected call leaves the earlier pair for
    // respawnPlayerAura.
    if (numberA < 0 || numberB < 0) return;
    m_auraNumberA = numberA;
    m_auraNumberB = numberB;
    spawnAura();
}

void FMEffectCore::respawnPlayerAura() {
    calls.add("respawnPlayerAura");
    // The first handle stands for the whole aura. It stays set after fadePlayerAura, so a respawn
    // does nothing until the aura is stopped or suspended.
    if (m_auraHandleA >= 0 || m_auraNumberA < 0 || m_auraNumberB < 0) return;
    spawnAura();
}

void FMEffectCore::stopPlayerAura() {
    calls.add("stopPlayerAura");
    if (m_auraHandleA >= 0 && m_auraHandleB >= 0) killAura();
}

void FMEffectCore::fadePlayerAura() {
    calls.add("fadePlayerAura");
    // Both handles are kept, so stopPlayerAura can still kill the pair while the first effect runs
    // out.
    if (m_effects != nullptr && m_auraHandleA >= 0) m_effects->stopEmit(m_auraHandleA);
}

// Unlike the follow step in update, this moves the effect whether or not the character core's aura
// is active.
void FMEffectCore::movePlayerAura() {
    calls.add("movePlayerAura");
    if (m_effects != nullptr && m_auraHandleA >= 0)
        m_effects->setPosition(m_auraHandleA, fm_effect_core::auraPosition());
}

void FMEffectCore::spawnAura() {
    const Vector4 at = fm_effect_core::auraPosition();
    // spawnEffect does not track, so killAllTracked leaves the aura running.
    m_auraHandleA = spawnEffect(m_auraNumberA, &at);
    m_auraHandleB = spawnEffect(m_auraNumberB, &at);
}

void FMEffectCore::killAura() {
    if (m_effects != nullptr) {
        m_effects->kill(m_auraHandleA);
        m_effects->kill(m_auraHandleB);
    }
    m_auraHandleA = -1;
    m_auraHandleB = -1;
}

// ---- The manager --------------------------------------------------------------------------------

void FMEffectCore::deleteManager() {
    EffectManager* effects = m_effects;
    // The member is cleared before the object is destroyed, so nothing can reach a half-destroyed
    // manager through it.
    m_effects = nullptr;
    vantor::deleteObject(effects);
    // Their effects went with the manager; a new manager's handles could alias them.
    m_tracked.clear();
    m_auraHandleA = -1;
    m_auraHandleB = -1;
}
