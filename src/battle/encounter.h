// Provisional: the least encounter table: rows with their keys (the program's 448 rows, each
// keyed by its index, or rows tests give), and the lookup of a random row by key; and the
// encounter of one battle, made from a row of encounter_rows.h and handed to the battle with its
// words. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/encounter_rows.h"

namespace mgfx {
class IMemoryAllocator;
}

class Encounter {
public:
    // The key of each row, row 0 first; replaces the rows.
    static void setRows(std::vector<std::int32_t> keys);
    static void clearRows();
    // The table's 448 rows, each row's key its index (the program installs them at start-up).
    static void useTableKeys();
    static constexpr std::int32_t kTableRows = 448;
    static std::int32_t rowCount();
    // A random row index among the rows whose key equals key (one draw of the C runtime's
    // generator); -1 when none has it.
    static std::int32_t findByKey(std::int32_t key);

    // The encounter of a row (default heap); null for a row outside the rows in use.
    static Encounter* create(std::int32_t row);
    static void release(Encounter* encounter);
    const EncounterRow& getEntry() const { return *m_entry; }

    std::int32_t firstStrike = 0;
    std::int32_t gatherLevel = 0;
    std::int32_t stage = 0;
    std::int32_t battleField = -1;

    explicit Encounter(const EncounterRow& entry) : m_entry(&entry) {}

private:
    const EncounterRow* m_entry;
    mgfx::IMemoryAllocator* m_heap = nullptr;
};
