// The field's effect core: it owns the field's effect manager, plays the map's placed effects,
// keeps the handles it started by key so that they can be killed together, keeps the two
// effects of the player aura above the player and suspends effects far from the field camera.
//
// Tracked handles are plain manager handles and may be dead already; every operation on one
// goes through the manager, which ignores unknown handles. Handles die with the manager, so the
// record and the aura handles are emptied whenever it is deleted. The lifecycle, placed-effect
// and aura calls are recorded (`calls`) for tests and traces.
//
// Made and deleted by the field mode; null outside a field. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

class EffectManager;
class EffectObject;
namespace vantor {
class VNMapPartSet;
}

class FMEffectCore : public vantor::VNSingleton<FMEffectCore> {
public:
    // The key of the placed effects and of spawnTracked without a key.
    static constexpr std::int32_t kPlacedKey = 22;
    // Culled effects wake this much nearer than the range at which they sleep.
    static constexpr float kWakeMargin = 300.0f;
    // The aura hovers this high above the player.
    static constexpr float kAuraHeight = 80.0f;

    FMEffectCore() : VNSingleton(this) {}
    // release.
    ~FMEffectCore() override;

    // A new effect manager with the default draw groups (a previous one is deleted first; none
    // when its allocation fails); the aura comes back when the character core's is active.
    void initialize();
    // Kills the tracked effects and the aura, then deletes the manager.
    void release();
    // The aura's first effect follows the player; then, while the field world's effect range
    // (display distance 3) is not negative and the field camera exists, every effect at or
    // beyond the range from the eye is suspended and every one within range - 300 (at least 0)
    // woken. True.
    bool update(float dt);
    // Kills every effect of the manager and forgets the aura's handles (not its numbers).
    void suspend();
    // Forgets the tracked handles (their effects died in suspend), spawns the placed effects
    // and raises auraRespawnPending.
    void resume();

    // The placed effects of the field stage (or of the source set below), in order, skipping
    // the disabled ones: with the values of their FMDataEffect record, else no limit, start 0,
    // parameters (0, 0, 0, 1) and group 0; placed and tracked under kPlacedKey.
    void spawnPlacedEffects();
    // killAllTracked, then spawnPlacedEffects.
    void respawnPlacedEffects();
    // Where spawnPlacedEffects reads its entries; null (the default) is the field stage's part
    // set. The set must outlive its use.
    void setPlacedEffectSource(const vantor::VNMapPartSet* parts) { m_placedSource = parts; }

    // Every spawn answers the manager's handle, negative on failure (nothing set or recorded).
    // A null vector is left unset (parameters zero). groupFlag non-zero draws in group 0, zero
    // in group 1.
    // An effect at the position: no limit, start time 0, zero parameters, the manager's first
    // draw group; not tracked.
    std::int32_t spawnEffect(std::int32_t number, const Vector4* position);
    // With scale, emission limit, start time and parameters; not tracked.
    std::int32_t spawnEffectEx(std::int32_t number, const Vector4* position, const Vector4* scale,
                               float emitLife, float startTime, const Vector4* params,
                               std::int32_t groupFlag);
    // As spawnEffectEx with a rotation (radians), tracked under kPlacedKey or the given key.
    std::int32_t spawnTracked(std::int32_t number, const Vector4* position, const Vector4* rotation,
                              const Vector4* scale, float emitLife, float startTime,
                              const Vector4* params, std::int32_t groupFlag);
    std::int32_t spawnTracked(std::int32_t number, const Vector4* position, const Vector4* scale,
                              float emitLife, float startTime, const Vector4* params,
                              std::int32_t groupFlag);
    std::int32_t spawnTracked(std::int32_t key, std::int32_t number, const Vector4* position,
                              const Vector4* rotation, const Vector4* scale, float emitLife,
                              float startTime, const Vector4* params, std::int32_t groupFlag);
    std::int32_t spawnTracked(std::int32_t key, std::int32_t number, const Vector4* position,
                              const Vector4* scale, float emitLife, float startTime,
                              const Vector4* params, std::int32_t groupFlag);

    // Removes the first occurrence of the handle under every key and kills its effect; whether
    // the effect was killed (false when no key holds it or it was dead).
    bool killTracked(std::int32_t handle);
    // Kills every handle under the key and forgets the key; whether the key was there.
    bool killGroup(std::int32_t key);
    void killAllTracked();
    // The emission limit of a tracked handle, else 0.
    float getTrackedEmitLife(std::int32_t handle);
    // The effect of a tracked handle, else null.
    EffectObject* getTrackedEffect(std::int32_t handle);
    // Nothing for a handle no key holds.
    void setTrackedPosition(std::int32_t handle, const Vector4* position);

    // The player aura: two effects 80 above the player (zero without one). start kills a
    // running aura, then starts nothing when either number is negative (the numbers stay), else
    // keeps the numbers and starts both. respawn starts the kept numbers unless the first
    // effect runs or a number is negative. stop kills both; fade ends the first one's emission;
    // move puts the first one above the player.
    void startPlayerAura(std::int32_t numberA, std::int32_t numberB);
    void respawnPlayerAura();
    void stopPlayerAura();
    void fadePlayerAura();
    void movePlayerAura();

    // Null before initialize and after release.
    EffectManager* effectManager() const { return m_effects; }

    // State, for tests and the field trace.
    const std::map<std::int32_t, std::vector<std::int32_t>>& trackedHandles() const {
        return m_tracked;
    }
    std::int32_t auraHandleA() const { return m_auraHandleA; }
    std::int32_t auraHandleB() const { return m_auraHandleB; }
    std::int32_t auraNumberA() const { return m_auraNumberA; }
    std::int32_t auraNumberB() const { return m_auraNumberB; }

    FMCallLog calls;
    // Set by resume (a battle killed the aura's effects); the player's one-time check reads it.
    // Never cleared.
    bool auraRespawnPending = false;

protected:
    // Appends a handle under the key (a key may hold a handle more than once).
    void track(std::int32_t key, std::int32_t handle) { m_tracked[key].push_back(handle); }

private:
    bool isTracked(std::int32_t handle) const;
    void killTrackedEffects();
    void killAura();
    void spawnAura();
    void cullEffects();
    void deleteManager();

    EffectManager* m_effects = nullptr;  // owned
    std::map<std::int32_t, std::vector<std::int32_t>> m_tracked;
    std::int32_t m_auraHandleA = -1;
    std::int32_t m_auraHandleB = -1;
    std::int32_t m_auraNumberA = -1;
    std::int32_t m_auraNumberB = -1;
    const vantor::VNMapPartSet* m_placedSource = nullptr;
};
