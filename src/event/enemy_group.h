// The enemy group table of the event scripts: rows of 23 words, one row per enemy of a group
// (word 0 the group id, word 5 the monster index). Provisional: a few compiled-in groups that
// the field's provisional enemy placements name; the event data that fills the table comes
// later. Tests install their own rows. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::int32_t kEnemyGroupRowWords = 23;
constexpr std::int32_t kEnemyGroupWordGroup = 0;
constexpr std::int32_t kEnemyGroupWordMonster = 5;

struct EnemyGroupRow {
    std::int32_t words[kEnemyGroupRowWords];
};

// A row of group g with monster m, every other word -1.
EnemyGroupRow makeEnemyGroupRow(std::int32_t g, std::int32_t m);

// True when a row has group g and monster m.
bool enemyGroupHasMonster(std::int32_t g, std::int32_t m);

// The rows in use.
const std::vector<EnemyGroupRow>& enemyGroupRows();
// Replaces the rows (tests); resetEnemyGroupRows restores the compiled-in ones.
void setEnemyGroupRows(std::vector<EnemyGroupRow> rows);
void resetEnemyGroupRows();
