// The character data tables' holder and the check of their files.
#include "event/chara_data_table.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/data/table_file_check.h"

namespace {
// Holds the one table object behind a lazy holder; the loader step makes it when needed, checks
// its files and keeps only the result.
vantor::LazyObject<CharaDataTable> g_charaDataTable;
}  // namespace

CharaDataTable* CharaDataTable::instance() { return g_charaDataTable.get(); }

CharaDataTable* CharaDataTable::existing() { return g_charaDataTable.existing(); }

void CharaDataTable::destroy() { g_charaDataTable.destroy(); }

bool CharaDataTable::load() {
    const bool read = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    // Release pairs with the acquire in isRead(); a failed reload replaces an earlier true.
    m_read.store(read, std::memory_order_release);
    return read;
}

bool loadCharaDataStep() {
    CharaDataTable* table = CharaDataTable::instance();
    return table != nullptr && table->load();
}
