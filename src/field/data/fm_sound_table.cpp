// The field sound tables and the check of their files.
#include "field/data/fm_sound_table.h"

#include "app/memory/lazy_object.h"
#include "system/data/table_file_check.h"

namespace {
vantor::LazyObject<FMSoundTable> g_fmSoundTable;
}  // namespace

FMSoundTable* FMSoundTable::instance() { return g_fmSoundTable.get(); }

FMSoundTable* FMSoundTable::existing() { return g_fmSoundTable.existing(); }

void FMSoundTable::destroy() { g_fmSoundTable.destroy(); }

bool FMSoundTable::load() { return loadPointSounds() && loadLineSounds(); }

bool FMSoundTable::loadPointSounds() {
    const bool read = vantor::isCodedXmlTableReadable(kPointFile);
    m_pointsRead.store(read, std::memory_order_release);
    return read;
}

bool FMSoundTable::loadLineSounds() {
    const bool read = vantor::isCodedXmlTableReadable(kLineFile);
    m_linesRead.store(read, std::memory_order_release);
    return read;
}

bool loadFieldSoundTables() {
    if (FMSoundTable* table = FMSoundTable::instance()) table->load();
    return true;
}
