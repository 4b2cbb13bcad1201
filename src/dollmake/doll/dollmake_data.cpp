// The doll-making data: its life and its read.
#include "dollmake/doll/dollmake_data.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// Made by create() on demand; existing() only looks.
vantor::LazyObject<DollMakeData> g_dollMakeData;
}  // namespace

DollMakeData* DollMakeData::create() { return g_dollMakeData.get(); }
DollMakeData* DollMakeData::existing() { return g_dollMakeData.existing(); }
void DollMakeData::destroy() { g_dollMakeData.destroy(); }

bool DollMakeData::loadAll() {
    // Overwritten by each load, so a failed reload makes isLoaded() false again.
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

bool loadDollMakeData() {
    DollMakeData* data = DollMakeData::create();
    // A missing store counts as a failed load.
    return data != nullptr && data->loadAll();
}
