// The event-management tables: their life, their reads, titles, status and announcements.
#include "event/screen/event_management_data.h"

#include <utility>

#include "app/memory/lazy_object.h"

namespace {
vantor::LazyObject<EventManagementData> g_eventManagementData;
const EMDataManager::EntryList g_noEntries;
}  // namespace

EventManagementData& EventManagementData::instance() {
    EventManagementData* data = g_eventManagementData.get();
    if (data != nullptr) return *data;
    static EventManagementData spare;
    return spare;
}

EventManagementData* EventManagementData::existing() { return g_eventManagementData.existing(); }
void EventManagementData::destroy() { g_eventManagementData.destroy(); }

// Placeholder reads until the table reader lands.
bool EventManagementData::readEntries() { return false; }
bool EventManagementData::readGroups() { return false; }
bool EventManagementData::isLoaded() const { return m_entriesRead && m_groupsRead; }

const EventManagementEntry* EventManagementData::entry(std::int32_t i) const {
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
    EventManagementData* data = g_eventManagementData.get();
    return data != nullptr && data->readEntries() && data->readGroups();
}

std::string eventManagementTitle(std::int32_t) { return {}; }
bool hasRunningEventManagement() { return false; }
void collectRunningEventManagement() {}

std::int32_t EMDataManager::entryStatus(std::int32_t) { return 0; }
void EMDataManager::buildGroups() {}
void EMDataManager::collectInProgress(std::int32_t, EntryList&) const {}
void EMDataManager::collectFinished(std::int32_t, EntryList&) const {}
bool EMDataManager::groupHasInProgress(std::int32_t) const { return false; }
bool EMDataManager::groupHasFinished(std::int32_t) const { return false; }
const EMDataManager::EntryList& EMDataManager::group(std::int32_t g) const {
    return g >= 0 && g < EventManagementData::kGroups ? m_groups[g] : g_noEntries;
}
