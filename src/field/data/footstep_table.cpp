// The footstep areas' table and the check of its file.
#include "field/data/footstep_table.h"

#include "app/memory/lazy_object.h"
#include "system/data/table_file_check.h"

namespace {
vantor::LazyObject<FootstepTable> g_footstepTable;
}  // namespace

FootstepTable* FootstepTable::instance() { return g_footstepTable.get(); }

FootstepTable* FootstepTable::existing() { return g_footstepTable.existing(); }

void FootstepTable::destroy() { g_footstepTable.destroy(); }

bool FootstepTable::load() {
    const bool read = vantor::isCodedXmlTableReadable(kFile);
    m_read.store(read, std::memory_order_release);
    return read;
}

bool loadFootstepTableStep() {
    FootstepTable* table = FootstepTable::instance();
    return table != nullptr && table->load();
}
