// The user data's event-management states.
#include "save/state/user_data_event_management.h"

#include <cstring>

#include "save/state/event_state.h"
#include "save/state/user_data_services.h"

namespace {

// Keeps one progress state per event-management entry and advances it as events are executed. The
// accessors check the index first, while the update walks the whole list, asks the services for
// each entry's events and makes at most one transition per entry and call. A reset zeroes the
// states and runs that update, so the services must be able to answer by then.
EventManagementRecord g_eventManagement{};

bool eventManagementValid(std::int32_t i) { return i >= 0 && i < kEventManagementEntries; }

}  // namespace

EventManagementRecord& userDataEventManagement() { return g_eventManagement; }

std::int16_t eventManagementState(std::int32_t i) {
    return eventManagementValid(i) ? g_eventManagement.state[i] : 0;
}

void setEventManagementState(std::int32_t i, std::int16_t value) {
    if (eventManagementValid(i)) g_eventManagement.state[i] = value;
}

void updateEventManagementStates() {
    UserDataWorldServices& services = userDataWorldServices();
    for (std::int32_t i = 0; i < kEventManagementEntries; ++i) {
        EventManagementEvents entry;
        if (!services.eventManagementEntry(i, entry)) continue;
        std::int16_t& state = g_eventManagement.state[i];
        // Opened has no branch: the step from 1 to 2 has to be written through the setter or the
        // record.
        if (state == kEventManagementLocked) {
            if (isEventExecuted(entry.startEvent)) state = kEventManagementOpened;
        } else if (state == kEventManagementAnnounced) {
            for (const std::int32_t end : entry.endEvents) {
                if (isEventExecuted(end)) {
                    state = kEventManagementFinished;
                    break;
                }
            }
        }
    }
}

void resetEventManagement() {
    std::memset(&g_eventManagement, 0, sizeof g_eventManagement);
    updateEventManagementStates();
}
