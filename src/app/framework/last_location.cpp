// The game-wide last location.
#include "app/framework/last_location.h"

namespace {
LastLocation g_lastLocation;
std::int32_t g_fieldEntryKind = 0;
}  // namespace

const LastLocation& lastLocation() { return g_lastLocation; }

void setLastLocation(std::int32_t kind, std::int32_t id, std::int32_t flag) {
    g_lastLocation = LastLocation{kind, id, flag};
}

void clearLastLocation() { g_lastLocation = LastLocation{}; }

void setFieldEntryKind(std::int32_t kind) { g_fieldEntryKind = kind; }

std::int32_t fieldEntryKind() { return g_fieldEntryKind; }
