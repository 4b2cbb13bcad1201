// The event-management tables: their life, their reads, titles, status and announcements.
#include "event/screen/event_management_data.h"

#include <utility>

#include "app/memory/lazy_object.h"
#include "data/tables/tag_converters.h"
#include "event/screen/event_management_notices.h"
#include "save/state/event_state.h"
#include "save/state/user_data_event_management.h"
#include "system/files/data/table_file_check.h"
#include "system/files/data/xml_table.h"

namespace event_management_data {

// Reads two coded XML tables, entries and groups, into one lazily created object and answers
// questions about them. Tags are read as text and turned into indices by entryOf, and new rows
// replace the old ones only once their table has been read. Whether an entry is in progress or
// finished is not stored but worked out from the events that have run; the opened and announced
// states are kept apart from that. EMDataManager sorts pointers to the entries by group, so its
// lists must be rebuilt whenever the entries are replaced.
vantor::LazyObject<EventManagementData> g_tables;
// Returned by reference for a group number out of range, so it must stay empty and outlive its
// users.
const EMDataManager::EntryList g_noEntries;

// One entry row as read: tags as text, converted once the row is complete.
struct EntryRow {
    std::string emEventTag;
    std::string emGroupTag;
    std::string title;
    std::string startEvent;
    std::string endEvent0;
    std::string endEvent1;
    std::string endEvent2;
    bool retryFlag = false;
    std::string achievement0;
    bool countFlag0 = false;
    bool parallelFlag0 = false;
    std::string achievement1;
    bool countFlag1 = false;
    bool parallelFlag1 = false;
    std::string achievement2;
    bool countFlag2 = false;
    bool parallelFlag2 = false;
    std::int32_t imageNo = 0;
    std::string desc;
};

struct GroupRow {
    std::string title;
};

// An empty cell is no tag.
std::int32_t converted(const std::string& tag, std::int32_t (*convert)(const char*)) {
    // The -1 for an empty cell is turned away by the range checks further down: such an event
    // counts as not run, and such a group is no group.
    return tag.empty() ? -1 : convert(tag.c_str());
}

// An empty achievement cell still yields a target, with achievement -1, so an entry's three slots
// are filled whatever the row holds.
EventManagementTarget target(const std::string& achievement, bool count, bool parallel) {
    EventManagementTarget t;
    t.achievement = converted(achievement, &vantor::achievementTagToIndex);
    t.countFlag = count ? 1 : 0;
    t.parallelFlag = parallel ? 1 : 0;
    return t;
}

EventManagementEntry entryOf(const EntryRow& row) {
    EventManagementEntry entry;
    // Comes from the tag, not from the row's position, yet entryStatus() is later given this index
    // and looks the entry up by position. The rows must therefore stand in the order of their tag
    // indices.
    entry.index = converted(row.emEventTag, &vantor::emEventTagToIndex);
    entry.group = converted(row.emGroupTag, &vantor::emGroupTagToIndex);
    entry.title = row.title;
    entry.startEvent = converted(row.startEvent, &vantor::eventTagToIndex);
    entry.endEvents[0] = converted(row.endEvent0, &vantor::eventTagToIndex);
    entry.endEvents[1] = converted(row.endEvent1, &vantor::eventTagToIndex);
    entry.endEvents[2] = converted(row.endEvent2, &vantor::eventTagToIndex);
    entry.retryFlag = row.retryFlag ? 1 : 0;
    entry.targets[0] = target(row.achievement0, row.countFlag0, row.parallelFlag0);
    entry.targets[1] = target(row.achievement1, row.countFlag1, row.parallelFlag1);
    entry.targets[2] = target(row.achievement2, row.countFlag2, row.parallelFlag2);
    entry.imageNo = row.imageNo;
    entry.desc = row.desc;
    return entry;
}

// The coded table's rows, at most 'capacity'; false when it cannot be read or has no root.
template <class Row>
bool readTable(const char* file, vantor::VNXMLTableReader<Row>& reader, std::vector<Row>& rows,
               std::size_t capacity) {
    // The check comes first, and && keeps the reader from loading a file that failed it. Both are
    // given the same slack.
    return vantor::isCodedXmlTableReadable(file, EventManagementData::kTableDecodeSlack) &&
           reader.load(file, rows, EventManagementData::kTableDecodeSlack, capacity);
}

// The range test must come before the lookup, since an empty or unused event cell arrives here as
// -1.
bool eventHasRun(std::int32_t event) {
    return event >= 0 && event < kEventCount && isEventExecuted(event);
}

// Guards the indexing of m_groups, both when the lists are built and when they are read.
bool isGroup(std::int32_t group) { return group >= 0 && group < EventManagementData::kGroups; }

const EventManagementEntry* entryAt(std::int32_t i) { return getEventManagementData().entry(i); }

}  // namespace event_management_data

