// Where the ledger sends its announcements of newly started entries: the field's marquee, which
// the event library cannot reach. The program's entry installs the real sink; until then, and
// after a null install, the neutral sink drops every notice. Game thread only.
#pragma once

#include <cstdint>

class EventManagementNotices {
public:
    virtual ~EventManagementNotices() = default;

    // Queues one notice of the kind for the ledger entry index.
    virtual void pushNotice(std::int32_t /*kind*/, std::int32_t /*index*/) {}
};

// The notice kind of a newly started ledger entry.
inline constexpr std::int32_t kEventManagementNoticeKind = 4;

// The installed sink (the neutral one when none is installed).
EventManagementNotices& eventManagementNotices();
// Installs a sink that outlives its use; null restores the neutral one.
void setEventManagementNotices(EventManagementNotices* notices);
