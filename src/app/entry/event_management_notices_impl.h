// The ledger's notices of newly started entries, posted to the field's marquee while a marquee
// manager exists (dropped otherwise): the key's event window decides, and the line names the
// entry by its ledger title. The program's entry installs them for the run. Game thread only.
#pragma once

#include <cstdint>

#include "event/screen/event_management_notices.h"

class EventManagementNoticesImpl : public EventManagementNotices {
public:
    // The marquee line names the entry by its ledger title (name kind 4).
    static constexpr std::int32_t kNameKind = 4;

    void pushNotice(std::int32_t kind, std::int32_t index) override;
};

// Installs the process's EventManagementNoticesImpl; uninstall restores the neutral sink.
void installEventManagementNotices();
void uninstallEventManagementNotices();
bool eventManagementNoticesInstalled();

class ScopedEventManagementNotices {
public:
    ScopedEventManagementNotices() { installEventManagementNotices(); }
    ~ScopedEventManagementNotices() { uninstallEventManagementNotices(); }
    ScopedEventManagementNotices(const ScopedEventManagementNotices&) = delete;
    ScopedEventManagementNotices& operator=(const ScopedEventManagementNotices&) = delete;
};
