// The game-wide last location (kind, id, flag) that the field and the clock reset, and the entry
// kind of the field map's next start. Provisional: plain records; what reads them comes with the
// field. Game thread only.
#pragma once

#include <cstdint>

struct LastLocation {
    std::int32_t kind = -1;
    std::int32_t id = 0;
    std::int32_t flag = 0;
};

const LastLocation& lastLocation();
// (0, 0, 0) resets it.
void setLastLocation(std::int32_t kind, std::int32_t id, std::int32_t flag);
// (-1, 0, 0).
void clearLastLocation();

// The field map's next entry kind: 0 a normal entry, 3 the entry after loading clear data.
void setFieldEntryKind(std::int32_t kind);
std::int32_t fieldEntryKind();
