// The user data's rumors: six active slots (the occupied ones always first), and per rumor id
// 0..493 a reappearance delay and a status (2 = done; other values belong to the rumor code). The
// rumor table's rows come through the user-data services. Ids outside 0..493 are ignored by the
// setters and answered with 0, -1 or false. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::int32_t kRumors = 494;
constexpr std::int32_t kActiveRumorSlots = 6;
constexpr std::int16_t kRumorStatusDone = 2;

struct ActiveRumorSlot {
    std::int32_t id;  // -1 empty
    std::int32_t endDay;
    std::int32_t counter;
    std::int32_t spare;
};

struct RumorRecord {
    ActiveRumorSlot slots[kActiveRumorSlots];
    std::int32_t delays[kRumors];  // -1 or days before the rumor may come back
    std::int16_t status[kRumors];
};
// The slots and the delays are saved as one run of 518 ints.
static_assert(offsetof(RumorRecord, delays) == sizeof(ActiveRumorSlot) * kActiveRumorSlots);

RumorRecord& userDataRumor();

// Into the first empty slot, ending on today + the row's deadline with the row's count; false
// when every slot is taken or the table has no row for the id.
bool addActiveRumor(std::int32_t id);
// Takes the id out of its slot (later slots move up, the last is emptied) and sets its delay:
// the row's interval when forced or the row comes back, else -1. False when it is not active.
bool removeActiveRumor(std::int32_t id, bool force);
// The slot 0..5 holding the id; -1 when none.
std::int32_t activeRumorSlotOf(std::int32_t id);
// The slot's values; 0 when the id is not active.
std::int32_t activeRumorEndDay(std::int32_t id);
std::int32_t activeRumorCounter(std::int32_t id);
// Adds to the end day unless it is negative.
void addActiveRumorEndDay(std::int32_t id, std::int32_t days);
// counter := max(0, counter + delta) unless the counter is negative.
void addActiveRumorCounter(std::int32_t id, std::int32_t delta);
bool hasNoActiveRumor();

// The day change: every positive delay lowered by the days, not below 0.
void advanceRumorDelays(std::int32_t days);
std::int32_t rumorDelay(std::int32_t id);

std::int16_t rumorStatus(std::int32_t id);
void setRumorStatus(std::int32_t id, std::int16_t value);
bool isRumorDone(std::int32_t id);
// Appends the active ids in slot order whose status is 'status' (all with -1).
void collectActiveRumors(std::vector<std::int32_t>& out, std::int32_t status);
// Appends the ids 0..493 in order whose status is 'status' (all with -1); with registeredOnly
// only those whose row is registered.
void collectRumorsByStatus(std::vector<std::int32_t>& out, std::int32_t status,
                           bool registeredOnly);

// New game: everything 0, then every slot's id, end day and counter -1.
void resetRumors();