// Callers get a valid reference even when the lazy object yields null: they then share one static
// spare, which destroy() does not touch.
EventManagementData& EventManagementData::instance() {
    EventManagementData* data = event_management_data::g_tables.get();
    if (data != nullptr) return *data;
    static EventManagementData spare;
    return spare;
}

EventManagementData* EventManagementData::existing() {
    return event_management_data::g_tables.existing();
}
// Pointers got from entry() or groupTitle(), and the lists an EMDataManager built from them, must
// not be used after this.
void EventManagementData::destroy() { event_management_data::g_tables.destroy(); }

bool EventManagementData::readEntries() {
    using event_management_data::EntryRow;
    vantor::VNXMLTableReader<EntryRow> reader;
    auto& c = reader.fields;
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::emEventTag, "em_event_tag");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::emGroupTag, "em_group_tag");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::title, "title");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::startEvent, "start_event");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::endEvent0, "end_event_0");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::endEvent1, "end_event_1");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::endEvent2, "end_event_2");
    c.add<vantor::XML_FIELD_BOOL>(&EntryRow::retryFlag, "retry_flag");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::achievement0, "achievement_0");
    c.add<vantor::XML_FIELD_BOOL>(&EntryRow::countFlag0, "count_flag_0");
    c.add<vantor::XML_FIELD_BOOL>(&EntryRow::parallelFlag0, "parallel_flag_0");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::achievement1, "achievement_1");
    c.add<vantor::XML_FIELD_BOOL>(&EntryRow::countFlag1, "count_flag_1");
    c.add<vantor::XML_FIELD_BOOL>(&EntryRow::parallelFlag1, "parallel_flag_1");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::achievement2, "achievement_2");
    c.add<vantor::XML_FIELD_BOOL>(&EntryRow::countFlag2, "count_flag_2");
    c.add<vantor::XML_FIELD_BOOL>(&EntryRow::parallelFlag2, "parallel_flag_2");
    c.add<vantor::XML_FIELD_INT>(&EntryRow::imageNo, "image_no");
    c.add<vantor::XML_FIELD_STRING>(&EntryRow::desc, "desc");

    // Rows past the addressed entries are never reached: they are not kept.
    std::vector<EntryRow> rows;
    if (!event_management_data::readTable(kFiles[0], reader, rows, kEntries)) {
        // Only the flag drops. Rows from an earlier successful read stay, and entry() goes on
        // serving them while isLoaded() is false.
        m_entriesRead = false;
        return false;
    }
    std::vector<EventManagementEntry> entries;
    entries.reserve(rows.size());
    for (const EntryRow& row : rows) entries.push_back(event_management_data::entryOf(row));
    // Frees the previous rows, so pointers to them end here.
    m_entries = std::move(entries);
    m_entriesRead = true;
    return true;
}

// Works like readEntries() on the second file. A row holds only a title, so its position is the
// group number that groupTitle() expects.
bool EventManagementData::readGroups() {
    using event_management_data::GroupRow;
    vantor::VNXMLTableReader<GroupRow> reader;
    reader.fields.add<vantor::XML_FIELD_STRING>(&GroupRow::title, "title");
    std::vector<GroupRow> rows;
    if (!event_management_data::readTable(kFiles[1], reader, rows, kGroups)) {
        m_groupsRead = false;
        return false;
    }
    std::vector<std::string> titles;
    titles.reserve(rows.size());
    for (GroupRow& row : rows) titles.push_back(std::move(row.title));
    m_groupTitles = std::move(titles);
    m_groupsRead = true;
    return true;
}

// setEntries() and setGroupTitles() leave both flags alone, so tables put in that way do not count
// as loaded.
bool EventManagementData::isLoaded() const { return m_entriesRead && m_groupsRead; }

const EventManagementEntry* EventManagementData::entry(std::int32_t i) const {
    // Both upper limits matter: the table may hold fewer rows than kEntries, and setEntries() may
    // have stored more. With 40 rows, 39 is the last index that gives an entry, even if kEntries
    // is larger.
    if (i < 0 || i >= kEntries || i >= static_cast<std::int32_t>(m_entries.size())) return nullptr;
    return &m_entries[static_cast<std::size_t>(i)];
}

const std::string* EventManagementData::groupTitle(std::int32_t g) const {
    if (g < 0 || g >= static_cast<std::int32_t>(m_groupTitles.size())) return nullptr;
    return &m_groupTitles[static_cast<std::size_t>(g)];
}

void EventManagementData::setEntries(std::vector<EventManagementEntry> entries) {
    m_entries = std::move(entries);
}

