// The system file "SAVEDATA:SAVEDATA/SYSTEM.DAT": one system image of 51,200 bytes, coded with
// the data codec. It is written under a temporary name and moved over the old file only once
// whole, so a failed write leaves the old file as it was. Game thread only.
#pragma once

#include <cstdint>

#include "save/image/save_data_hooks.h"

extern const char* const kSystemFilePath;

// Sizes pair.system to 51,200 zero bytes, reads at most that much of the file when it exists and
// decodes it in place (a corrupt file leaves zeros), and sets systemLoadedFlag and systemReady. 0,
// also for a missing file; negative when there is no image or file system, or the open or read
// fails.
std::int32_t readSystemFile(SaveImagePair& pair);
// Sizes pair.system to 51,200 bytes, encodes it in place and writes it as the system file. 0;
// negative when there is no image or file system, or the encoding, open, write or replace fails.
std::int32_t writeSystemFile(SaveImagePair& pair);
