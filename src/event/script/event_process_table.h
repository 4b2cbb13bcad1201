// The event process table: per event index the short command lists run before and after the
// event's script, read from "Event/eventprocess/EventProcessDataAll.epd".
//
// Provisional: the load reads the whole file and keeps no lists yet (they come with the event
// scripts). The table is made on first use, whichever thread comes first; the application's
// load step makes and loads it on the loading thread, and its finalise releases it.
#pragma once

class EventProcessTable {
public:
    static constexpr const char* kFile = "ROOT:Event/eventprocess/EventProcessDataAll.epd";

    // The table when it exists, else null.
    static EventProcessTable* existing();

    // True once a load has read the file.
    bool isLoaded() const { return m_loaded; }

private:
    friend bool loadEventProcessTable();
    bool m_loaded = false;
};

// Makes the empty table when it does not exist; false only when out of memory.
bool createEventProcessTable();
// Empties the table and reads the file into it (making the table when needed); false when the
// file cannot be read, the table then empty.
bool loadEventProcessTable();
// Frees the table; a second call does nothing.
void releaseEventProcessTable();
