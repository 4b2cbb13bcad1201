// The field's gimmick manager: its one instance, the record of its calls and the treasure
// states.
#include "field/gimmick/gimmick_core.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {
std::unique_ptr<FMGimmickCore> g_gimmickCore;

// The shape test of a gimmick: a cylinder holds the character while its horizontal distance is
// below the radius plus the character's; a box holds it when the character's point nearest the
// area lies in the turned footprint (bounds included). Either way within the height, inclusive.
bool footstepAreaHolds(const FMFootstepArea& area, const Vector4& point, float radius) {
    const float halfHeight = area.size.y * 0.5f + 10.0f;
    if (point.y < area.position.y - halfHeight || point.y > area.position.y + halfHeight) {
        return false;
    }
    const float dx = area.position.x - point.x;
    const float dz = area.position.z - point.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    if (area.shape == 1) return r < area.size.x * 0.5f + radius;
    const float step = std::min(r, radius);
    const float nx = r != 0.0f ? dx / r : dx;
    const float nz = r != 0.0f ? dz / r : dz;
    const Vector4 offset{point.x + nx * step - area.position.x, 0.0f,
                         point.z + nz * step - area.position.z, 0.0f};
    const Vector4 local = matrixRotationY(-area.rotation).rotateVector(offset);
    return std::fabs(local.x) <= area.size.x * 0.5f && std::fabs(local.z) <= area.size.z * 0.5f;
}

}  // namespace

FMGimmickCore* FMGimmickCore::instance() { return g_gimmickCore.get(); }

void FMGimmickCore::create() {
    if (!g_gimmickCore) g_gimmickCore = std::make_unique<FMGimmickCore>();
}

void FMGimmickCore::destroy() { g_gimmickCore.reset(); }

const FMFootstepArea* FMGimmickCore::findFootstepArea(const Vector4& point, float radius) const {
    for (const FMFootstepArea& area : footstepAreas) {
        if (footstepAreaHolds(area, point, radius)) return &area;
    }
    return nullptr;
}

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
