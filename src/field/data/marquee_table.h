// The marquee table: per marquee kind the event window in which the field's ticker posts its
// news, the message format and the priority, read from "Saves/FieldMap/marquee/Marquee.xml".
//
// A row names its kind by the short name ("EV_CLEAR", joined to "FM_MARQUEE_") and its events
// by their full names. A later row of a kind overwrites the earlier one; rows of an unknown kind
// land on kind -1, and rows whose kind name is longer than kMaxShortTag are dropped.
//
// The table is made on first use, whichever thread comes first; the start-up loader step loads
// it on the loading thread, the game thread reads it afterwards, and it is freed at shut-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct MarqueeEntry {
    std::int32_t startEvent = -1;  // opens the kind's window, -1 for none
    std::int32_t endEvent = -1;    // closes it, -1 for none
    std::string message;           // a format with one "%s"; empty shows no text
    std::int32_t num = 0;          // queue priority: higher is shown earlier
};

class MarqueeTable {
public:
    static constexpr const char kFile[] = "Saves/FieldMap/marquee/Marquee.xml";
    static constexpr const char* kFiles[] = {kFile};
    static constexpr std::uint32_t kTableDecodeSlack = 0x40000;
    // The longest short kind name: "FM_MARQUEE_" and it fit 63 characters.
    static constexpr std::size_t kMaxShortTag = 52;

    // The table, made (empty) on first use; null only when out of memory.
    static MarqueeTable* instance();
    // The table when it exists, else null.
    static MarqueeTable* existing();
    static void destroy();

    // Empties the entries and reads the table; false (entries empty) when it cannot be read.
    bool load();
    // True once a load has read the file.
    bool isLoaded() const { return m_loaded; }

    // The entry of the kind, made zeroed (no events, num 0, empty message) when it has none.
    MarqueeEntry& entryOf(std::int32_t kind) { return m_entries[kind]; }
    // The entry of the kind when it has one, else null.
    const MarqueeEntry* find(std::int32_t kind) const;
    const std::map<std::int32_t, MarqueeEntry>& entries() const { return m_entries; }

private:
    std::map<std::int32_t, MarqueeEntry> m_entries;
    bool m_loaded = false;
};

// The kind of a short name ("QUEST_CLEAR"); -1 when unknown or longer than kMaxShortTag.
std::int32_t marqueeShortTagToIndex(const char* name);

// The start-up loader step: makes the table when needed and loads it.
bool loadMarqueeTable();
