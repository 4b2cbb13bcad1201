// The content rows of the monster table: the 177 monster rows with their tags, the 92 item groups
// with their names and the 13 race names. A content set replaces this one module;
// MonsterDataManager (monster_data.h) reads it and checks indices first. Built once on first
// use, immutable after; any thread may read.
#pragma once

#include "data/party/monster_data.h"

namespace vantor {

struct MonsterContentView {
    const MonsterRow* rows;         // kMonsters rows
    const char* const* tags;        // kMonsters tags
    const ItemGroup* groups;        // kItemGroups groups, group id 947 first
    const char* const* groupNames;  // kItemGroups names
    const char* const* raceNames;   // kMonsterRaces names
};

const MonsterContentView& monsterContent();

}  // namespace vantor
