// The event-management table's entries.
#include "event/event_management_data.h"

EventManagementData& EventManagementData::instance() {
    static EventManagementData data;
    return data;
}

const EventManagementRow* EventManagementData::entry(std::int32_t i) const {
    if (i < 0 || i >= kEntries || !m_set[i]) return nullptr;
    return &m_rows[i];
}

void EventManagementData::setEntry(std::int32_t i, const EventManagementRow& row) {
    if (i < 0 || i >= kEntries) return;
    m_rows[i] = row;
    m_set[i] = true;
}

void EventManagementData::clear() {
    for (std::int32_t i = 0; i < kEntries; ++i) {
        m_rows[i] = EventManagementRow{};
        m_set[i] = false;
    }
}
