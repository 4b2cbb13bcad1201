// The field's gimmick manager: its one instance, the record of its calls and the treasure
// states.
#include "field/gimmick/gimmick_core.h"

#include <memory>
#include <string>

namespace {
std::unique_ptr<FMGimmickCore> g_gimmickCore;
}  // namespace

FMGimmickCore* FMGimmickCore::instance() { return g_gimmickCore.get(); }

void FMGimmickCore::create() {
    if (!g_gimmickCore) g_gimmickCore = std::make_unique<FMGimmickCore>();
}

void FMGimmickCore::destroy() { g_gimmickCore.reset(); }

void FMGimmickCore::refresh(std::int32_t group) {
    ++m_refreshCount;
    m_lastGroup = group;
    calls.add("refresh " + std::to_string(group));
}

void FMGimmickCore::saveCurrentMapStates() { calls.add("saveCurrentMapStates"); }

void FMGimmickCore::saveStates(std::int32_t list) {
    calls.add("saveStates " + std::to_string(list));
}

void FMGimmickCore::deactivateAll() { calls.add("deactivateAll"); }

void FMGimmickCore::clearAll() { calls.add("clearAll"); }

void FMGimmickCore::createMapGimmicks(std::int32_t map) {
    addTreasureMap(map);
    calls.add("createMapGimmicks " + std::to_string(map));
}

void FMGimmickCore::dailyRespawn() { calls.add("dailyRespawn"); }

void FMGimmickCore::activateMap(std::int32_t map, std::int32_t group) {
    calls.add("activateMap " + std::to_string(map) + " " + std::to_string(group));
}

void FMGimmickCore::update(float /*dt*/) { calls.add("update"); }

void FMGimmickCore::lateUpdate(float /*dt*/) { calls.add("lateUpdate"); }

bool FMGimmickCore::checkTriggers() {
    calls.add("checkTriggers");
    return false;
}

void FMGimmickCore::addTreasureMap(std::int32_t map) { m_treasureStates.try_emplace(map); }

std::int32_t FMGimmickCore::getTreasureState(std::int32_t map, std::int32_t point) const {
    const auto states = m_treasureStates.find(map);
    if (states == m_treasureStates.end()) return -1;
    const auto state = states->second.find(point);
    return state != states->second.end() ? state->second : -1;
}

void FMGimmickCore::setTreasureState(std::int32_t map, std::int32_t point, std::int32_t state) {
    const auto states = m_treasureStates.find(map);
    if (states != m_treasureStates.end()) states->second[point] = state;
}
