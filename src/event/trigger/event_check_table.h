// The event check table: per event index when the event may start by itself, with the trigger
// groups' candidate lists built from it, read from "Event/eventCheck/EventCheckDataAll.ecd".
//
// Provisional: the load reads the whole file and keeps no records yet (the records, the
// candidate lists and the script-file table come with the event triggers). The tables are
// made on first use, whichever thread comes first; the application's load step makes and
// loads them on the loading thread, and its finalise releases them.
#pragma once

class EventCheckTables {
public:
    static constexpr const char* kFile = "ROOT:Event/eventCheck/EventCheckDataAll.ecd";

    // The tables when they exist, else null.
    static EventCheckTables* existing();

    // True once a load has read the file.
    bool isLoaded() const { return m_loaded; }

private:
    friend bool loadEventCheckTable();
    bool m_loaded = false;
};

// Makes the empty table and candidate map when they do not exist; false only when out of
// memory.
bool createEventCheckTables();
// Empties the table and reads the file into it (making the tables when needed); false when the
// file cannot be read, the table then empty.
bool loadEventCheckTable();
// Frees the table and the candidate map; nothing when they do not exist.
void releaseEventCheckTables();
