// The current field map record and the tests on it.
#include "field/world/current_field_map.h"

#include <cstring>

#include "field/data/fm_data_infomation.h"

namespace {
CurrentFieldMap g_currentFieldMap;

constexpr std::uint32_t kTownAreaKind = 19;
constexpr std::uint32_t kNonFieldKinds = 3;  // 19, 20 and 21
}  // namespace

const CurrentFieldMap& currentFieldMap() { return g_currentFieldMap; }

void setCurrentFieldMap(std::int32_t mapIndex, std::int32_t areaKind) {
    g_currentFieldMap.exists = true;
    g_currentFieldMap.mapIndex = mapIndex;
    g_currentFieldMap.areaKind = areaKind;
}

void setCurrentFieldArea(std::int32_t areaIndex) { g_currentFieldMap.areaIndex = areaIndex; }

void clearCurrentFieldMap() { g_currentFieldMap = CurrentFieldMap{}; }

void setCurrentFieldReady(bool ready) { g_currentFieldMap.ready = ready; }

void setCurrentFieldPlayer(const float (&position)[4], float rotation) {
    g_currentFieldMap.hasPlayer = true;
    std::memcpy(g_currentFieldMap.playerPosition, position, sizeof position);
    g_currentFieldMap.playerRotation = rotation;
}

void setCurrentFieldCharacters(const std::vector<std::int32_t>& characters) {
    g_currentFieldMap.characters = characters;
}

void setCurrentFieldEnvironment(EnvironmentManager* environment) {
    g_currentFieldMap.environment = environment;
}

void changeCurrentFieldMap(std::int32_t mapIndex) {
    if (!g_currentFieldMap.exists) return;
    g_currentFieldMap.mapIndex = mapIndex;
    const FMDataInfomation* table = FMDataInfomation::instance();
    g_currentFieldMap.areaKind = table != nullptr ? table->getAreaKind(mapIndex) : -1;
    std::int32_t placement[3];
    if (FMDataInfomation::getDefaultEntryPlacement(mapIndex, placement))
        std::memcpy(g_currentFieldMap.playerPosition, placement, sizeof placement);
}

bool isCurrentFieldMapKind19to21() {
    if (!g_currentFieldMap.exists) return false;
    return static_cast<std::uint32_t>(g_currentFieldMap.areaKind) - kTownAreaKind < kNonFieldKinds;
}

bool isCurrentFieldMapZero() { return g_currentFieldMap.exists && g_currentFieldMap.mapIndex == 0; }

std::int32_t getDefaultPictureForMap() {
    const CurrentFieldMap& map = currentFieldMap();
    return !map.exists || map.mapIndex == 228 ? 5 : -1;
}
