// The ledger's notices on the field's marquee.
#include "app/entry/event_management_notices_impl.h"

#include "field/hud/fm_marquee_manager.h"

namespace event_management_notices_impl {
// Passes a notice to whichever marquee manager exists at the time of the call and holds no state,
// so this one object can be installed again and again.
EventManagementNoticesImpl g_notices;
}  // namespace event_management_notices_impl

void EventManagementNoticesImpl::pushNotice(std::int32_t kind, std::int32_t index) {
    if (FMMarqueeManager* marquee = FMMarqueeManager::instance())
        marquee->post(kind, index, kNameKind);
}

void installEventManagementNotices() {
    setEventManagementNotices(&event_management_notices_impl::g_notices);
}

void uninstallEventManagementNotices() {
    // Resets the sink only while this object is installed, leaving another sink untouched.
    if (eventManagementNoticesInstalled()) setEventManagementNotices(nullptr);
}

bool eventManagementNoticesInstalled() {
    return &eventManagementNotices() == &event_management_notices_impl::g_notices;
}
