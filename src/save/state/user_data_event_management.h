// The user data's progress through the event-management list: one state per entry 0..136 (0
// locked, 1 opened, 2 announced, 3 finished). The table's start and end events come through the
// user-data services. Entries outside 0..136 read 0 and are not stored. Game thread only.
#pragma once

#include <cstdint>

constexpr std::int32_t kEventManagementEntries = 137;

enum EventManagementStateValue : std::int16_t {
    kEventManagementLocked = 0,
    kEventManagementOpened = 1,
    kEventManagementAnnounced = 2,
    kEventManagementFinished = 3,
};

struct EventManagementRecord {
    std::int16_t state[kEventManagementEntries];
};

EventManagementRecord& userDataEventManagement();

std::int16_t eventManagementState(std::int32_t i);
void setEventManagementState(std::int32_t i, std::int16_t value);
// A locked entry whose start event has run opens; an announced entry any of whose three end
// events has run finishes. Entries without a table row stay as they are.
void updateEventManagementStates();
// New game: every state 0, then one update.
void resetEventManagement();
