// The event process table: per event index the short command lists run before and after the
// event's script, read from "Event/eventprocess/EventProcessDataAll.epd".
//
// The file is little-endian int32 words: the entry count N, then per event index 0..N-1 its
// list count M and M lists, each a word count K and K command words. An event keeps only its
// lists of 1..1000 words that hold the end word; an event left without a list has no entry.
// Reading stops at the first count that needs more bytes than remain, keeping the entries read
// whole and dropping the cut one.
//
// The table is made on first use, whichever thread comes first; the application's load step
// makes and loads it on the loading thread, and its finalise releases it. Between the two it is
// only read, on the game thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class EventProcessTable {
public:
    static constexpr const char* kFile = "ROOT:Event/eventprocess/EventProcessDataAll.epd";
    // The word that ends every command list.
    static constexpr std::int32_t kEndWord = 0x7F000000;
    // The longest list kept, its end word included: the callers' buffers hold this many words.
    static constexpr std::size_t kMaxListWords = 1000;

    using List = std::vector<std::int32_t>;
    using Lists = std::map<std::int32_t, List>;  // by list index, none empty

    // The table when it exists, else null.
    static EventProcessTable* existing();

    // True once a load has read the whole file.
    bool isLoaded() const { return m_loaded; }

    // The lists of an event, null when it has none.
    const Lists* find(std::int32_t eventIndex) const;
    // Every event that has a list, by event index.
    const std::map<std::int32_t, Lists>& events() const { return m_events; }

private:
    friend bool loadEventProcessTable(bool (*quitting)());
    // Empties the table and reads a file's bytes into it; true when every declared entry was
    // read whole. quitting (may be null) is asked after each entry and stops the reading.
    bool read(const std::uint8_t* bytes, std::size_t size, bool (*quitting)());

    std::map<std::int32_t, Lists> m_events;
    bool m_loaded = false;
};

// Makes the empty table when it does not exist; false only when out of memory.
bool createEventProcessTable();
// Empties the table and reads the file into it (making the table when needed); false when the
// file is missing or was not read whole (the whole entries read are kept), or on a quit.
bool loadEventProcessTable();
// The same, asking quitting after each event entry and stopping when it answers true.
bool loadEventProcessTable(bool (*quitting)());
// Copies list listIndex of the event, its end word included, into buffer, never writing more
// than capacity words. An event without that list, or a list longer than capacity, gives the end
// word alone. Answers the number of words written (0 only when capacity is 0).
std::size_t lookupProcessList(std::int32_t eventIndex, std::int32_t listIndex, std::int32_t* buffer,
                              std::size_t capacity);
// Empties and frees the table; a second call does nothing.
void releaseEventProcessTable();
