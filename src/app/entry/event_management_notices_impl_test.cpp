// The ledger's notices as the program sends them: onto the field's marquee while one exists,
// nowhere otherwise; and the install that the entry makes for the run.
#include "app/entry/event_management_notices_impl.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/entry/user_data_services_impl.h"
#include "event/screen/event_management_data.h"
#include "field/data/marquee_table.h"
#include "field/hud/fm_marquee_manager.h"
#include "save/state/event_state.h"
#include "save/state/user_data_event_management.h"
#include "testing/engine_heaps.h"

namespace event_management_notices_impl_test {

// Flags a ledger entry's start event as run, collects the running entries, and then checks both
// the entries' states and the marquee's inbox. The progress flags, the ledger record and the
// marquee table are shared by the whole process, so they are reset around each test. The notices
// are installed by a member, before SetUp runs.
class EventManagementNoticesImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEventProgress();
        userDataEventManagement() = EventManagementRecord{};
        MarqueeTable* table = MarqueeTable::instance();
        ASSERT_NE(table, nullptr);
        // With -1 in both event fields no progress flag closes the window; the last test puts
        // event 8 in the second field to close it.
        table->entryOf(kEventManagementNoticeKind) = {-1, -1, "Now on: %s", 10};
    }
    void TearDown() override {
        EventManagementData::destroy();
        MarqueeTable::destroy();
        userDataEventManagement() = EventManagementRecord{};
        resetEventProgress();
    }

    // Declared first, so the heaps are built before the other members and destroyed after them;
    // TearDown runs earlier still, while all three exist.
    z64test::ScopedEngineHeaps heaps{1u << 20};
    ScopedUserDataWorldServices userData;
    ScopedEventManagementNotices notices;
};

TEST_F(EventManagementNoticesImplTest, InstallsForItsScope) {
    EXPECT_TRUE(eventManagementNoticesInstalled());
    {
        const ScopedEventManagementNotices inner;
        EXPECT_TRUE(eventManagementNoticesInstalled());
    }
    // Installs are not counted: the inner scope's end clears the sink although the fixture's own
    // scope is still open.
    EXPECT_FALSE(eventManagementNoticesInstalled());
    installEventManagementNotices();
    EXPECT_TRUE(eventManagementNoticesInstalled());
}

TEST_F(EventManagementNoticesImplTest, StartedEntriesArePostedToTheMarqueeWhileOneExists) {
    EventManagementEntry a;
    a.index = 0;
    a.group = 0;
    a.title = "Chain 1";
    a.startEvent = 3;
    EventManagementEntry b = a;
    b.index = 1;
    b.title = "Chain 2";
    EventManagementData::instance().setEntries({a, b});
    EventManagementData::instance().setGroupTitles({"Story"});
    // Entry b was copied from a, so this single flag starts both.
    eventProgress().execFlag[3] = 1;

    // No field: the notices are dropped, the entries still count as announced.
    ASSERT_TRUE(hasRunningEventManagement());
    collectRunningEventManagement();
    EXPECT_EQ(eventManagementState(0), kEventManagementAnnounced);

    // The first collection left the entries announced; setting them back to opened lets them be
    // collected again, now with a marquee to receive the notices.
    setEventManagementState(0, kEventManagementOpened);
    setEventManagementState(1, kEventManagementOpened);
    FMMarqueeManager marquee;
    ASSERT_TRUE(hasRunningEventManagement());
    collectRunningEventManagement();
    // Posted in index order as {key 4, the entry, kind 4}; the inbox keeps their order.
    ASSERT_EQ(marquee.inbox().size(), 2u);
    for (std::int32_t i = 0; i < 2; ++i) {
        const FMMarqueeMessage& m = *marquee.inbox()[static_cast<std::size_t>(i)];
        EXPECT_EQ(m.key, 4);
        EXPECT_EQ(m.value, i);
        EXPECT_EQ(m.kind, 4);
    }
    const FMMarqueeMessage& second = *marquee.inbox()[1];
    // The name joins the group title and the entry title, "Story" and "Chain 2", and takes the
    // place of %s in the table's line.
    EXPECT_EQ(
        FMMarqueeManager::lineOf(second.key, FMMarqueeManager::nameOf(second.kind, second.value)),
        "Now on: Story Chain 2");
}

TEST_F(EventManagementNoticesImplTest, ANoticeOutsideTheKeysWindowIsNotPosted) {
    MarqueeTable::instance()->entryOf(kEventManagementNoticeKind) = {-1, 8, "Now on: %s", 10};
    EventManagementEntry a;
    a.index = 0;
    a.title = "Chain 1";
    a.startEvent = 3;
    EventManagementData::instance().setEntries({a});
    eventProgress().execFlag[3] = 1;
    eventProgress().execFlag[8] = 1;  // the window has closed
    FMMarqueeManager marquee;
    ASSERT_TRUE(hasRunningEventManagement());
    collectRunningEventManagement();
    EXPECT_TRUE(marquee.inbox().empty());
    // The entry counts as announced even though its notice was dropped.
    EXPECT_EQ(eventManagementState(0), kEventManagementAnnounced);
}

}  // namespace event_management_notices_impl_test
