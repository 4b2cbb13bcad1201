// The result flags and the installed save-data hooks.
#include "save/image/save_data_hooks.h"

// Holds the flags that carry step results to SaveDataManager::poll, and a pointer to hooks owned
// elsewhere. The accessor swaps a null pointer for the neutral object, so callers need no check of
// their own.
std::uint8_t saveWrittenFlag = 0;
std::uint8_t saveCancelledFlag = 0;
std::uint8_t imageLoadedFlag = 0;
std::uint8_t loadCancelledFlag = 0;
std::uint8_t systemLoadedFlag = 0;

void clearSaveResultFlags() {
    saveWrittenFlag = 0;
    saveCancelledFlag = 0;
    imageLoadedFlag = 0;
    loadCancelledFlag = 0;
    systemLoadedFlag = 0;
}

namespace {

SaveDataHooks g_neutralSaveDataHooks;
SaveDataHooks* g_saveDataHooks = nullptr;

}  // namespace

SaveDataHooks& saveDataHooks() {
    return g_saveDataHooks != nullptr ? *g_saveDataHooks : g_neutralSaveDataHooks;
}

void setSaveDataHooks(SaveDataHooks* hooks) { g_saveDataHooks = hooks; }
