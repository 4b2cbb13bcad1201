// The rumor record (active slots, delays, statuses) and the event-management states.
#include "save/state/user_data_rumor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_services_test_support.h"

namespace {

// Drives the rumor record through offers, removals, day changes, statuses and collections, and
// then the event-management states through their start and end events. Scripted services supply
// rumor rows for ids 0 to 9 only, so higher ids serve as rumors without a row. Expected numbers
// follow from those rows and from the calendar day at the time of the offer.
class RumorStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::int32_t id = 0; id < 10; ++id) {
            // Odd ids come back by themselves.
            services.rumors[id] = RumorTableRow{3, 10, 7 + id, id % 2 == 1, id < 5};
        }
        resetRumors();
        resetCalendar();
        resetEventProgress();
    }
    void TearDown() override {
        // Runs while the scripted services are still installed, as fixture members are destroyed
        // after TearDown.
        resetRumors();
        resetEventManagement();
        resetEventProgress();
    }

    static std::vector<std::int32_t> slotIds() {
        std::vector<std::int32_t> ids;
        for (const ActiveRumorSlot& slot : userDataRumor().slots) ids.push_back(slot.id);
        return ids;
    }

    ScriptedUserDataServices services;
    // Declared after services, so it is destroyed first and the installed pointer does not outlive
    // the object.
    ScopedUserDataServices scope{services};
};

TEST_F(RumorStateTest, OffersTakeTheFirstEmptySlotAndASeventhIsRefused) {
    EXPECT_TRUE(hasNoActiveRumor());
    setCalendarDay(20);
    for (std::int32_t id = 0; id < 6; ++id) EXPECT_TRUE(addActiveRumor(id)) << id;
    EXPECT_FALSE(hasNoActiveRumor());
    // Offered on day 20 with deadline 10.
    EXPECT_EQ(activeRumorEndDay(2), 30);
    EXPECT_EQ(activeRumorCounter(2), 3);
    EXPECT_EQ(activeRumorSlotOf(5), 5);

    // A full copy, to show that the refused seventh offer changes nothing at all.
    const RumorRecord before = userDataRumor();
    EXPECT_FALSE(addActiveRumor(6));
    // The record has no padding (518 ints, then 494 16-bit statuses), so comparing bytes compares
    // values only.
    EXPECT_EQ(std::memcmp(&before, &userDataRumor(), sizeof before), 0);

    // Empties the slots, so the refusals that follow come from the id and not from a full record.
    resetRumors();
    EXPECT_FALSE(addActiveRumor(10));  // no row
    EXPECT_FALSE(addActiveRumor(494));
    EXPECT_FALSE(addActiveRumor(-1));
    EXPECT_TRUE(hasNoActiveRumor());
}

TEST_F(RumorStateTest, RemovingSlotOneOfFourMovesTheLaterSlotsUp) {
    for (const std::int32_t id : {4, 5, 6, 8}) ASSERT_TRUE(addActiveRumor(id));
    // A marker in the last slot: emptying that slot must leave spare untouched.
    userDataRumor().slots[5].spare = 77;
    EXPECT_TRUE(removeActiveRumor(5, false));
    // Rumor 5 sat in slot 1; 6 and 8 each moved up one and kept their order.
    EXPECT_EQ(slotIds(), (std::vector<std::int32_t>{4, 6, 8, -1, -1, -1}));
    EXPECT_EQ(userDataRumor().slots[3].endDay, -1);
    EXPECT_EQ(userDataRumor().slots[3].counter, -1);
    EXPECT_EQ(userDataRumor().slots[5].spare, 77);
    // 7 + 5, as odd ids have redo set.
    EXPECT_EQ(rumorDelay(5), 12);  // comes back: its interval

    EXPECT_TRUE(removeActiveRumor(4, false));
    EXPECT_EQ(rumorDelay(4), -1);  // neither forced nor coming back
    EXPECT_TRUE(removeActiveRumor(6, true));
    // Even ids do not come back by themselves; force alone sets the interval, 7 + 6.
    EXPECT_EQ(rumorDelay(6), 13);
    EXPECT_EQ(slotIds(), (std::vector<std::int32_t>{8, -1, -1, -1, -1, -1}));

    EXPECT_FALSE(removeActiveRumor(6, true));  // no longer active
    EXPECT_FALSE(removeActiveRumor(-1, true));
    EXPECT_FALSE(removeActiveRumor(494, true));
    // A rumor without a row: removed, delay -1.
    userDataRumor().slots[1] = ActiveRumorSlot{300, 1, 1, 0};
    EXPECT_TRUE(removeActiveRumor(300, true));
    EXPECT_EQ(rumorDelay(300), -1);
}

TEST_F(RumorStateTest, EndDaysCountersAndDelays) {
    ASSERT_TRUE(addActiveRumor(1));
    addActiveRumorEndDay(1, 4);
    // Day 0 after the calendar reset, plus deadline 10, plus 4.
    EXPECT_EQ(activeRumorEndDay(1), 14);
    addActiveRumorCounter(1, -5);
    // 3 - 5 would be -2 and is held at 0.
    EXPECT_EQ(activeRumorCounter(1), 0);
    // Negative values are set by hand to show that both add functions then leave them alone.
    userDataRumor().slots[0].endDay = -1;
    userDataRumor().slots[0].counter = -1;
    addActiveRumorEndDay(1, 4);
    addActiveRumorCounter(1, 4);
    EXPECT_EQ(activeRumorEndDay(1), -1);
    EXPECT_EQ(activeRumorCounter(1), -1);
    EXPECT_EQ(activeRumorEndDay(2), 0);  // not active
    EXPECT_EQ(activeRumorSlotOf(494), -1);

    std::int32_t* delays = userDataRumor().delays;
    delays[0] = -1;
    delays[1] = 0;
    delays[2] = 3;
    delays[493] = 10;
    // Delays 3 and 10 become 0 and 5, while -1 and 0 stay as they are.
    advanceRumorDelays(5);
    EXPECT_EQ(rumorDelay(0), -1);
    EXPECT_EQ(rumorDelay(1), 0);
    EXPECT_EQ(rumorDelay(2), 0);
    EXPECT_EQ(rumorDelay(493), 5);
    EXPECT_EQ(rumorDelay(494), 0);
}

