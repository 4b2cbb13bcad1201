// The least field effect core: the effect manager it owns, its single spawns and the record of
// its calls.
#include "field/element/fm_effect_core.h"

#include <cstdint>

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

std::int32_t FMEffectCore::spawnEffect(std::int32_t number, const Vector4* position) {
    if (m_effects == nullptr) return -1;
    const std::int32_t handle = m_effects->createEffect(number, EffectCreateParams());
    if (handle < 0) return handle;
    if (position != nullptr) m_effects->setPosition(handle, *position);
    return handle;
}

std::int32_t FMEffectCore::spawnEffectEx(std::int32_t number, const Vector4* position,
                                         const Vector4* scale, float emitLife, float startTime,
                                         const Vector4* params, std::int32_t groupFlag) {
    if (m_effects == nullptr) return -1;
    EffectCreateParams record;
    record.emissionLimit = emitLife;
    record.particleLife = startTime;
    if (params != nullptr) {
        record.colour[0] = params->x;
        record.colour[1] = params->y;
        record.colour[2] = params->z;
        record.colour[3] = params->w;
    }
    record.drawGroup = groupFlag != 0 ? 0 : 1;
    const std::int32_t handle = m_effects->createEffect(number, record);
    if (handle < 0) return handle;
    if (position != nullptr) m_effects->setPosition(handle, *position);
    if (scale != nullptr) m_effects->setScale(handle, *scale);
    return handle;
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
