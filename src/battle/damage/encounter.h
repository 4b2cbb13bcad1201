// The encounter of one battle: the party and the monsters it fights, the battle field and the
// words the battle reads, made from a row of the encounter table (encounter_rows.h), with the
// table's lookups by index and by key. The caller builds one with create and hands it to the
// battle, which deletes it with release. Game thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/damage/encounter_rows.h"

namespace mgfx {
class IMemoryAllocator;
}

// A monster to fight: a y below 0 leaves the placement to the battle's formation.
struct EncounterMonster {
    std::int32_t monsterId = -1;
    std::uint8_t formation = 0;
    float position[4] = {0.0f, -1.0f, 0.0f, 0.0f};
};

class Encounter {
public:
    static constexpr std::int32_t kPartySlots = 4;
    static constexpr std::int32_t kLevelValues = kEncLevelValues;

    // The row of the index, null outside the table in use.
    static const EncounterRow* getEntry(std::int32_t index);
    // A row whose key is key, one draw of the C runtime's generator among all such rows; -1
    // when none has it.
    static std::int32_t findByKey(std::int32_t key);
    // Appends every row index with the key, in table order; true when list is not empty then.
    static bool collectByKey(std::int32_t key, std::vector<std::int32_t>& list);
    // A row has the key and its first monster is monster.
    static bool hasKeyWithMonster(std::int32_t key, std::int32_t monster);
    // Row index (keyed by its index) or a row its chain leads to names monster in a pair.
    static bool containsMonster(std::int32_t index, std::int32_t monster);

    // A new encounter (default heap, null when out of memory) with the active party and, for an
    // index in the table, filled from its row; release frees it.
    static Encounter* create(std::int32_t index);
    static Encounter* createByKey(std::int32_t key);
    static void release(Encounter* encounter);

    Encounter() = default;
    // One (party index, formation slot) pair per filled formation slot 0..3, in slot order.
    void addActiveParty();
    // The monsters (a count drawn between the row's fewest and most, the pairs filling in
    // order), the music kind, the level values, the keys and the turn events of a row.
    void fillFromRow(const EncounterRow& row);

    std::vector<std::pair<std::int32_t, std::int32_t>> partyList;
    std::vector<EncounterMonster> monsterList;
    std::int32_t battleFieldNumber = 1;
    std::int32_t reserved = -1;
    std::int32_t startKind = 0;
    std::int32_t musicKind = 0;
    std::int32_t key = -1;
    std::int32_t nextWaveKey = -1;
    std::int32_t levelValues[kLevelValues] = {};
    std::uint8_t flagBytes[2] = {};
    std::vector<std::int32_t> turnEvents;
    std::int32_t presetIndex = 0;
    std::int32_t gatheringLevel = 0;

private:
    mgfx::IMemoryAllocator* m_heap = nullptr;
};
