// The event-management table: 137 entries, each with a start event and three end events (-1
// none), and the group titles, read from "Saves/eventManagement/EventManagementData.xml" and
// "Saves/eventManagement/EventManagementGroup.xml".
//
// Provisional: the load reads both files whole and keeps no rows yet (the rows come with the
// event scripts); entries are those a test sets. The table is made on first use, whichever
// thread comes first; the start-up loader step loads it on the loading thread, the game thread
// reads it afterwards, and it is freed at shut-down.
#pragma once

#include <cstdint>

struct EventManagementRow {
    std::int32_t startEvent = -1;
    std::int32_t endEvents[3] = {-1, -1, -1};
};

class EventManagementData {
public:
    static constexpr std::int32_t kEntries = 137;
    // The entry file, then the group file.
    static constexpr const char* kFiles[] = {"Saves/eventManagement/EventManagementData.xml",
                                             "Saves/eventManagement/EventManagementGroup.xml"};

    // The table, made (empty) on first use. Out of memory: a spare empty table that no step
    // loads.
    static EventManagementData& instance();
    // The table when it exists, else null.
    static EventManagementData* existing();
    static void destroy();

    // Reads the entry file, then the group file; false at the first that cannot be read.
    bool load();
    // True once a load has read both files.
    bool isLoaded() const { return m_loaded; }

    // Entry 0..136; null outside or when the entry was never set.
    const EventManagementRow* entry(std::int32_t i) const;
    // Ignored outside 0..136.
    void setEntry(std::int32_t i, const EventManagementRow& row);
    void clear();

private:
    EventManagementRow m_rows[kEntries];
    bool m_set[kEntries] = {};
    bool m_loaded = false;
};

// The start-up loader step: makes the table when needed and loads it.
bool loadEventManagementData();