TEST_F(RumorStateTest, StatusesAndTheCollections) {
    // Offered out of id order, so slot order and id order can be told apart.
    for (const std::int32_t id : {3, 1, 7}) ASSERT_TRUE(addActiveRumor(id));
    setRumorStatus(1, kRumorStatusDone);
    setRumorStatus(7, kRumorStatusDone);
    // Done but not active: only the search over all ids may return it.
    setRumorStatus(400, kRumorStatusDone);
    setRumorStatus(-1, 5);
    setRumorStatus(494, 5);
    EXPECT_TRUE(isRumorDone(1));
    EXPECT_FALSE(isRumorDone(3));
    EXPECT_FALSE(isRumorDone(-1));
    EXPECT_EQ(rumorStatus(400), kRumorStatusDone);

    // The 99 already present shows that results are appended and the vector is not cleared.
    std::vector<std::int32_t> out{99};
    collectActiveRumors(out, kRumorStatusDone);
    EXPECT_EQ(out, (std::vector<std::int32_t>{99, 1, 7}));
    out.clear();
    collectActiveRumors(out, -1);
    EXPECT_EQ(out, (std::vector<std::int32_t>{3, 1, 7}));
    out.clear();
    collectRumorsByStatus(out, kRumorStatusDone, false);
    // In id order, unlike the slot order above.
    EXPECT_EQ(out, (std::vector<std::int32_t>{1, 7, 400}));
    out.clear();
    collectRumorsByStatus(out, kRumorStatusDone, true);  // only ids 0..4 are registered
    // Rumor 7 has a row but is not registered, and 400 has no row.
    EXPECT_EQ(out, (std::vector<std::int32_t>{1}));
    out.clear();
    collectRumorsByStatus(out, -1, true);
    EXPECT_EQ(out, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    out.clear();
    collectRumorsByStatus(out, -1, false);
    EXPECT_EQ(out.size(), 494u);

    // An id read from a damaged save is passed over, never used as an index.
    userDataRumor().slots[3].id = 9999;
    out.clear();
    collectActiveRumors(out, -1);
    EXPECT_EQ(out, (std::vector<std::int32_t>{3, 1, 7}));

    resetRumors();
    EXPECT_EQ(rumorStatus(1), 0);
    // Reset leaves delays at 0, whereas -1 comes from a removal.
    EXPECT_EQ(rumorDelay(5), 0);
    for (const ActiveRumorSlot& slot : userDataRumor().slots) {
        EXPECT_EQ(slot.id, -1);
        EXPECT_EQ(slot.endDay, -1);
        EXPECT_EQ(slot.counter, -1);
        EXPECT_EQ(slot.spare, 0);
    }
}

TEST_F(RumorStateTest, EventManagementStatesFollowTheirStartAndEndEvents) {
    services.entries[0] = EventManagementEvents{10, {20, 21, 22}};
    services.entries[1] = EventManagementEvents{11, {23, 24, 25}};
    // Only one end event; the -1 places stand for none.
    services.entries[2] = EventManagementEvents{12, {26, -1, -1}};
    services.entries[136] = EventManagementEvents{13, {27, 28, 29}};
    resetEventManagement();
    for (std::int32_t i = 0; i < kEventManagementEntries; ++i) {
        EXPECT_EQ(eventManagementState(i), 0) << i;
    }

    setEventManagementState(1, kEventManagementAnnounced);
    setEventManagementState(2, kEventManagementOpened);
    setEventManagementState(136, kEventManagementAnnounced);
    // The state is stored even so, and the update below leaves it unchanged.
    setEventManagementState(5, kEventManagementAnnounced);  // no table entry
    setEventManagementState(137, 1);
    setEventManagementState(-1, 1);
    EXPECT_EQ(eventManagementState(137), 0);
    EXPECT_EQ(eventManagementState(-1), 0);

    setEventExecuted(10, true);  // entry 0 opens
    // Entry 1 is announced and its start event 11 has not run; one end event is enough to finish
    // it.
    setEventExecuted(24, true);  // entry 1's second end event
    setEventExecuted(12, true);  // entry 2 is opened already
    setEventExecuted(26, true);
    updateEventManagementStates();
    EXPECT_EQ(eventManagementState(0), kEventManagementOpened);
    EXPECT_EQ(eventManagementState(1), kEventManagementFinished);
    // End event 26 has run, yet an entry set to opened keeps that state.
    EXPECT_EQ(eventManagementState(2), kEventManagementOpened);
    // None of its events has run.
    EXPECT_EQ(eventManagementState(136), kEventManagementAnnounced);
    EXPECT_EQ(eventManagementState(5), kEventManagementAnnounced);

    // A new game's update opens what has already started.
    resetEventManagement();
    EXPECT_EQ(eventManagementState(0), kEventManagementOpened);
    // End event 24 is still executed, but from state 0 it does not finish the entry as it did from
    // announced.
    EXPECT_EQ(eventManagementState(1), 0);
    EXPECT_EQ(eventManagementState(5), 0);
}

}  // namespace
