// Provisional: the least event cast table.
#include "event/event_cast_table.h"

// Keeps a character id and four floats per cast id in a fixed array, indexed by the id minus
// kFirstId. The calls that take an id test isCastId before they index, so an id outside the range
// never reaches the array. A negative character marks an entry as unassigned for both mappedId and
// findCastId.
void EventCastTable::reset() {
    for (Entry& e : m_entries) e = Entry{-1, {0.0f, 0.0f, 0.0f, 0.0f}};
}

void EventCastTable::assign(std::int32_t castId, std::int32_t characterId) {
    if (!isCastId(castId)) return;
    m_entries[static_cast<std::size_t>(castId - kFirstId)].character = characterId;
}

void EventCastTable::setValue(std::int32_t castId, const float value[4]) {
    if (!isCastId(castId)) return;
    Entry& e = m_entries[static_cast<std::size_t>(castId - kFirstId)];
    for (int i = 0; i < 4; ++i) e.value[i] = value[i];
}

std::int32_t EventCastTable::mappedId(std::int32_t id) const {
    if (!isCastId(id)) return id;
    const std::int32_t character = m_entries[static_cast<std::size_t>(id - kFirstId)].character;
    // With 10030 assigned to 7 this answers 7; assigning -1 later makes 10030 answer itself again.
    return character >= 0 ? character : id;
}

void EventCastTable::getValue(std::int32_t castId, float out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    if (!isCastId(castId)) return;
    const Entry& e = m_entries[static_cast<std::size_t>(castId - kFirstId)];
    for (int i = 0; i < 4; ++i) out[i] = e.value[i];
}

std::int32_t EventCastTable::findCastId(std::int32_t characterId) const {
    if (characterId < 0) return -1;  // unassigned entries name no character
    for (std::int32_t i = 0; i < kCount; ++i) {
        if (m_entries[static_cast<std::size_t>(i)].character == characterId) return kFirstId + i;
    }
    return -1;
}

EventCastTable& eventCastTable() {
    static EventCastTable table;
    return table;
}
