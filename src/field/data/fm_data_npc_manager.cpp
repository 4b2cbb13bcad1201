// The field people's table and the check of its cache file.
#include "field/data/fm_data_npc_manager.h"

#include "app/memory/lazy_object.h"
#include "system/files/data_file_stream.h"

namespace {
vantor::LazyObject<FMDataNpcManager> g_fmDataNpcManager;
}  // namespace

FMDataNpcManager* FMDataNpcManager::instance() { return g_fmDataNpcManager.get(); }

FMDataNpcManager* FMDataNpcManager::existing() { return g_fmDataNpcManager.existing(); }

void FMDataNpcManager::destroy() { g_fmDataNpcManager.destroy(); }

bool FMDataNpcManager::load() {
    DataFileStream stream;
    stream.loadFile(kFile);
    const bool read = stream.readU32() == kVersion && !stream.failed();
    m_read.store(read, std::memory_order_release);
    return read;
}

bool loadFieldPeopleStep() {
    FMDataNpcManager* table = FMDataNpcManager::instance();
    return table != nullptr && table->load();
}
