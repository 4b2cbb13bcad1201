// The game-wide last location and the field entry kind.
#include "app/framework/last_location.h"

namespace {
// Keeps one location record and one entry kind for the whole program, read and replaced without a
// lock.
LastLocation g_lastLocation;
std::int32_t g_fieldEntryKind = 0;
}  // namespace

const LastLocation& lastLocation() { return g_lastLocation; }

void getLastLocation(std::int32_t& kind, std::int32_t& id, std::int32_t& flag) {
    kind = g_lastLocation.kind;
    id = g_lastLocation.id;
    flag = g_lastLocation.flag;
}

void setLastLocation(std::int32_t kind, std::int32_t id, std::int32_t flag) {
    g_lastLocation = LastLocation{kind, id, flag};
}

// The struct's defaults give kind -1, unlike setLastLocation(0, 0, 0), which stores kind 0.
void clearLastLocation() { g_lastLocation = LastLocation{}; }

void setFieldEntryKind(std::int32_t kind) { g_fieldEntryKind = kind; }

std::int32_t getFieldEntryKind() { return g_fieldEntryKind; }
