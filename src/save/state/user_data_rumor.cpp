// The user data's rumor record and its rules.
#include "save/state/user_data_rumor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "save/state/day_change_seams.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_services.h"

namespace {

// Keeps the single rumor record and the rules that change it: an offer fills a slot, removal
// closes the gap and starts the delay, and the day change counts delays down. Table rows are
// fetched from the user-data services when needed and are not stored here. Functions that take an
// id check its range before using it as an index.
RumorRecord g_rumorRecord{};

bool rumorIdValid(std::int32_t id) { return id >= 0 && id < kRumors; }

// Leaves spare as it is; only resetRumors clears it.
void emptyRumorSlot(ActiveRumorSlot& slot) {
    slot.id = -1;
    slot.endDay = -1;
    slot.counter = -1;
}

ActiveRumorSlot* activeRumorSlot(std::int32_t id) {
    const std::int32_t s = activeRumorSlotOf(id);
    return s >= 0 ? &g_rumorRecord.slots[s] : nullptr;
}

}  // namespace

RumorRecord& userDataRumor() { return g_rumorRecord; }

bool addActiveRumor(std::int32_t id) {
    if (!rumorIdValid(id)) return false;
    RumorTableRow row;
    if (!userDataWorldServices().rumorRow(id, row)) return false;
    for (ActiveRumorSlot& slot : g_rumorRecord.slots) {
        if (slot.id != -1) continue;
        slot.id = id;
        // On day 20 a deadline of 10 gives end day 30.
        slot.endDay = getCalendarDay() + row.deadline;
        slot.counter = row.count;
        return true;
    }
    return false;
}

bool removeActiveRumor(std::int32_t id, bool force) {
    const std::int32_t s = activeRumorSlotOf(id);
    if (s < 0) return false;
    ActiveRumorSlot* slots = g_rumorRecord.slots;
    // Moves whole slots, spare included, so the occupied ones stay first: removing 5 from {4, 5,
    // 6, 8, -1, -1} gives {4, 6, 8, -1, -1, -1}.
    for (std::int32_t i = s; i + 1 < kActiveRumorSlots; ++i) slots[i] = slots[i + 1];
    emptyRumorSlot(slots[kActiveRumorSlots - 1]);
    // A slot was found, so the id has passed the range check and can index the delays.
    std::int32_t& delay = g_rumorRecord.delays[id];
    // Written first so that it stands when the table has no row, or when the rumor neither comes
    // back nor is forced.
    delay = -1;
    RumorTableRow row;
    if (userDataWorldServices().rumorRow(id, row) && (force || row.redo)) delay = row.interval;
    return true;
}

std::int32_t activeRumorSlotOf(std::int32_t id) {
    // Also keeps -1 from matching an empty slot and being reported as active.
    if (!rumorIdValid(id)) return -1;
    for (std::int32_t s = 0; s < kActiveRumorSlots; ++s) {
        if (g_rumorRecord.slots[s].id == id) return s;
    }
    return -1;
}

std::int32_t activeRumorEndDay(std::int32_t id) {
    const ActiveRumorSlot* slot = activeRumorSlot(id);
    return slot != nullptr ? slot->endDay : 0;
}

std::int32_t activeRumorCounter(std::int32_t id) {
    const ActiveRumorSlot* slot = activeRumorSlot(id);
    return slot != nullptr ? slot->counter : 0;
}

void addActiveRumorEndDay(std::int32_t id, std::int32_t days) {
    ActiveRumorSlot* slot = activeRumorSlot(id);
    if (slot != nullptr && slot->endDay >= 0) slot->endDay += days;
}

void addActiveRumorCounter(std::int32_t id, std::int32_t delta) {
    ActiveRumorSlot* slot = activeRumorSlot(id);
    // Stopping at 0 matters because a negative counter is no longer changed: 3 with delta -5
    // becomes 0, not -2.
    if (slot != nullptr && slot->counter >= 0) slot->counter = std::max(0, slot->counter + delta);
}

bool hasNoActiveRumor() {
    return std::all_of(std::begin(g_rumorRecord.slots), std::end(g_rumorRecord.slots),
                       [](const ActiveRumorSlot& slot) { return slot.id == -1; });
}

void advanceRumorDelays(std::int32_t days) {
    noteDayChangeStep(DayChangeStep::rumorDelayAdvance, days);
    for (std::int32_t& delay : g_rumorRecord.delays) {
        // Passes over -1, which must not turn into 0, and delays that have already run out.
        if (delay <= 0) continue;
        // Widened so the subtraction cannot overflow: 3 less 5 days is -2, stored as 0, and a
        // large negative day count ends at INT32_MAX.
        const std::int64_t lowered = static_cast<std::int64_t>(delay) - days;
        delay = static_cast<std::int32_t>(std::clamp<std::int64_t>(lowered, 0, INT32_MAX));
    }
}

std::int32_t rumorDelay(std::int32_t id) { return rumorIdValid(id) ? g_rumorRecord.delays[id] : 0; }

std::int16_t rumorStatus(std::int32_t id) {
    return rumorIdValid(id) ? g_rumorRecord.status[id] : 0;
}

void setRumorStatus(std::int32_t id, std::int16_t value) {
    if (rumorIdValid(id)) g_rumorRecord.status[id] = value;
}

bool isRumorDone(std::int32_t id) {
    return rumorIdValid(id) && rumorStatus(id) == kRumorStatusDone;
}

void collectActiveRumors(std::vector<std::int32_t>& out, std::int32_t status) {
    for (const ActiveRumorSlot& slot : g_rumorRecord.slots) {
        // Skips empty slots as well as ids outside the table, before the id indexes the statuses.
        if (!rumorIdValid(slot.id)) continue;
        if (status == -1 || g_rumorRecord.status[slot.id] == status) out.push_back(slot.id);
    }
}

void collectRumorsByStatus(std::vector<std::int32_t>& out, std::int32_t status,
                           bool registeredOnly) {
    UserDataWorldServices& services = userDataWorldServices();
    for (std::int32_t id = 0; id < kRumors; ++id) {
        if (status != -1 && g_rumorRecord.status[id] != status) continue;
        if (registeredOnly) {
            RumorTableRow row;
            // An id without a row counts as not registered.
            if (!services.rumorRow(id, row) || !row.registered) continue;
        }
        out.push_back(id);
    }
}

void resetRumors() {
    // Has to come before the slots are emptied: an id of 0 would mean rumor 0 is active. Delays
    // stay 0 here, not -1.
    std::memset(&g_rumorRecord, 0, sizeof g_rumorRecord);
    for (ActiveRumorSlot& slot : g_rumorRecord.slots) emptyRumorSlot(slot);
}
