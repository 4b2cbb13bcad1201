// The costume tables of the dressing room (provisional): three costumes, one head and one face
// accessory, and one character costume record naming who has a costume slot and what that
// character wears by default. Lookups outside the tables answer null. Game thread only.
#pragma once

#include <cstdint>

struct CostumeRecord {
    std::int32_t lockKind = 0;   // 0: owned from the start
    std::int32_t lockValue = 0;  // the unlock value kinds 2..5 must match
};

struct CharaCostumeRecord {
    std::int32_t character = 0;
    std::int32_t defaultCostume = 0;
    std::int32_t defaultAccHead = 0;
    std::int32_t defaultAccFace = 0;
};

constexpr std::int32_t kCostumeRecordCount = 3;
constexpr std::int32_t kHeadAccessoryRecordCount = 1;
constexpr std::int32_t kFaceAccessoryRecordCount = 1;
constexpr std::int32_t kCharaCostumeRecordCount = 1;

const CostumeRecord* getCostumeRecord(std::int32_t index);
const CostumeRecord* getHeadAccessoryRecord(std::int32_t index);
const CostumeRecord* getFaceAccessoryRecord(std::int32_t index);
const CharaCostumeRecord* getCharaCostumeRecord(std::int32_t index);

// The costume slot of a character (the index of its character costume record); -1 without one.
std::int32_t costumeSlotOf(std::int32_t character);
