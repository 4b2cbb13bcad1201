// The event check table: its life, its read, its candidate lists and its script-file table.
#include "event/trigger/event_check_table.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "app/memory/lazy_object.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_word_reader.h"
#include "event/trigger/event_condition_descriptors.h"
#include "system/files/buffered_stream.h"
#include "system/files/engine_files.h"
#include "system/files/file_faults.h"

namespace {

// Turns the event check file into records, files each record's lists under their trigger group and
// notes which events have a script. loadEventCheckTable sets the order: it empties the old state,
// reads, then fills and sorts the candidate lists and scans the scripts. Candidate entries name
// their record by position, so the lists must be rebuilt whenever the records change. The lookups
// use existing(), which makes nothing, so without tables they answer null or false.
vantor::LazyObject<EventCheckTables> g_eventCheckTables;
constexpr int kEventCheckFilePriority = 2;
// The fourteen fields and the list count.
constexpr std::size_t kCheckRecordLeastWords = EventCheckRecord::kFieldCount + 1;

// Reads one record; false when it runs past the bytes. Every list needs at least its count word,
// so no count allocates more than the bytes left can fill.
bool readCheckRecord(EventWordReader& in, EventCheckRecord& record) {
    // With 15 words known to remain, the fourteen field reads and the list count cannot run out,
    // so their results go unchecked.
    if (in.wordsLeft() < kCheckRecordLeastWords) return false;
    std::int32_t* const fields[EventCheckRecord::kFieldCount] = {
        &record.kind,         &record.priority,      &record.repeatable,  &record.closeFlag,
        &record.needsClear,   &record.reserved5,     &record.reserved6,   &record.reserved7,
        &record.earliestYear, &record.earliestMonth, &record.earliestDay, &record.latestYear,
        &record.latestMonth,  &record.latestDay};
    for (std::int32_t* field : fields) in.word(*field);
    std::int32_t listCount = 0;
    in.word(listCount);
    const std::size_t lists = eventCountOf(listCount);
    // Each list takes at least one word, so a larger count cannot be true. Testing before resize
    // keeps a count like 0x7FFFFFFF from asking for that many vectors.
    if (lists > in.wordsLeft()) return false;
    record.lists.resize(lists);
    for (EventCheckRecord::List& list : record.lists) {
        std::int32_t wordCount = 0;
        if (!in.word(wordCount)) return false;
        const std::size_t length = eventCountOf(wordCount);
        if (length > in.wordsLeft()) return false;
        list.resize(length);
        for (std::int32_t& word : list) in.word(word);
    }
    return true;
}

}  // namespace

// Must keep the order of the pointer array in readCheckRecord, which is the file's order.
std::array<std::int32_t, EventCheckRecord::kFieldCount> EventCheckRecord::fields() const {
    return {kind,        priority,   repeatable,  closeFlag,    needsClear,
            reserved5,   reserved6,  reserved7,   earliestYear, earliestMonth,
            earliestDay, latestYear, latestMonth, latestDay};
}

std::int32_t EventCheckRecord::earliestDayNumber() const {
    return eventCheckDayNumber(earliestYear, earliestMonth, earliestDay);
}

std::int32_t EventCheckRecord::latestDayNumber() const {
    return eventCheckDayNumber(latestYear, latestMonth, latestDay);
}

std::int32_t eventCheckDayNumber(std::int32_t year, std::int32_t month, std::int32_t day) {
    // The calendar's conversion without its floor at day 0: a negative day number is no bound.
    std::int64_t y = year;
    // The year turns at month 4, day 1, so earlier dates close the year: 1/3/30 gives 30 + 90 +
    // 720 - 391 = 449, and 1/4/0 gives 0 + 120 + 720 - 391 = 449 as well.
    if (month < 4 || (month == 4 && day <= 0)) y += 1;
    const std::int64_t d =
        std::int64_t{day} + std::int64_t{month} * 30 + y * 360 - std::int64_t{391};
    if (d < 0) return -1;
    // The largest years pass 32 bits, so the 64-bit sum is held at the int32 maximum rather than
    // wrapping to a negative number, which would read as an open bound.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(d, std::numeric_limits<std::int32_t>::max()));
}

EventCheckTables* EventCheckTables::existing() { return g_eventCheckTables.existing(); }

bool EventCheckTables::read(const std::uint8_t* bytes, std::size_t size, bool (*quitting)(),
                            bool& quit) {
    m_records.clear();
    quit = false;
    EventWordReader in(bytes, size);
    std::int32_t recordCount = 0;
    if (!in.word(recordCount)) return false;
    const std::size_t declared = eventCountOf(recordCount);
    // The declared count is only a claim; reserving no more than the bytes could hold at 15 words
    // a record bounds the allocation.
    m_records.reserve(std::min(declared, in.wordsLeft() / kCheckRecordLeastWords));
    for (std::size_t i = 0; i < declared; ++i) {
        EventCheckRecord record;
        if (!readCheckRecord(in, record)) return false;
        m_records.push_back(std::move(record));
        // Asked after the record is stored, so a quit keeps it. A quit after the last record still
        // returns false.
        if (quitting != nullptr && quitting()) {
            quit = true;
            return false;
        }
    }
    return true;
}

