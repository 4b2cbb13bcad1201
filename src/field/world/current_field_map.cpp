// The current field map record and the tests on it.
#include "field/world/current_field_map.h"

#include <cstring>

#include "field/data/fm_data_infomation.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"

namespace {
// One record for the whole program, with no locking. Getters below prefer a live FMWorld and fall
// back to this record, so the two can differ while a world exists.
CurrentFieldMap g_currentFieldMap;

constexpr std::uint32_t kTownAreaKind = 19;
constexpr std::uint32_t kNonFieldKinds = 3;  // 19, 20 and 21
}  // namespace

const CurrentFieldMap& currentFieldMap() { return g_currentFieldMap; }

// Sets three fields and leaves the area index, player, characters and environment as they were;
// clearCurrentFieldMap is the way to drop those.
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
    // The parameter is a reference to an array, so sizeof gives the full 16 bytes of four floats
    // and not the size of a pointer.
    std::memcpy(g_currentFieldMap.playerPosition, position, sizeof position);
    g_currentFieldMap.playerRotation = rotation;
}

void setCurrentFieldCharacters(const std::vector<std::int32_t>& characters) {
    g_currentFieldMap.characters = characters;
}

void setCurrentFieldEnvironment(EnvironmentManager* environment) {
    // The record keeps the bare pointer and never deletes it; clearing the record just forgets it.
    g_currentFieldMap.environment = environment;
}

void changeCurrentFieldMap(std::int32_t mapIndex) {
    if (!g_currentFieldMap.exists) return;
    g_currentFieldMap.mapIndex = mapIndex;
    const FMDataInfomation* table = FMDataInfomation::instance();
    // Without the table the kind becomes -1, so the old map's kind is not kept for the new one.
    g_currentFieldMap.areaKind = table != nullptr ? table->getAreaKind(mapIndex) : -1;
    std::int32_t placement[3];
    // The three words are copied bit for bit, not converted from integers to floats. The fourth
    // position value stays, and without a placement so does the whole old position.
    if (FMDataInfomation::getDefaultEntryPlacement(mapIndex, placement))
        std::memcpy(g_currentFieldMap.playerPosition, placement, sizeof placement);
}

std::int32_t getCurrentFieldMapId() {
    if (const FMWorld* world = FMWorld::instance()) return world->getFieldMapId();
    return g_currentFieldMap.exists ? g_currentFieldMap.mapIndex : -1;
}

std::int32_t getCurrentFieldAreaKind() {
    if (const FMWorld* world = FMWorld::instance()) return world->getAreaKind();
    return g_currentFieldMap.exists ? g_currentFieldMap.areaKind : -1;
}

bool isFieldMapZero(std::int32_t mapIndex) { return mapIndex == 0; }

bool isCurrentFieldMapKind19to21() {
    if (const FMWorld* world = FMWorld::instance())
        return FMDataInfomation::isFieldMapKind19to21(world->getFieldMapId());
    if (!g_currentFieldMap.exists) return false;
    // The unsigned subtraction tests both ends of the range at once: 19 gives 0 and 21 gives 2,
    // both below 3, while 22 gives 3, and 18 or -1 wraps round to a huge number.
    return static_cast<std::uint32_t>(g_currentFieldMap.areaKind) - kTownAreaKind < kNonFieldKinds;
}

bool isCurrentFieldMapZero() {
    const bool exists = FMWorld::instance() != nullptr || g_currentFieldMap.exists;
    return exists && getCurrentFieldMapId() == 0;
}

std::int32_t getDefaultPictureForMap() {
    const bool exists = FMWorld::instance() != nullptr || g_currentFieldMap.exists;
    // The conditional binds last, so 5 is returned when there is no map or when the map is 228,
    // and -1 for any other map.
    return !exists || getCurrentFieldMapId() == 228 ? 5 : -1;
}

bool isFieldEvent921Executed() { return isEventExecuted(921); }

bool isNoEventExecuted() { return isEventExecuted(-1); }

bool alwaysFalse() { return false; }