void EventManagementData::setGroupTitles(std::vector<std::string> titles) {
    m_groupTitles = std::move(titles);
}

EventManagementData& getEventManagementData() { return EventManagementData::instance(); }

bool readEventManagementEntries() { return getEventManagementData().readEntries(); }
bool readEventManagementGroups() { return getEventManagementData().readGroups(); }

bool loadEventManagementData() {
    // Goes to the lazy object directly, so a failed allocation is reported as false instead of
    // filling the spare. If the entries fail, the groups are not read and keep their old titles
    // and flag.
    EventManagementData* data = event_management_data::g_tables.get();
    return data != nullptr && data->readEntries() && data->readGroups();
}

// Group title "A" and entry title "B" give "A B". An entry without a known group gives "B" alone,
// and an index without an entry gives an empty string.
std::string eventManagementTitle(std::int32_t index) {
    const EventManagementData& data = getEventManagementData();
    const EventManagementEntry* entry = data.entry(index);
    if (entry == nullptr) return {};
    const std::string* group = data.groupTitle(entry->group);
    if (group == nullptr) return entry->title;
    return *group + " " + entry->title;
}

bool hasRunningEventManagement() {
    // Must precede the loop, which reads the stored states. collectRunningEventManagement() has no
    // such refresh and works on the states as it finds them.
    updateEventManagementStates();
    for (std::int32_t i = 0; i < EventManagementData::kEntries; ++i) {
        if (event_management_data::entryAt(i) != nullptr &&
            eventManagementState(i) == kEventManagementOpened)
            return true;
    }
    return false;
}

// Moves opened entries on to announced and posts one notice for each, in index order. As only
// opened entries are taken, a second call posts nothing for them unless their state has been set
// back to opened.
void collectRunningEventManagement() {
    std::vector<std::int32_t> started;
    for (std::int32_t i = 0; i < EventManagementData::kEntries; ++i) {
        // A state left by a save for an index the table has no row for stays as it is.
        if (event_management_data::entryAt(i) == nullptr ||
            eventManagementState(i) != kEventManagementOpened)
            continue;
        setEventManagementState(i, kEventManagementAnnounced);
        started.push_back(i);
    }
    // Notices start only after the states have all been changed, so anything pushNotice leads to
    // sees the entries as announced.
    EventManagementNotices& notices = eventManagementNotices();
    for (const std::int32_t i : started) notices.pushNotice(kEventManagementNoticeKind, i);
}

// Gives 0 for not started, 1 for in progress and 2 for finished. With start event 12 and end
// events 30, -1, -1, the result is 1 once 12 has run and 2 once 30 has run as well. If 30 has run
// but 12 has not, it is still 0, because the start event is tested first.
std::int32_t EMDataManager::entryStatus(std::int32_t index) {
    using event_management_data::eventHasRun;
    const EventManagementEntry* entry = event_management_data::entryAt(index);
    if (entry == nullptr || !eventHasRun(entry->startEvent)) return 0;
    for (const std::int32_t end : entry->endEvents)
        if (eventHasRun(end)) return 2;
    return 1;
}

void EMDataManager::buildGroups() {
    // Without this a second call would list each entry twice.
    for (EntryList& list : m_groups) list.clear();
    // Must loop by reference: the entry's address is kept, and that of a loop copy would dangle.
    for (const EventManagementEntry& entry : getEventManagementData().entries())
        if (event_management_data::isGroup(entry.group)) m_groups[entry.group].push_back(&entry);
}

// Appends without clearing `list`, so a caller can gather several groups in one list but must
// empty a reused one itself.
void EMDataManager::collectInProgress(std::int32_t g, EntryList& list) const {
    for (const EventManagementEntry* entry : group(g))
        if (entryStatus(entry->index) == 1) list.push_back(entry);
}

void EMDataManager::collectFinished(std::int32_t g, EntryList& list) const {
    for (const EventManagementEntry* entry : group(g))
        if (entryStatus(entry->index) == 2) list.push_back(entry);
}

// The status is worked out anew on each call, so events that ran after buildGroups() count without
// a rebuild.
bool EMDataManager::groupHasInProgress(std::int32_t g) const {
    for (const EventManagementEntry* entry : group(g))
        if (entryStatus(entry->index) == 1) return true;
    return false;
}

bool EMDataManager::groupHasFinished(std::int32_t g) const {
    for (const EventManagementEntry* entry : group(g))
        if (entryStatus(entry->index) == 2) return true;
    return false;
}

const EMDataManager::EntryList& EMDataManager::group(std::int32_t g) const {
    // Thanks to the shared empty list, the loops above need no range check of their own.
    return event_management_data::isGroup(g) ? m_groups[g] : event_management_data::g_noEntries;
}
