// The global block of the play-through: 21 signed words holding the save point, the battle count
// and running totals, the away-from-workshop flag and the day the party left the workshop, the
// field entry values, the field synthesis uses left and two battle values, with their accessors
// and new-game values. Words outside 0..20 are ignored by setters and answered with 0. Game
// thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kGlobalWords = 21;

// Word numbers.
constexpr std::int32_t kGlobalSavePointKind = 0;  // 0 field, 1 other record, -1 none
constexpr std::int32_t kGlobalSavePointMap = 1;   // words 1..7: the stored position
constexpr std::int32_t kGlobalBattleCount = 8;
constexpr std::int32_t kGlobalAwayFromCorvell = 12;
constexpr std::int32_t kGlobalWorkshopDepartureDay = 13;
constexpr std::int32_t kGlobalFieldEntryParam = 14;
constexpr std::int32_t kGlobalLastFieldEntryDay = 16;
constexpr std::int32_t kGlobalFieldMixUses = 18;
constexpr std::int32_t kGlobalBattleValue = 19;
constexpr std::int32_t kGlobalBattleValue2 = 20;

constexpr std::int32_t kFieldMixUsesMax = 10;

// The "global" group as the save kind writes and reads it.
struct GlobalBlock {
    std::int32_t globalWords[kGlobalWords];
};

// A position record as the field and the world map hand it over: word 0 the map index (-1 no
// position), word 1 a float's bits, the others 32-bit values.
struct SavePointPosition {
    std::int32_t words[7];
};

// The stored save point: word 0 its kind, words 1..7 the position.
struct SavePoint {
    std::int32_t words[8];
};

GlobalBlock& globalBlock();

// Any word, stored and read as it is.
std::int32_t getGlobalWord(std::int32_t word);
void setGlobalWord(std::int32_t word, std::int32_t value);

// Kind 0 (storeFieldSavePoint) or 1 (storeSavePointRecord); words 0..4 and 6 of the position
// go to global words 1..5 and 7, global word 6 keeps its value.
void storeFieldSavePoint(const SavePointPosition& position);
void storeSavePointRecord(const SavePointPosition& position);
SavePoint loadSavePoint();

// Words 8..11: the sum held in 0..2147483647 (subtracting floors at 0); other words ignored.
void addGlobalTotal(std::int32_t word, std::int32_t delta);
std::int32_t getBattleCount();
void addBattleCount(std::int32_t delta);

void setAwayFromCorvell(bool away);
bool isAwayFromCorvell();

// The calendar day the party last left the workshop for the world map.
void setWorkshopDepartureDay(std::int32_t day);
std::int32_t getWorkshopDepartureDay();

void setFieldEntryParam(std::int32_t value);
std::int32_t getFieldEntryParam();

void setLastFieldEntryDay(std::int32_t day);
std::int32_t getLastFieldEntryDay();

std::int32_t getFieldMixUses();
void setFieldMixUses(std::int32_t uses);
// The sum held in 0..10.
void addFieldMixUses(std::int32_t delta);

// New game: every word 0, then save-point kind and map -1, synthesis uses 10, battle value 1000.
void resetGlobalBlock();
