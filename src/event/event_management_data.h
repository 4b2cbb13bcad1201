// The event-management table: 137 entries, each with a start event and three end events (-1
// none). Provisional: entries the loader or a test sets; the table file comes with the event
// scripts. Game thread only.
#pragma once

#include <cstdint>

struct EventManagementRow {
    std::int32_t startEvent = -1;
    std::int32_t endEvents[3] = {-1, -1, -1};
};

class EventManagementData {
public:
    static constexpr std::int32_t kEntries = 137;

    static EventManagementData& instance();
    // Entry 0..136; null outside or when the entry was never set.
    const EventManagementRow* entry(std::int32_t i) const;
    // Ignored outside 0..136.
    void setEntry(std::int32_t i, const EventManagementRow& row);
    void clear();

private:
    EventManagementRow m_rows[kEntries];
    bool m_set[kEntries] = {};
};
