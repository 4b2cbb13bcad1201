// The current map of the field world, as the rules outside the field ask about it: whether a
// field world exists, its map index, that map's area kind and the world's current area, whether
// it reports itself ready, its player character's position and rotation value, the character
// ids in its character lists and its environment. The field world writes the record while it
// lives (tests without a world set it directly), and the accessors below answer from the world
// itself while one exists, else from the record. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class EnvironmentManager;

struct CurrentFieldMap {
    bool exists = false;
    std::int32_t mapIndex = -1;
    std::int32_t areaKind = -1;
    std::int32_t areaIndex = -1;  // the field world's current area 0..24
    bool ready = true;
    bool hasPlayer = false;
    float playerPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float playerRotation = 0.0f;
    std::vector<std::int32_t> characters;
    EnvironmentManager* environment = nullptr;  // not owned
};

const CurrentFieldMap& currentFieldMap();
// A field world is on the given map of the given area kind.
void setCurrentFieldMap(std::int32_t mapIndex, std::int32_t areaKind);
// The field world's current area (while one exists).
void setCurrentFieldArea(std::int32_t areaIndex);
// No field world.
void clearCurrentFieldMap();
// The field world reports itself ready (or not).
void setCurrentFieldReady(bool ready);
// The player character stands at the position with the rotation value.
void setCurrentFieldPlayer(const float (&position)[4], float rotation);
// The character ids in the field's character lists.
void setCurrentFieldCharacters(const std::vector<std::int32_t>& characters);
// The field world's environment; null for none.
void setCurrentFieldEnvironment(EnvironmentManager* environment);
// Moves the field world (when one exists) to the map: the map's area kind from the information
// table and the player at the map's default entry position (kept when the map has no record).
void changeCurrentFieldMap(std::int32_t mapIndex);

// The map in use (the override map while a map change sets one); -1 without a field world.
std::int32_t getCurrentFieldMapId();
// The area kind in use; -1 without a field world.
std::int32_t getCurrentFieldAreaKind();
// True when the index is 0 (the home town).
bool isFieldMapZero(std::int32_t mapIndex);
// True when a field world exists and the area kind of its map in use is 19, 20 or 21.
bool isCurrentFieldMapKind19to21();
// True when a field world exists and its map in use is 0.
bool isCurrentFieldMapZero();

// The picture the layer shows for command 0x75300009: 5 when no field world exists or its
// map in use is number 228, otherwise -1.
std::int32_t getDefaultPictureForMap();
// The executed flag of event 921.
bool isFieldEvent921Executed();
// The executed flag of event -1: always false.
bool isNoEventExecuted();
bool alwaysFalse();
