// The encyclopedia's entry store: its life and its read.
#include "library/data/library_data.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// Holds the one store that create, existing and destroy all go through; loadLibraryData creates it
// when needed and then checks that its files can be read.
vantor::LazyObject<LibraryData> g_libraryData;
}  // namespace

LibraryData* LibraryData::create() { return g_libraryData.get(); }
LibraryData* LibraryData::existing() { return g_libraryData.existing(); }
void LibraryData::destroy() { g_libraryData.destroy(); }

bool LibraryData::loadAll() {
    // Assigned on every call, so a failed reload turns isLoaded() false again.
    m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return m_loaded;
}

bool loadLibraryData() {
    LibraryData* data = LibraryData::create();
    return data != nullptr && data->loadAll();
}
