// The marquee table: its life and its read.
#include "field/data/marquee_table.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/data/table_file_check.h"

namespace {
vantor::LazyObject<MarqueeTable> g_marqueeTable;
}  // namespace

MarqueeTable* MarqueeTable::instance() { return g_marqueeTable.get(); }
MarqueeTable* MarqueeTable::existing() { return g_marqueeTable.existing(); }
void MarqueeTable::destroy() { g_marqueeTable.destroy(); }

bool MarqueeTable::load() {
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

bool loadMarqueeTable() {
    MarqueeTable* table = MarqueeTable::instance();
    return table != nullptr && table->load();
}
