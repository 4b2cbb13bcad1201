// The field-map group of the play-through: the field-map words, the gathering count, 32 gimmick
// records and 256 flags per field map, and the music-intro flags, with their accessors and the
// new-game reset. Maps outside 0..335 and flags outside 0..255 are ignored by setters and answered
// with 0, false or null by getters. Game thread only.
#pragma once

#include <cstdint>

#include "save/state/global_state.h"

constexpr std::int32_t kFieldMapWords = 8;
constexpr std::int32_t kFieldMaps = 336;
constexpr std::int32_t kFieldGimmicksPerMap = 32;
constexpr std::int32_t kFieldMapBitBytes = 32;  // 16 groups of 16 flags
constexpr std::int32_t kBgmIntroKeys = 10;
// The map whose entry clears field-map word 0, and the start record's map.
constexpr std::int32_t kFieldStartMap = 228;
// The gathering count stops adding from here on.
constexpr std::uint32_t kCollectCountLimit = 0xFFFFFFFEu;

struct FieldGimmickRecord {
    std::int32_t values[4];
};
static_assert(sizeof(FieldGimmickRecord) == 16);

// The "fieldmap" group as the save kind writes and reads it.
struct FieldMapBlock {
    // Word 0 (cleared on map 228), word 1, words 2..5 a 16-byte record, words 6 and 7.
    std::int32_t fieldMapData[kFieldMapWords];
    std::uint32_t collectCount;
    FieldGimmickRecord fieldGimmicks[kFieldMaps][kFieldGimmicksPerMap];
    // Flag c of group g is bit 16g + c: byte (16g + c) / 8, bit (16g + c) % 8.
    std::uint8_t fieldMapBits[kFieldMaps][kFieldMapBitBytes];
    std::uint8_t bgmIntroPlayed[kBgmIntroKeys];
};

FieldMapBlock& fieldMapBlock();

// Word 0..7; 0 outside.
std::int32_t getFieldMapWord(std::int32_t word);
// Words 2..5.
std::int32_t* fieldMapRecordWords();
void setFieldMapWord7(std::int32_t value);
// Word 0 := 0 when the map is 228.
void clearFieldMapWordIfMap(std::int32_t map);
// The position record {228, 0, 0, 0, 0, 0, 0}.
SavePointPosition getFieldStartRecord();

std::uint32_t getCollectCount();
// Adds while the count is below 0xFFFFFFFE; the sum stops at 0xFFFFFFFF.
void addCollectCount(std::uint32_t n);

// Gimmick 0..31 of map 0..335; null outside.
FieldGimmickRecord* getFieldGimmick(std::int32_t map, std::int32_t gimmick);
// Stores the record as (a, c, b, d).
void setFieldGimmick(std::int32_t map, std::int32_t gimmick, std::int32_t a, std::int32_t b,
                     std::int32_t c, std::int32_t d);

// Flag 16 x group + bit of the map, ignored unless 0..255.
bool getFieldMapBit(std::int32_t map, std::int32_t group, std::int32_t bit);
void setFieldMapBit(std::int32_t map, std::int32_t group, std::int32_t bit, bool value);

// The music-intro keys are 0, 2, 4, 6, 8 and 10; other keys are ignored (-1 included, which only
// fills the table).
std::int32_t bgmIntroIndex(std::int32_t key);
bool isBgmIntroPlayed(std::int32_t key);
void setBgmIntroPlayed(std::int32_t key);
// Every music-intro flag cleared (on every new week).
void clearBgmIntroPlayed();

// New game: words 0, -1, 0, 0, 0, 0, 0, -1; count 0; every gimmick record (1, 0, 1, 0); every
// flag 0; every music-intro flag 0 (a new game plays the intros again).
void resetFieldMap();
