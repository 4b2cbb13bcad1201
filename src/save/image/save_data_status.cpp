// The save-data status flags and their set-up at the title.
#include "save/image/save_data_status.h"

#include "save/image/save_slots.h"

std::uint8_t anySaveExists = 0;
std::uint8_t systemReady = 0;

std::int32_t initSaveDataStatus() {
    anySaveExists = anySaveSlotExists() ? 1 : 0;
    systemReady = 1;
    return 0;
}
