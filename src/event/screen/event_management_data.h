// The event-management ledger's data: its entries (one per started chain of events, each with a
// title, a group, a start event, up to three end events and up to three achievements) and the
// titles of its 14 groups, read from "Saves/eventManagement/EventManagementData.xml" and
// "Saves/eventManagement/EventManagementGroup.xml"; the status of an entry from the event flags;
// the announcement of newly started entries on the field's marquee.
//
// Entry i is row i of the entry file; indices 0..136 are addressed, and an index without a row
// has an empty title, status 0 and is never announced. Texts are kept as the table gives them.
// The tables are made on first use, whichever thread comes first; the start-up loader step reads
// them on the loading thread, the game thread reads them afterwards, and they are freed at
// shut-down. Everything else runs on the game thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/singleton.h"

// One achievement an entry names as its target; the two flags are carried, not read.
struct EventManagementTarget {
    std::int32_t achievement = -1;
    std::uint8_t countFlag = 0;
    std::uint8_t parallelFlag = 0;
};

// One row of the entry file. The retry flag, the target flags and the image number are carried.
struct EventManagementEntry {
    std::int32_t index = -1;  // EM_EVENT_ tag, -1 when empty or unknown
    std::int32_t group = -1;  // EM_GROUP_ tag (0..13), -1 when empty or unknown
    std::string title;
    std::int32_t startEvent = -1;
    std::int32_t endEvents[3] = {-1, -1, -1};
    std::uint8_t retryFlag = 0;
    EventManagementTarget targets[3];
    std::int32_t imageNo = 0;
    std::string desc;
};

class EventManagementData {
public:
    static constexpr std::int32_t kEntries = 137;
    static constexpr std::int32_t kGroups = 14;
    static constexpr std::uint32_t kTableDecodeSlack = 0x40000;
    // The entry file, then the group file.
    static constexpr const char* kFiles[] = {"Saves/eventManagement/EventManagementData.xml",
                                             "Saves/eventManagement/EventManagementGroup.xml"};

    // The tables, made (empty) on first use. Out of memory: a spare empty table that no step
    // loads.
    static EventManagementData& instance();
    // The tables when they exist, else null.
    static EventManagementData* existing();
    static void destroy();

    // Each reads its file and replaces its list with its first 137 (or 14) rows; false (the list
    // unchanged) when the file cannot be read or parsed, or has no root element.
    bool readEntries();
    bool readGroups();
    // True when the last read of each file succeeded.
    bool isLoaded() const;

    const std::vector<EventManagementEntry>& entries() const { return m_entries; }
    const std::vector<std::string>& groupTitles() const { return m_groupTitles; }
    // Row i for 0..136 when the file had it, else null.
    const EventManagementEntry* entry(std::int32_t i) const;
    // The title of group g when the group file had row g, else null.
    const std::string* groupTitle(std::int32_t g) const;

    // Replace the lists as a read would (tests and the fuzz target).
    void setEntries(std::vector<EventManagementEntry> entries);
    void setGroupTitles(std::vector<std::string> titles);

private:
    std::vector<EventManagementEntry> m_entries;
    std::vector<std::string> m_groupTitles;
    bool m_entriesRead = false;
    bool m_groupsRead = false;
};

// The global tables, made empty on first use.
EventManagementData& getEventManagementData();
// The start-up loader step: makes the tables when needed, reads the entries, then the groups;
// stops at the first that fails; true when both were read.
bool loadEventManagementData();
bool readEventManagementEntries();
bool readEventManagementGroups();

// For 0..136: the entry's group title, one blank, the entry's title (the entry's title alone
// when its group has no title); empty for any other index or an index without a row.
std::string eventManagementTitle(std::int32_t index);

// Opens every entry whose start event has run (the save data's update), then answers whether
// any entry 0..136 waits to be announced (state 1).
bool hasRunningEventManagement();
// Marks every entry in state 1 announced (2), then queues one notice (kind 4, the index) per such
// entry in index order through the installed notice sink. Indices without a row are left alone.
void collectRunningEventManagement();

// The ledger's grouping, made by the menu while it is open.
class EMDataManager : public vantor::VNSingleton<EMDataManager> {
public:
    using EntryList = std::vector<const EventManagementEntry*>;

    EMDataManager() : VNSingleton(this) {}
    ~EMDataManager() override = default;

    // 0 not started (also for an index without a row), 1 under way, 2 finished; computed anew
    // from the event flags on every call.
    static std::int32_t entryStatus(std::int32_t index);

    // Clears the 14 lists and puts every entry whose group is 0..13 in its group's list.
    void buildGroups();
    // Appends the group's entries of status 1 (or 2) in list order; nothing for another group.
    void collectInProgress(std::int32_t group, EntryList& list) const;
    void collectFinished(std::int32_t group, EntryList& list) const;
    bool groupHasInProgress(std::int32_t group) const;
    bool groupHasFinished(std::int32_t group) const;
    // The group's list (empty outside 0..13).
    const EntryList& group(std::int32_t group) const;

private:
    EntryList m_groups[EventManagementData::kGroups];
};
