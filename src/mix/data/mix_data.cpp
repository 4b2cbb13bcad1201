// The synthesis data: its life and its read.
#include "mix/data/mix_data.h"

#include <iterator>

#include "app/memory/lazy_object.h"
#include "system/files/data/table_file_check.h"

namespace {
// Holds one lazily made object and notes in it whether the latest load could read its tables.
// Asking for the existing object never makes one, while creating or loading does.
vantor::LazyObject<MixData> g_mixData;
}  // namespace

MixData* MixData::create() { return g_mixData.get(); }
MixData* MixData::existing() { return g_mixData.existing(); }
void MixData::destroy() { g_mixData.destroy(); }

bool MixData::load() {
    MixData* data = create();
    if (data == nullptr) return false;
    // Every load that gets this far overwrites the flag, so a failed reload turns isLoaded() false
    // again.
    data->m_loaded = vantor::areCodedXmlTablesReadable(kFiles, std::size(kFiles));
    return data->m_loaded;
}
