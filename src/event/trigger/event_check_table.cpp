// The event check table: its life and its read.
#include "event/trigger/event_check_table.h"

#include "app/memory/lazy_object.h"
#include "system/files/buffered_stream.h"

namespace {
vantor::LazyObject<EventCheckTables> g_eventCheckTables;
constexpr int kEventCheckFilePriority = 2;
}  // namespace

EventCheckTables* EventCheckTables::existing() { return g_eventCheckTables.existing(); }

bool createEventCheckTables() { return g_eventCheckTables.get() != nullptr; }

bool loadEventCheckTable() {
    EventCheckTables* tables = g_eventCheckTables.get();
    if (tables == nullptr) return false;
    vantor::VNBufferedFileInputStreamMemory stream;
    tables->m_loaded = stream.open(EventCheckTables::kFile, 0, kEventCheckFilePriority, 0);
    return tables->m_loaded;
}

void releaseEventCheckTables() { g_eventCheckTables.destroy(); }