bool createEventCheckTables() { return g_eventCheckTables.get() != nullptr; }

bool loadEventCheckTable() { return loadEventCheckTable(nullptr); }

bool loadEventCheckTable(bool (*quitting)()) {
    EventCheckTables* tables = g_eventCheckTables.get();
    if (tables == nullptr) return false;
    // Reset before the file is opened, so that a quit or a missing file leaves no candidate naming
    // a record of the previous load.
    tables->m_records.clear();
    tables->m_candidates.clear();
    tables->m_scriptFiles.fill(0);
    tables->m_loaded = false;
    bool whole = false;
    bool quit = false;
    vantor::VNBufferedFileInputStreamMemory stream;
    if (stream.open(EventCheckTables::kFile, 0, kEventCheckFilePriority, 0)) {
        whole = tables->read(stream.getData(), stream.getSize(), quitting, quit);
        stream.close();
    }
    if (quit) return false;
    if (!whole) vantor::reportUnreadableFile("event check table", EventCheckTables::kFile);
    // Runs after a failed read too: the whole records kept get their lists, and the script scan
    // does not depend on the check file.
    buildTriggerCandidateLists(quitting);
    tables->m_loaded = whole;
    return whole;
}

void buildTriggerCandidateLists() { buildTriggerCandidateLists(nullptr); }

void buildTriggerCandidateLists(bool (*quitting)()) {
    EventCheckTables* tables = EventCheckTables::existing();
    if (tables == nullptr) return;
    std::map<std::int32_t, EventCheckTables::Candidates>& candidates = tables->m_candidates;
    candidates.clear();
    const std::vector<EventCheckRecord>& records = tables->m_records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const EventCheckRecord& record = records[i];
        EventStartParam entry;
        entry.eventIndex = static_cast<std::int32_t>(i);
        entry.postList = 1;
        entry.priority = record.priority;
        // The entry of a record without lists keeps the variant that EventStartParam starts with.
        if (record.lists.empty()) {
            // Never checked: no trigger group asks for group -1.
            candidates[-1].push_back(entry);
            continue;
        }
        for (std::size_t j = 0; j < record.lists.size(); ++j) {
            // One entry serves all lists of the record; push_back stores a copy, so entries
            // already filed keep their own variant.
            entry.variant = static_cast<std::int32_t>(j);
            candidates[triggerGroupOfList(record.lists[j])].push_back(entry);
        }
    }
    if (quitting != nullptr && quitting()) return;
    for (auto& [group, entries] : candidates) {
        // Stability keeps equal priorities in the order filed: event 1 list 1, event 1 list 3,
        // then event 3 list 0.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const EventStartParam& a, const EventStartParam& b) {
                             return a.priority > b.priority;
                         });
    }
    scanEventScriptFiles();
}

void scanEventScriptFiles() {
    EventCheckTables* tables = EventCheckTables::existing();
    if (tables == nullptr) return;
    for (int i = 0; i < EventCheckTables::kScriptFileCount; ++i) {
        const char* path = getEventScriptPath(i);
        const std::string full = std::string("ROOT:Event/") + (path != nullptr ? path : "");
        tables->m_scriptFiles[static_cast<std::size_t>(i)] =
            path != nullptr && vantor::fileExists(full.c_str()) ? 1 : 0;
    }
}

// The pointer leads into the record vector and dies with the next load or release.
const EventCheckRecord* getEventCheckData(int index) {
    const EventCheckTables* tables = EventCheckTables::existing();
    if (tables == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= tables->records().size())
        return nullptr;
    return &tables->records()[static_cast<std::size_t>(index)];
}

// The pointer leads into the candidate map and dies when the lists are rebuilt or the tables
// released.
const EventCheckTables::Candidates* getTriggerCandidates(int group) {
    const EventCheckTables* tables = EventCheckTables::existing();
    if (tables == nullptr) return nullptr;
    const auto found = tables->candidates().find(group);
    return found == tables->candidates().end() ? nullptr : &found->second;
}

bool eventScriptFileExists(int index) {
    const EventCheckTables* tables = EventCheckTables::existing();
    return tables != nullptr && tables->scriptFileExists(index);
}

std::int32_t triggerGroupOfList(std::span<const std::int32_t> words) {
    for (const std::int32_t word : words) {
        // Words in the range without a descriptor are passed over as well, and the scan goes on to
        // the next word.
        if (word < kFirstTriggerOpcode || word > kLastConditionOpcode) continue;
        const EventConditionDescriptor* descriptor = getConditionDescriptor(word);
        if (descriptor != nullptr) return descriptor->triggerGroup;
    }
    return -1;
}

void releaseEventCheckTables() { g_eventCheckTables.destroy(); }
