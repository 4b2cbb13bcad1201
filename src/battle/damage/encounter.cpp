// The encounter table's lookups and the encounter made from a row.
#include "battle/damage/encounter.h"

#include <cstddef>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"

namespace {

// Reads the table that encounterRows gives at the time of the call, so an installed content set
// counts at once, and turns one row into a heap-made encounter. Index lookups go through
// getEntry's range check; key lookups scan the rows, and findByKey draws one of collectByKey's
// matches. create adds the party before it looks for the row, so an index outside the table still
// gives an encounter, only without monsters. What create returns goes back through release.
std::int32_t word(const EncounterRow& row, std::int32_t column) {
    return row[static_cast<std::size_t>(column)];
}

// A row keyed by its own index (the rows that chains and the monster query follow).
const EncounterRow* selfKeyedRow(std::int32_t index) {
    // An index outside the table and a row with another key both give null, which ends a chain
    // walk.
    const EncounterRow* row = Encounter::getEntry(index);
    return row != nullptr && word(*row, kEncKey) == index ? row : nullptr;
}

}  // namespace

const EncounterRow* Encounter::getEntry(std::int32_t index) {
    const std::span<const EncounterRow> rows = encounterRows();
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(index)];
}

std::int32_t Encounter::findByKey(std::int32_t key) {
    // Starts empty because collectByKey's answer covers the whole list, older entries included.
    std::vector<std::int32_t> matches;
    if (!collectByKey(key, matches)) return -1;
    // At least one match exists here, so the draw has a range. With matches {0, 2, 4} a draw of 1
    // gives row 2.
    const std::int32_t pick = vantor::randomInt(static_cast<std::int32_t>(matches.size()));
    return matches[static_cast<std::size_t>(pick)];
}

bool Encounter::collectByKey(std::int32_t key, std::vector<std::int32_t>& list) {
    const std::span<const EncounterRow> rows = encounterRows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (word(rows[index], kEncKey) == key) list.push_back(static_cast<std::int32_t>(index));
    }
    return !list.empty();
}

bool Encounter::hasKeyWithMonster(std::int32_t key, std::int32_t monster) {
    for (const EncounterRow& row : encounterRows()) {
        if (word(row, kEncKey) == key && word(row, kEncFirstPair) == monster) return true;
    }
    return false;
}

bool Encounter::containsMonster(std::int32_t index, std::int32_t monster) {
    // An empty pair names no monster. A chain visits each row at most once, so a loop ends.
    if (monster == -1) return false;
    const std::size_t limit = encounterRows().size();
    for (std::size_t visited = 0; visited < limit; ++visited) {
        const EncounterRow* row = selfKeyedRow(index);
        if (row == nullptr) return false;
        for (std::int32_t p = 0; p < kEncPairs; ++p) {
            if (word(*row, kEncFirstPair + 2 * p) == monster) return true;
        }
        // The chain word is followed as a row index; selfKeyedRow checks that the row carries the
        // same number as its key.
        index = word(*row, kEncChain);
        if (index == -1) return false;
    }
    return false;
}

Encounter* Encounter::create(std::int32_t index) {
    mgfx::IMemoryAllocator* heap = nullptr;
    Encounter* encounter = vantor::defaultHeapNew<Encounter>(heap);
    if (encounter == nullptr) return nullptr;
    // Kept for release, which destroys the object on the heap that made it.
    encounter->m_heap = heap;
    encounter->addActiveParty();
    if (const EncounterRow* row = getEntry(index)) encounter->fillFromRow(*row);
    return encounter;
}

Encounter* Encounter::createByKey(std::int32_t key) { return create(findByKey(key)); }

void Encounter::release(Encounter* encounter) {
    if (encounter != nullptr) vantor::defaultHeapDestroy(encounter, encounter->m_heap);
}

void Encounter::addActiveParty() {
    vantor::PartyMember* members[vantor::kFormationSlots] = {};
    vantor::getFormationMembers(members);
    // An empty slot is skipped but the later ones keep their numbers: members 2, none, 0, 5 give
    // (2, 0), (0, 2), (5, 3).
    for (std::int32_t slot = 0; slot < kPartySlots; ++slot) {
        if (const vantor::PartyMember* member = members[slot])
            partyList.emplace_back(member->getIndex(), slot);
    }
}

void Encounter::fillFromRow(const EncounterRow& row) {
    // Monsters still to place; both ends of the range can come up. Row 290 has pairs (26, 2) and
    // (1, 2): a draw of 3 gives 26, 26, 1. Whatever the pairs cannot supply is dropped.
    std::int32_t n = vantor::randomIntRange(word(row, kEncFewest), word(row, kEncMost));
    for (std::int32_t p = 0; p < kEncPairs; ++p) {
        const std::int32_t monster = word(row, kEncFirstPair + 2 * p);
        const std::int32_t most = word(row, kEncFirstPair + 2 * p + 1);
        // Only -1 marks an empty pair, monster 0 is a real one, and the pairs after an empty one
        // still count.
        if (monster == -1) continue;
        for (std::int32_t added = 0; added < most && n > 0; ++added, --n) {
            EncounterMonster entry;
            entry.monsterId = monster;
            monsterList.push_back(entry);
        }
    }
    musicKind = word(row, kEncKind);
    for (std::int32_t v = 0; v < kLevelValues; ++v)
        levelValues[v] = word(row, kEncFirstLevelValue + v);
    key = word(row, kEncKey);
    nextWaveKey = word(row, kEncChain);
    // The -1 words are copied too. A second fill would append here and to monsterList, while the
    // other fields are overwritten.
    for (std::int32_t e = 0; e < kEncExtras; ++e)
        turnEvents.push_back(word(row, kEncFirstExtra + e));
}
