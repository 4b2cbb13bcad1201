// The game-wide state between two screens that is not saved: the two field item records that
// field states hand to the gathering rules, the nine party flags and the place record with the
// current map-link place. (The battle request, the last location and the field entry kind are in
// battle_request.h and last_location.h; the item templates in item_templates.h.)
//
// initGameGlobals resets the records and flags at start-up; the field's data tables, which the
// field area above this library makes, are created by the application right after it and
// released beside releaseGameGlobals. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {
struct ItemInstance;
}

// Set by the field world.
struct PlaceRecord {
    std::uint64_t words[3] = {0, 0, 0};
    std::uint32_t value = 0;
};

// Clears both field item records and the nine party flags.
void initGameGlobals();
// Drops the current map-link place, which points into data released at shut-down.
void releaseGameGlobals();

// Copies the item into record 0 or 1; other indices are ignored.
void setFieldItemRecord(const vantor::ItemInstance& item, std::int32_t index);
// Empties both records.
void resetFieldItemRecords();
// Record 0 or 1 (null for another index).
const vantor::ItemInstance* getFieldItemRecord(std::int32_t index);
// Kinds 2 and 3: the sum of effect parameter 331 (2) or 330 (3) over record 0 while it holds an
// item; kinds 5 and more: the sum of parameter 228 with argument kind - 5 over record 1 while it
// holds an item; 0 otherwise.
std::int32_t fieldItemBonus(std::int32_t kind);
// When enabled and record 1 holds an item: the sum of parameter 228 (argument 0) over it, at
// most 3; else 0.
std::int32_t fieldItemLevel(bool enabled);

// The flag of party place 0..8 (the position through partyIndexOrNone); false outside.
bool getPartyFlag(std::int32_t position);
bool getPartyFlagByIndex(std::int32_t index);
// Out-of-range places are ignored.
void setPartyFlag(std::int32_t position, bool value);
void setPartyFlagByIndex(std::int32_t index, bool value);

void setPlaceRecord(const PlaceRecord& record);
const PlaceRecord& getPlaceRecord();
// The current map-link place entry (its type is the world map's); null when none.
void setPlacePointer(const void* place);
const void* getPlacePointer();
