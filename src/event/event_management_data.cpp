// The event-management table: its life, its read and its entries.
#include "event/event_management_data.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/data/table_file_check.h"

namespace {
// Holds the one event-management table in a lazy object, through which it is created, looked up
// and destroyed. Loading creates the table if needed and records whether both files were readable,
// while rows arrive separately through setEntry.
vantor::LazyObject<EventManagementData> g_eventManagementData;
}  // namespace

EventManagementData& EventManagementData::instance() {
    EventManagementData* data = g_eventManagementData.get();
    if (data != nullptr) return *data;
    // This table lies outside g_eventManagementData, so existing() and destroy() never reach it.
    static EventManagementData spare;
    return spare;
}

EventManagementData* EventManagementData::existing() { return g_eventManagementData.existing(); }
void EventManagementData::destroy() { g_eventManagementData.destroy(); }

bool EventManagementData::load() {
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

// The pointer leads into m_rows: a later setEntry or clear changes what it shows, and destroying
// the table leaves it dangling.
const EventManagementRow* EventManagementData::entry(std::int32_t i) const {
    if (i < 0 || i >= kEntries || !m_set[i]) return nullptr;
    return &m_rows[i];
}

void EventManagementData::setEntry(std::int32_t i, const EventManagementRow& row) {
    if (i < 0 || i >= kEntries) return;
    m_rows[i] = row;
    m_set[i] = true;
}

// m_loaded keeps its value, so isLoaded() can still be true with no entry set.
void EventManagementData::clear() {
    for (std::int32_t i = 0; i < kEntries; ++i) {
        m_rows[i] = EventManagementRow{};
        m_set[i] = false;
    }
}

bool loadEventManagementData() {
    EventManagementData* data = g_eventManagementData.get();
    return data != nullptr && data->load();
}
