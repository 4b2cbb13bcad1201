// The least field effect core: the effect manager it owns and the record of its calls.
#include "field/element/fm_effect_core.h"

#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_manager.h"

FMEffectCore::~FMEffectCore() { deleteManager(); }

void FMEffectCore::initialize() {
    calls.add("initialize");
    deleteManager();
    m_effects = vantor::newObject<EffectManager>();
    if (m_effects != nullptr) m_effects->claimDefaultGroups();
}

void FMEffectCore::release() {
    calls.add("release");
    deleteManager();
}

void FMEffectCore::update(float /*dt*/) { calls.add("update"); }

void FMEffectCore::suspend() {
    calls.add("suspend");
    if (m_effects != nullptr) m_effects->killAll();
}

void FMEffectCore::resume() {
    calls.add("resume");
    spawnPlacedEffects();
    auraRespawnPending = true;
}

void FMEffectCore::killAllTracked() { calls.add("killAllTracked"); }

void FMEffectCore::spawnPlacedEffects() { calls.add("spawnPlacedEffects"); }

void FMEffectCore::respawnPlacedEffects() {
    calls.add("respawnPlacedEffects");
    killAllTracked();
    spawnPlacedEffects();
}

void FMEffectCore::stopPlayerAura() { calls.add("stopPlayerAura"); }

void FMEffectCore::respawnPlayerAura() { calls.add("respawnPlayerAura"); }

void FMEffectCore::fadePlayerAura() { calls.add("fadePlayerAura"); }

void FMEffectCore::movePlayerAura() { calls.add("movePlayerAura"); }

void FMEffectCore::deleteManager() {
    EffectManager* effects = m_effects;
    m_effects = nullptr;
    vantor::deleteObject(effects);
}
