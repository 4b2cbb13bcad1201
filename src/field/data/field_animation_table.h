// The field animation table as the game state reads it: per field effect 0..13 an entry with
// its initial visibility. Provisional: the table starts without entries and tests set them;
// reading it from the field data comes with the field. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kFieldAnimationEntries = 14;

struct FieldAnimationEntry {
    std::uint8_t initialVisible = 1;
};

// The entry of index 0..13; null outside or while it has none.
const FieldAnimationEntry* getAnimationTableEntry(std::int32_t index);
// Stores the entry of index 0..13 (tests); other indices are ignored.
void setAnimationTableEntry(std::int32_t index, const FieldAnimationEntry& entry);
void clearAnimationTable();
