// The least encounter table and its lookup by key.
#include "battle/encounter.h"

#include <utility>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"

namespace {

// Keeps one process-wide list of row keys, in which a key's position is its row index, and picks a
// random row among those sharing a key. Lookups answer -1 until setRows or useTableKeys has filled
// the list. Creating an encounter goes by the row number in the encounter rows instead and does
// not consult the keys.
std::vector<std::int32_t>& encounterRowKeys() {
    static std::vector<std::int32_t> keys;
    return keys;
}

}  // namespace

void Encounter::setRows(std::vector<std::int32_t> keys) { encounterRowKeys() = std::move(keys); }

void Encounter::useTableKeys() {
    std::vector<std::int32_t> keys(static_cast<std::size_t>(kTableRows));
    for (std::int32_t row = 0; row < kTableRows; ++row) keys[static_cast<std::size_t>(row)] = row;
    encounterRowKeys() = std::move(keys);
}

// Swapping with a temporary also gives up the list's storage, which clear() would keep.
void Encounter::clearRows() { std::vector<std::int32_t>().swap(encounterRowKeys()); }

std::int32_t Encounter::rowCount() { return static_cast<std::int32_t>(encounterRowKeys().size()); }

std::int32_t Encounter::findByKey(std::int32_t key) {
    std::vector<std::int32_t> matches;
    const std::vector<std::int32_t>& keys = encounterRowKeys();
    for (std::size_t row = 0; row < keys.size(); ++row) {
        if (keys[row] == key) matches.push_back(static_cast<std::int32_t>(row));
    }
    if (matches.empty()) return -1;
    // Keys {7, 2, 7, 9, 7} with key 7 give matches {0, 2, 4}, so a draw of 1 answers row 2.
    const std::int32_t pick = vantor::randomInt(static_cast<std::int32_t>(matches.size()));
    return matches[static_cast<std::size_t>(pick)];
}

Encounter* Encounter::create(std::int32_t row) {
    const EncounterRow* entry = findEncounterRow(row);
    if (entry == nullptr) return nullptr;
    mgfx::IMemoryAllocator* heap = nullptr;
    Encounter* encounter = vantor::defaultHeapNew<Encounter>(heap, *entry);
    // Remembered because release must hand back the heap the encounter came from.
    if (encounter != nullptr) encounter->m_heap = heap;
    return encounter;
}

void Encounter::release(Encounter* encounter) {
    if (encounter != nullptr) vantor::defaultHeapDestroy(encounter, encounter->m_heap);
}
