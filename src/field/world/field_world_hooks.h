// Provisional: what the field world asks of the save data, the party and the recipe-idea layers
// where those rules are not built yet: the home flags and counter, the home slots' restore, the
// first-play flags of the music, the shop replenish, the container check's items, the map-228
// counter, the last field entry, the party members' field-entry refresh and the recipe-idea
// flags. Plain state that tests set and read; every call is counted. Game thread only.
#pragma once

#include <cstdint>

#include "field/world/fm_entry_record.h"

struct FieldWorldHooks {
    // Answers the world reads (tests set them).
    bool replenishDue = false;
    std::int32_t containerItemsToGiveUp = 0;
    bool recipeIdeaNewResult = false;
    bool recipeIdeaPending = false;
    bool firstPlayDone[6] = {false, false, false, false, false, false};  // music 0, 2, .. 10

    // Kept by the calls.
    std::int32_t homeFlagClears = 0;
    std::int32_t homeSlotRestores = 0;
    std::int32_t homeCounter = 0;
    std::int32_t homeDay = -1;
    std::int32_t map228Resets = 0;
    bool hasLastFieldEntry = false;
    FMEntryRecord lastFieldEntry;
    std::int32_t partyFieldEntryRefreshes = 0;
};

FieldWorldHooks& fieldWorldHooks();
// Back to the answers of a new game, nothing counted.
void resetFieldWorldHooks();

// The first-play table: music 0, 2, 4, 6, 8 and 10 (n + 1 is the version heard first).
bool isFirstPlayMusic(std::int32_t music);
bool isFirstPlayDone(std::int32_t music);
void setFirstPlayDone(std::int32_t music);
