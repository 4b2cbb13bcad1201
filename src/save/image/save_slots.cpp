// Looking for the user save slot files through the engine's file layer.
#include "save/image/save_slots.h"

#include <cstdio>

#include "system/files/engine_files.h"

bool anySaveSlotExists() {
    for (std::int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        char path[64];
        std::snprintf(path, sizeof path, "SAVEDATA:SAVEDATA/GAMEDATA%02d", static_cast<int>(slot));
        if (vantor::fileExists(path)) return true;
    }
    return false;
}
