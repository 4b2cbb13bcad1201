// The installed event bridge services.
#include "save/state/event_bridge_services.h"

namespace {
// Routes callers to the installed services through one pointer. It starts at the neutral object
// and falls back there on null, so it always has a target.
EventBridgeServices g_neutralEventBridgeServices;
EventBridgeServices* g_eventBridgeServices = &g_neutralEventBridgeServices;
}  // namespace

EventBridgeServices& eventBridgeServices() { return *g_eventBridgeServices; }

void setEventBridgeServices(EventBridgeServices* services) {
    g_eventBridgeServices = services != nullptr ? services : &g_neutralEventBridgeServices;
}
