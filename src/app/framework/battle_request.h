// The game-wide battle request: its kind (-1 none; 0 after a lost battle, which makes the field
// request the party's collapse; 1 tested after it) and the companion flag, set whenever the kind
// becomes 0 and read and cleared by the container transfer mode; and the nine last-battle flags
// that the field copies per party index from the last field battle's result, cleared when a
// game starts; and the bonus the explore equipment gives the battle. Not saved. Game thread only.
#pragma once

#include <cstdint>

// Stores the kind; a kind of 0 also sets the flag.
void setBattleRequestKind(std::int32_t kind);
// The kind becomes -1 (none); the flag stays.
void clearBattleRequestKind();
std::int32_t getBattleRequestKind();
bool isBattleRequestKindZero();
bool isBattleRequestKindOne();

// Whether the flag is set.
bool getBattleRequestFlag();
void clearBattleRequestFlag();
// Sets or clears the flag alone (the field, and tests).
void setBattleRequestFlag(bool flag);

constexpr std::int32_t kLastBattleFlagCount = 9;
// Party index 0..8; others are ignored.
void setLastBattleFlagOfIndex(std::int32_t partyIndex, bool flag);
void clearLastBattleFlags();
// The flag of the character's party index; false for a character without one.
bool getLastBattleFlag(std::int32_t characterId);

// The explore equipment's battle bonus of a kind: kinds 2 and 3 sum effect parameters 331 and 330
// of the first explore-equipment unit, kind 5 parameter 228 of the second; 0 for an empty unit
// and for every other kind. The second argument is not read.
std::int32_t exploreEquipmentBonus(std::int32_t kind, std::int32_t unused = 0);
