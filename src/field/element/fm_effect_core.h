// Provisional: the least field effect core. It owns the field's effect manager (made by
// initialize with its default draw groups claimed, deleted by release and with the core) and
// records its calls, the player aura's among them; the placed effects, the tracked handles, the
// aura's two effects and the distance culling come later. Made and deleted by the field mode;
// null outside a field. Game thread only.
#pragma once

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"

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
