// The field's gimmick manager: its one instance, the refresh record and the treasure states.
#include "field/world/gimmick_core.h"

#include <memory>

namespace {
// Holds the single manager between create and destroy, and keeps treasure states per map and
// point, where the map must have been added before a state can be stored.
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
}

// try_emplace leaves a map that is already present untouched, so adding it again keeps its states.
void FMGimmickCore::addTreasureMap(std::int32_t map) { m_treasureStates.try_emplace(map); }

std::int32_t FMGimmickCore::getTreasureState(std::int32_t map, std::int32_t point) const {
    const auto states = m_treasureStates.find(map);
    if (states == m_treasureStates.end()) return -1;
    const auto state = states->second.find(point);
    return state != states->second.end() ? state->second : -1;
}

void FMGimmickCore::setTreasureState(std::int32_t map, std::int32_t point, std::int32_t state) {
    const auto states = m_treasureStates.find(map);
    // The point needs no earlier entry: the first store creates it. For an absent map the state is
    // dropped.
    if (states != m_treasureStates.end()) states->second[point] = state;
}
