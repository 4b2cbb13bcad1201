// Provisional: the least field effect core. It owns the field's effect manager (made by
// initialize with its default draw groups claimed, deleted by release and with the core) and
// records its calls, the player aura's among them, and spawns single effects; the placed effects, the tracked handles, the
// aura's two effects and the distance culling come later. Made and deleted by the field mode;
// null outside a field. Game thread only.
#pragma once

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

class EffectManager;

class FMEffectCore : public vantor::VNSingleton<FMEffectCore> {
public:
    FMEffectCore() : VNSingleton(this) {}
    ~FMEffectCore() override;

    // A new effect manager (a previous one is deleted first); none when its allocation fails.
    void initialize();
    void release();
    void update(float dt);
    // Kills every effect of the manager.
    void suspend();
    void resume();
    void killAllTracked();
    void spawnPlacedEffects();
    // killAllTracked, then spawnPlacedEffects.
    void respawnPlacedEffects();

    // An effect at the position: no emission limit, start time 0, zero parameters, the
    // manager's first draw group; not tracked. The handle, negative on failure (nothing set).
    std::int32_t spawnEffect(std::int32_t number, const Vector4* position);
    // The same with scale, emission limit, start time and parameters; groupFlag non-zero draws
    // in group 0, zero in group 1. Null vectors are left unset (parameters zero).
    std::int32_t spawnEffectEx(std::int32_t number, const Vector4* position, const Vector4* scale,
                               float emitLife, float startTime, const Vector4* params,
                               std::int32_t groupFlag);

    // The player aura's effects (recorded): gone for an event, back after it, fading at its
    // end, following the player.
    void stopPlayerAura();
    void respawnPlayerAura();
    void fadePlayerAura();
    void movePlayerAura();

    // Null before initialize and after release.
    EffectManager* effectManager() const { return m_effects; }

    FMCallLog calls;
    // Set by resume (a battle killed the aura's effects); the player's one-time check reads it.
    // Never cleared.
    bool auraRespawnPending = false;

private:
    void deleteManager();

    EffectManager* m_effects = nullptr;  // owned
};
