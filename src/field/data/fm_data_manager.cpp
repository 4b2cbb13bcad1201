// The field data tables holder: making it loads the tables, freeing it releases them.
#include "field/data/fm_data_manager.h"

#include "app/memory/lazy_object.h"
#include "field/data/fm_data_infomation.h"

namespace {
vantor::LazyObject<FMDataManager> g_fmDataManager;
}  // namespace

FMDataManager* FMDataManager::instance() { return g_fmDataManager.existing(); }

bool FMDataManager::create() {
    if (g_fmDataManager.existing() != nullptr) return true;
    if (g_fmDataManager.get() == nullptr) return false;
    FMDataInfomation::loadRecords();
    return true;
}

void FMDataManager::destroy() {
    if (g_fmDataManager.existing() == nullptr) return;
    FMDataInfomation::clearRecords();
    g_fmDataManager.destroy();
}
