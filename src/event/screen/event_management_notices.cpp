// The installed ledger notice sink.
#include "event/screen/event_management_notices.h"

namespace event_management_notices {
EventManagementNotices g_neutral;
// Starts at the neutral sink and returns to it on a null install, so the getter can dereference it
// without a check before anything is installed.
EventManagementNotices* g_installed = &g_neutral;
}  // namespace event_management_notices

EventManagementNotices& eventManagementNotices() { return *event_management_notices::g_installed; }

void setEventManagementNotices(EventManagementNotices* notices) {
    event_management_notices::g_installed =
        notices != nullptr ? notices : &event_management_notices::g_neutral;
}
