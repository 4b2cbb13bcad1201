// The event process table: its life and its read.
#include "event/script/event_process_table.h"

#include "app/memory/lazy_object.h"
#include "system/files/buffered_stream.h"

namespace {
vantor::LazyObject<EventProcessTable> g_eventProcessTable;
constexpr int kEventProcessFilePriority = 2;
}  // namespace

EventProcessTable* EventProcessTable::existing() { return g_eventProcessTable.existing(); }

bool createEventProcessTable() { return g_eventProcessTable.get() != nullptr; }

bool loadEventProcessTable() {
    EventProcessTable* table = g_eventProcessTable.get();
    if (table == nullptr) return false;
    vantor::VNBufferedFileInputStreamMemory stream;
    table->m_loaded = stream.open(EventProcessTable::kFile, 0, kEventProcessFilePriority, 0);
    return table->m_loaded;
}

void releaseEventProcessTable() { g_eventProcessTable.destroy(); }
