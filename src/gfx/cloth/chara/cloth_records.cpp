// The keyed record list of a cloth object.
#include "gfx/cloth/chara/cloth_records.h"

namespace mgfx {

// Keeps record and key pairs packed at the front of a fixed array, m_count marking the end. The
// duplicate check precedes the capacity check, so a pair already held succeeds even when full.
bool CClothRecordList::registerClothRecord(const void* record, std::int32_t key) {
    if (!record) return false;
    if (hasClothRecord(record, key)) return true;
    if (m_count >= kClothRecordCapacity) return false;
    m_entries[m_count++] = {record, key};
    return true;
}

void CClothRecordList::removeClothRecords(std::int32_t key) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        // Compacts in place: keys 1, 2, 1, 2 without key 1 leave two entries, and the tail is then
        // cleared.
        if (m_entries[i].key != key) m_entries[kept++] = m_entries[i];
    }
    for (std::uint32_t i = kept; i < m_count; ++i) m_entries[i] = {};
    m_count = kept;
}

bool CClothRecordList::hasClothRecord(const void* record, std::int32_t key) const {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].record == record && m_entries[i].key == key) return true;
    }
    return false;
}

}  // namespace mgfx
