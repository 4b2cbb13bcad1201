// The installed clock services.
#include "save/state/clock_services.h"

namespace {
// Keeps a pointer that is never null: it starts at the neutral object and returns there on a null
// install, so the getter can dereference it unchecked.
ClockWorldServices g_neutralClockServices;
ClockWorldServices* g_clockServices = &g_neutralClockServices;
}  // namespace

ClockWorldServices& clockWorldServices() { return *g_clockServices; }

void setClockWorldServices(ClockWorldServices* services) {
    g_clockServices = services != nullptr ? services : &g_neutralClockServices;
}
