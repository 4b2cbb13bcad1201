// The event check table: per event index when the event may start by itself, read from
// "Event/eventCheck/EventCheckDataAll.ecd", with the two indexes built from it at load: the
// trigger groups' candidate lists and the table of event indices that have a script file.
//
// The file is little-endian int32 words: the record count N, then per event index 0..N-1 its
// fourteen fields, its list count L and L lists, each a word count K and K condition words.
// Reading stops at the first record that needs more bytes than remain, keeping the records read
// whole and dropping the cut one; a negative count is empty.
//
// The tables are made on first use, whichever thread comes first; the application's load step
// makes and loads them on the loading thread, and its finalise releases them. Between the two
// they are only read, on the game thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "event/script/event.h"

struct EventCheckRecord {
    using List = std::vector<std::int32_t>;

    std::int32_t kind = 0;        // 1: a main-story event, not while work flag 7 is set
    std::int32_t priority = 0;    // candidates of a group are ordered by it, highest first
    std::int32_t repeatable = 0;  // 0: not once the event has been executed
    std::int32_t closeFlag = 0;   // non-zero: the state that chose the event ends itself
    std::int32_t needsClear = 0;  // non-zero: only while work flag 1 is set
    std::int32_t reserved5 = 0;
    std::int32_t reserved6 = 0;
    std::int32_t reserved7 = 0;
    std::int32_t earliestYear = 0;
    std::int32_t earliestMonth = 0;
    std::int32_t earliestDay = 0;
    std::int32_t latestYear = 0;
    std::int32_t latestMonth = 0;
    std::int32_t latestDay = 0;
    // List 0 must pass for every candidate of the record; each list is a candidate of its own.
    std::vector<List> lists;

    static constexpr std::size_t kFieldCount = 14;
    // The fourteen fields in file order.
    std::array<std::int32_t, kFieldCount> fields() const;

    // The calendar day number of each bound, -1 when that side is open (a date before the first
    // day, such as (0, 0, 0) or (-1, -1, -1)).
    std::int32_t earliestDayNumber() const;
    std::int32_t latestDayNumber() const;
};

// The day number of a year, month and day of the calendar (a year starts with month 4); -1 for
// a date before day 0, which leaves a bound open.
std::int32_t eventCheckDayNumber(std::int32_t year, std::int32_t month, std::int32_t day);

class EventCheckTables {
public:
    static constexpr const char* kFile = "ROOT:Event/eventCheck/EventCheckDataAll.ecd";
    static constexpr int kScriptFileCount = 1315;  // events 0..1314

    using Candidates = std::vector<EventStartParam>;

    // The tables when they exist, else null.
    static EventCheckTables* existing();

    // True once a load has read every declared record.
    bool isLoaded() const { return m_loaded; }

    // The records in file order; the position is the event index.
    const std::vector<EventCheckRecord>& records() const { return m_records; }
    // Candidate entries by trigger group (-1 for lists without a trigger word).
    const std::map<std::int32_t, Candidates>& candidates() const { return m_candidates; }
    // The script-file byte of an event index; false outside 0..1314.
    bool scriptFileExists(int index) const {
        return index >= 0 && index < kScriptFileCount &&
               m_scriptFiles[static_cast<std::size_t>(index)] != 0;
    }

private:
    friend bool loadEventCheckTable(bool (*quitting)());
    friend void buildTriggerCandidateLists(bool (*quitting)());
    friend void scanEventScriptFiles();

    // Empties the records and reads a file's bytes into them; true when every declared record
    // was read whole. quitting (may be null) is asked after each record and stops the reading.
    bool read(const std::uint8_t* bytes, std::size_t size, bool (*quitting)(), bool& quit);

    std::vector<EventCheckRecord> m_records;
    std::map<std::int32_t, Candidates> m_candidates;
    std::array<std::uint8_t, kScriptFileCount> m_scriptFiles{};
    bool m_loaded = false;
};

// Makes the empty table and candidate map when they do not exist; false only when out of
// memory.
bool createEventCheckTables();
// Empties the tables and reads the file (making the tables when needed), then builds the
// candidate lists; false when the file is missing or was not read whole (the whole records read
// are kept and their lists built), or on a quit.
bool loadEventCheckTable();
// The same, asking quitting after each record: when it answers true the read ends there and no
// candidate list is built.
bool loadEventCheckTable(bool (*quitting)());
// Rebuilds the candidate map from the records, in record and list order, each group then
// stable-sorted by priority, highest first; then scans the script files. When quitting answers
// true after the map is filled, nothing is sorted or scanned.
void buildTriggerCandidateLists();
void buildTriggerCandidateLists(bool (*quitting)());
// Fills the script-file table: for each event index 0..1314 whether "ROOT:Event/" and its
// script path name an existing file.
void scanEventScriptFiles();

// The record of an event index, null outside 0..N-1 or without tables.
const EventCheckRecord* getEventCheckData(int index);
// The candidate entries of a trigger group, null when the group has none.
const EventCheckTables::Candidates* getTriggerCandidates(int group);
// Whether the event's script file exists; false outside 0..1314 or without tables.
bool eventScriptFileExists(int index);
// The trigger group of the first trigger word of a list (operands scanned too), -1 without one.
std::int32_t triggerGroupOfList(std::span<const std::int32_t> words);

// Empties and frees the tables; a second call does nothing.
void releaseEventCheckTables();
