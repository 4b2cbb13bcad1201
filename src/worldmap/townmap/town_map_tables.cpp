// The town map tables: their life and their read.
#include "worldmap/townmap/town_map_tables.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// Keeps one lazily made store for the town map; a load asks for both files in kFiles order and
// records only whether the read succeeded.
vantor::LazyObject<TownMapTables> g_townMapTables;
}  // namespace

TownMapTables* TownMapTables::instance() { return g_townMapTables.get(); }
TownMapTables* TownMapTables::existing() { return g_townMapTables.existing(); }
void TownMapTables::destroy() { g_townMapTables.destroy(); }

bool TownMapTables::load() {
    // The flag is overwritten by each load, so a failed reload turns isLoaded back to false.
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

bool loadTownMapTables() {
    TownMapTables* tables = TownMapTables::instance();
    // The null test makes the step fail, without a load, when no store could be made.
    return tables != nullptr && tables->load();
}
