// The world-map place records as the save summary reads them: each place has two texts and an
// event; once the event has run the second text names the place. Provisional: the records hold
// only these fields and start empty; the world-map tables that fill them come later, and tests
// set records. Game thread only.
#pragma once

#include <cstdint>
#include <string>

constexpr std::int32_t kWorldPlaceCount = 40;

struct WorldPlaceRecord {
    std::int32_t eventIndex = -1;
    std::string texts[2];
};

// The record of place 0..39; null for -1, outside, or while the place has no record.
const WorldPlaceRecord* worldPlaceRecord(std::int32_t placeIndex);
// The second text when the record's event index is a valid event that has run, else the first.
const char* pickTextByEventFlag(const WorldPlaceRecord& record);

// Stores a record for place 0..39 (tests); other indices are ignored.
void setWorldPlaceRecord(std::int32_t placeIndex, const WorldPlaceRecord& record);
void clearWorldPlaceRecords();
