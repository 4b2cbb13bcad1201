// The achievement manager over tables read from coded fixtures: an object for every id (also
// without a row), dispatch to main and free listeners, the place and open gates, evaluation and
// unlock with its nested kind-0 dispatch before the reward, and suppression.
#include "save/achievement/achievement_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/tables/tag_tables.h"
#include "save/achievement/achievement_base.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "save/achievement/achievement_table_test_support.h"
#include "save/achievement/reward_bundles.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"
#include "save/state/seam_call_log.h"
#include "save/state/user_data_money.h"
#include "system/files/data/coded_file_test_support.h"

namespace {

using achievement_test::AchievementFixture;
using achievement_test::achievementTag;
using achievement_test::tagOf;
using achievement_test::workCondTag;

// Condition types whose classes the tests lean on: a plain count on kind 33, the money value
// check on kind 34 and the achievement-clear check on kind 0.
constexpr std::int32_t kManagerPlainCount = 95;
constexpr std::int32_t kManagerMoneyAtLeast = 88;
constexpr std::int32_t kManagerClearOf = 0;
// Ids below 400 are written to the main file and the rest to the free file, so ids such as 700,
// 800 and 900 are free achievements here.
constexpr std::int32_t kManagerMainRows = 400;

// Stands in for the field the player is in. With world false both getters report -1 whatever map
// and area hold, so a test can leave a matching place set and still have no place.
class ManagerTestWorld : public ClockWorldServices {
public:
    bool fieldWorldExists() override { return world; }
    std::int32_t currentFieldMapId() override { return world ? map : -1; }
    std::int32_t currentFieldAreaIndex() override { return world ? area : -1; }

    bool world = false;
    std::int32_t map = -1;
    std::int32_t area = -1;
};

// Sends an event with nothing but its kind set. The first call of instance() builds the manager,
// so the table has to be filled before this is used.
void managerDispatch(std::int32_t kind) {
    AchievementEvent event;
    event.kind = kind;
    AchievementManager::instance().dispatchEvent(event);
}

// Value 0 of the record is work0, the counter that the plain count condition raises.
std::int32_t managerWork(std::int32_t id) { return getAchievementValue(id, 0); }

// A row counting kind-33 events up to the goal.
void managerCountRow(AchievementFixture& fixture, std::int32_t id, std::int32_t goal) {
    // Goals are column text in the fixture, since the table turns them back into numbers when it
    // loads.
    fixture[id].workCond = workCondTag(kManagerPlainCount);
    fixture[id].prm[0] = std::to_string(goal);
}

class AchievementManagerTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        // Both singletons outlive a test, so each test starts by dropping them. Otherwise
        // instance() would hand back objects built from the rows of the test before.
        AchievementManager::destroy();
        AchievementTable::destroy();
        z64test::RootFolderTest::SetUp();
        savedMoney = getMoney();
        clearAchievementRecords();
        resetEventProgress();
        // The silent setter is used because setEventFlag also evaluates every achievement. With
        // this flag at 0 the free listeners hear events.
        setEventFlagSilently(kEventFlagIsMainMission, 0);
        clearAppliedBonuses();
        setClockWorldServices(&world);
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture, so it is taken back before
        // the fixture goes away.
        setClockWorldServices(nullptr);
        // Restoring the money reports a change that achievements listen to. Suppressing the
        // manager first keeps that change from unlocking anything or granting a reward during
        // clean-up.
        AchievementManager::instance().suppressed = true;
        setMoney(savedMoney);
        AchievementManager::destroy();
        AchievementTable::destroy();
        clearAchievementRecords();
        resetEventProgress();
        clearAppliedBonuses();
        clearSeamCalls();
        z64test::RootFolderTest::TearDown();
    }
    // The fixture's files read and the manager built from them.
    AchievementManager& build(const AchievementFixture& fixture,
                              std::int32_t mainRows = kManagerMainRows) {
        // The order matters: files, then table, then manager. The first instance() call builds the
        // achievement objects from the rows present at that moment, so rows loaded later would not
        // be seen without a rebuild.
        fixture.write(folder, mainRows);
        EXPECT_TRUE(AchievementTable::instance()->load());
        AchievementManager& manager = AchievementManager::instance();
        // Drops what was logged up to here, so a test that reads the log finds its own calls
        // first.
        clearSeamCalls();
        return manager;
    }

    // Must live as long as it is registered with the clock services, from SetUp to TearDown.
    ManagerTestWorld world;
    std::int32_t savedMoney = 0;
};

TEST_F(AchievementManagerTest, EveryIdGetsAnObjectAndMissingOrEmptyRowsCountNothing) {
    // Ten rows only; row 2 counts, row 5 has a reward and a goal but no condition.
    AchievementFixture fixture(10);
    managerCountRow(fixture, 2, 1);
    fixture[5].bonus = tagOf(vantor::TagList::Bonus, 9);
    fixture[5].prm[0] = "1";
    AchievementManager& manager = build(fixture, 5);
    // The table has 10 rows but the manager still holds 1023 objects, because an id without a row
    // reads as a row whose tags are all -1.
    ASSERT_EQ(manager.achievements().size(), static_cast<std::size_t>(kAchievementCount));
    for (std::int32_t id = 0; id < kAchievementCount; ++id) {
        ASSERT_NE(manager.achievement(id), nullptr) << id;
        EXPECT_EQ(manager.achievement(id)->id(), id);
    }
    EXPECT_EQ(manager.achievement(-1), nullptr);
    EXPECT_EQ(manager.achievement(kAchievementCount), nullptr);
    // Value 4 is the event kind listened to: 33 for a plain count, and -1 for a row without a
    // condition, whether the row exists (5) or not (500).
    EXPECT_EQ(getAchievementValue(2, 4), 33);
    EXPECT_EQ(getAchievementValue(5, 4), -1);
    EXPECT_EQ(getAchievementValue(500, 4), -1);

    // Runs through the kinds 0 to 37. Kind 33 comes once and takes row 2 to its goal of 1.
    for (std::int32_t kind = 0; kind <= 37; ++kind) managerDispatch(kind);
    manager.evaluateAll();
    EXPECT_EQ(getAchievementState(2), kAchievementUnlocked);
    // Nothing counted; an empty goal reads -1, so the count is capped there.
    for (const std::int32_t id : {5, 9, 10, 500, kAchievementCount - 1}) {
        EXPECT_EQ(managerWork(id), 0) << id;
        EXPECT_EQ(getAchievementState(id), kAchievementOpen) << id;
        // Row 5 has a goal of 1, so 0 of 1 gives 0. The other ids have an empty goal and end at
        // -10000.
        EXPECT_EQ(getAchievementProgress(id), id == 5 ? 0 : -10000) << id;
    }
    // Row 5 is the one row with a bonus and it never unlocks, while row 2 unlocks without a bonus.
    EXPECT_TRUE(appliedBonuses().empty());
}

TEST_F(AchievementManagerTest, AKindWithoutListenersChangesNothing) {
    AchievementFixture fixture;
    managerCountRow(fixture, 0, 2);
    managerCountRow(fixture, 800, 2);
    AchievementManager& manager = build(fixture);
    // Copied after the build, because building stores the event kinds in these records and would
    // otherwise show up as a difference.
    const AchievementBlock before = achievementBlock();
    // -1 is also the kind stored for achievements without a condition, so this checks that such an
    // event does not reach them.
    for (const std::int32_t kind : {24, 36, 38, -1}) managerDispatch(kind);
    EXPECT_EQ(std::memcmp(&before, &achievementBlock(), sizeof before), 0);
    EXPECT_EQ(manager.dispatchedCount(), 4);
    // One main (0) and one free (800) achievement count the same event, which shows that the
    // listeners were there all along.
    managerDispatch(33);
    EXPECT_EQ(managerWork(0), 1);
    EXPECT_EQ(managerWork(800), 1);
}

TEST_F(AchievementManagerTest, TheMainMissionFlagSilencesFreeListenersButNotEvaluateAll) {
    AchievementFixture fixture;
    managerCountRow(fixture, 0, 3);
    managerCountRow(fixture, 700, 3);
    // One money achievement on each side, 1 in the main file and 701 in the free file, both asking
    // for at least 1.
    for (const std::int32_t id : {1, 701}) {
        fixture[id].workCond = workCondTag(kManagerMoneyAtLeast);
        fixture[id].prm[0] = "1";
    }
    build(fixture);
    setEventFlagSilently(kEventFlagIsMainMission, 1);
    // Starts below the goal, so that the later setMoney(100) is a real change that crosses it.
    setMoney(0);
    managerDispatch(33);
    EXPECT_EQ(managerWork(0), 1);
    EXPECT_EQ(managerWork(700), 0);
    // A money change advances the main achievement only.
    setMoney(100);
    EXPECT_EQ(getAchievementState(1), kAchievementUnlocked);
    EXPECT_EQ(getAchievementState(701), kAchievementOpen);
    EXPECT_EQ(getAchievementProgress(701), 0);

    setEventFlagSilently(kEventFlagIsMainMission, 0);
    // With the flag back at 0 the same event reaches both lists: id 0 goes from 1 to 2 and id 700
    // from 0 to 1.
    managerDispatch(33);
    EXPECT_EQ(managerWork(0), 2);
    EXPECT_EQ(managerWork(700), 1);

    // The free one reaches its goal without hearing an event; a flag change evaluates it.
    setEventFlagSilently(kEventFlagIsMainMission, 1);
    // Writing the record directly sends no event, so 700 now stands at 3 of 3 and is still open.
    setAchievementValue(700, 0, 3);
    managerDispatch(33);
    EXPECT_EQ(getAchievementState(700), kAchievementOpen);
    // Unlike the silent setter this one leads to evaluateAll, which walks the ids and not the
    // listener lists, so the flag that silences free listeners does not hold 700 back.
    setEventFlag(20, 1);
    EXPECT_EQ(getAchievementState(700), kAchievementUnlocked);
}

TEST_F(AchievementManagerTest, MapAndAreaGatesNeedAFieldWorldInThePlace) {
    AchievementFixture fixture;
    managerCountRow(fixture, 0, 10);
    fixture[0].map = tagOf(vantor::TagList::FieldMap, 12);
    managerCountRow(fixture, 1, 10);
    fixture[1].area = tagOf(vantor::TagList::FieldArea, 3);
    managerCountRow(fixture, 2, 10);  // no gate
    AchievementManager& manager = build(fixture);

    struct Case {
        bool world;
        std::int32_t map, area;
        bool mapCounts, areaCounts;
    };
    // The first case has the right map and area but no field world, so neither gate opens. The
    // next ones match nothing, the map only, the area only, and both.
    const Case cases[] = {
        {false, 12, 3, false, false}, {true, 11, 2, false, false}, {true, 12, 2, true, false},
        {true, 11, 3, false, true},   {true, 12, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world << " " << c.map << " " << c.area);
        // Counters start from 0 in each case, so the expected value is 1 or 0 and no case depends
        // on the one before.
        for (const std::int32_t id : {0, 1, 2}) setAchievementValue(id, 0, 0);
        world.world = c.world;
        world.map = c.map;
        world.area = c.area;
        managerDispatch(33);
        EXPECT_EQ(managerWork(0), c.mapCounts ? 1 : 0);
        EXPECT_EQ(managerWork(1), c.areaCounts ? 1 : 0);
        EXPECT_EQ(managerWork(2), 1);
    }
    // Evaluation is gated too: at its goal the map achievement waits for its map.
    setAchievementValue(0, 0, 10);
    // Stored progress is zeroed so that the next check can tell a skipped evaluation from one that
    // wrote full progress. A stored 10000 would also unlock without asking the gates.
    setAchievementProgress(0, 0);
    // world.map still holds 12 from the last case, but without a world the getter answers -1 and
    // the map gate stays shut.
    world.world = false;
    manager.evaluateAll();
    EXPECT_EQ(getAchievementProgress(0), 0);
    EXPECT_EQ(getAchievementState(0), kAchievementOpen);
    world.world = true;
    world.map = 12;
    manager.evaluateAll();
    EXPECT_EQ(getAchievementState(0), kAchievementUnlocked);
}

TEST_F(AchievementManagerTest, StartEndAndAchievementGatesOpenAndClose) {
    // Achievements 900 and 901 have no condition of their own, so their states stay as each case
    // sets them.
    constexpr std::int32_t kStart = 40, kEnd = 41, kNeeded = 900, kExcluded = 901;
    AchievementFixture fixture;
    for (const std::int32_t id : {0, 1, 2, 3}) managerCountRow(fixture, id, 10);
    fixture[0].startEv = tagOf(vantor::TagList::Event, kStart);
    fixture[1].endEv = tagOf(vantor::TagList::Event, kEnd);
    fixture[2].condAc = achievementTag(kNeeded);
    fixture[3].condAcNot = achievementTag(kExcluded);
    build(fixture);

    struct Case {
        bool startRun, endRun;
        std::int32_t neededState, excludedState;
        bool counts[4];
    };
    // An end event that has run closes its achievement, and a start event that has not run keeps
    // it shut. For the two achievement gates just state 2 (unlocked) counts: in the last case
    // closed (4) does not satisfy the needed one and pending (1) does not trip the excluded one.
    const Case cases[] = {
        {false, false, 0, 0, {false, true, false, true}},
        {true, true, 2, 2, {true, false, true, false}},
        {true, false, 4, 1, {true, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.startRun << c.endRun << c.neededState << c.excludedState);
        for (const std::int32_t id : {0, 1, 2, 3}) setAchievementValue(id, 0, 0);
        // The run flags are written straight into the progress block, so opening or closing a gate
        // sends no event that could disturb the counts.
        eventProgress().execFlag[kStart] = c.startRun ? 1 : 0;
        eventProgress().execFlag[kEnd] = c.endRun ? 1 : 0;
        setAchievementState(kNeeded, c.neededState);
        setAchievementState(kExcluded, c.excludedState);
        managerDispatch(33);
        for (const std::int32_t id : {0, 1, 2, 3})
            EXPECT_EQ(managerWork(id), c.counts[id] ? 1 : 0) << id;
    }
}

TEST_F(AchievementManagerTest, AchievementGatesOutsideTheTableNameNoGate) {
    // Rows are appended by hand here because a tag in a file could not name an id outside the
    // table.
    AchievementTable& table = *AchievementTable::instance();
    AchievementRow row;
    row.isMain = 1;
    row.workCond = kManagerPlainCount;
    row.prm[0] = 10;
    // 1023 is one past the last id. The state of such an id reads 0, not unlocked, so if the gate
    // were applied, row 0 could never count.
    row.condAc = kAchievementCount;
    table.appendRow(row);
    // The same row object is used again, so condAc is reset to leave condAcNot as the single odd
    // gate of row 1.
    row.condAc = -1;
    row.condAcNot = -7;
    table.appendRow(row);
    // The first call builds the objects, so it has to come after both rows are in the table.
    AchievementManager::instance();
    managerDispatch(33);
    EXPECT_EQ(managerWork(0), 1);
    EXPECT_EQ(managerWork(1), 1);
}

TEST_F(AchievementManagerTest, PendingOrStoredFullProgressUnlocksWithoutItsGates) {
    AchievementFixture fixture;
    for (const std::int32_t id : {10, 11, 12}) {
        managerCountRow(fixture, id, 5);
        fixture[id].startEv = tagOf(vantor::TagList::Event, 40);  // never run here
        // Bonus is id - 3, so rewards 7, 8 and 9 tell in the result list which achievement paid
        // out.
        fixture[id].bonus = tagOf(vantor::TagList::Bonus, id - 3);
    }
    AchievementManager& manager = build(fixture);
    setAchievementState(10, kAchievementPending);
    setAchievementProgress(11, 10000);
    // One below full, so the stored value does not unlock it. Its start gate is shut as well,
    // which is why the 9999 is still there after the evaluation.
    setAchievementProgress(12, 9999);
    manager.evaluateAll();
    EXPECT_EQ(getAchievementState(10), kAchievementUnlocked);
    EXPECT_EQ(getAchievementState(11), kAchievementUnlocked);
    EXPECT_EQ(getAchievementState(12), kAchievementOpen);
    EXPECT_EQ(getAchievementProgress(12), 9999);
    // Rewards come in id order, 10 then 11. The 9 of id 12 is absent.
    EXPECT_EQ(appliedBonuses(), (std::vector<std::int32_t>{7, 8}));
    // Unlocked is final.
    manager.evaluateAll();
    EXPECT_EQ(appliedBonuses().size(), 2u);
}

TEST_F(AchievementManagerTest, AnUnlockDispatchesKindZeroBeforeItsRewardSoWaitersUnlockFirst) {
    // The ids are in ascending order on purpose: 22 comes after 20 among the kind-33 listeners, so
    // the gate on 20 is already open when the event gets to it.
    constexpr std::int32_t kFirst = 20, kWaiter = 21, kGated = 22;
    constexpr std::int32_t kFirstBonus = 3, kWaiterBonus = 4;
    AchievementFixture fixture;
    managerCountRow(fixture, kFirst, 1);
    fixture[kFirst].bonus = tagOf(vantor::TagList::Bonus, kFirstBonus);
    fixture[kWaiter].workCond = workCondTag(kManagerClearOf);
    fixture[kWaiter].prm[0] = achievementTag(kFirst);
    fixture[kWaiter].bonus = tagOf(vantor::TagList::Bonus, kWaiterBonus);
    // Opens when the first one unlocks, within the same dispatch.
    managerCountRow(fixture, kGated, 1);
    fixture[kGated].condAc = achievementTag(kFirst);
    build(fixture);

    // A single event does it all. 20 reaches its goal and dispatches kind 0 from inside the
    // kind-33 dispatch, 21 hears that and unlocks, and then 22 counts the same kind-33 event.
    managerDispatch(33);
    EXPECT_EQ(getAchievementState(kFirst), kAchievementUnlocked);
    EXPECT_EQ(getAchievementState(kWaiter), kAchievementUnlocked);
    EXPECT_EQ(getAchievementState(kGated), kAchievementUnlocked);
    // The waiter's reward is first because the nested dispatch has finished before the outer
    // unlock applies its own.
    EXPECT_EQ(appliedBonuses(), (std::vector<std::int32_t>{kWaiterBonus, kFirstBonus}));

    // The order of effects: the kind-33 event, the first one's change and unlock reports, the
    // waiter's unlock report and reward, then the first one's reward.
    const std::vector<SeamCall> calls = seamCalls();
    std::vector<std::string> order;
    for (const SeamCall& call : calls) order.push_back(call.name + std::to_string(call.value));
    const std::vector<std::string> expected = {
        "dispatchEvent33", "dispatchEvent1", "dispatchEvent0", "dispatchEvent0",
        "applyBonus4",     "dispatchEvent1", "applyBonus3"};
    // Guards the range below, which takes seven entries from the start of the log.
    ASSERT_GE(order.size(), expected.size());
    // Just the first seven calls are compared, since the unlock of 22 adds more after them.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7), expected);
}

TEST_F(AchievementManagerTest, ClearingTheRecordsKeepsTheEventKinds) {
    AchievementFixture fixture;
    managerCountRow(fixture, 0, 1);
    fixture[1].workCond = workCondTag(kManagerMoneyAtLeast);
    build(fixture);
    managerDispatch(33);
    setAchievementMessageShown(7);
    ASSERT_EQ(getAchievementState(0), kAchievementUnlocked);
    // Done while the manager is alive. The listeners stay registered, so their event kinds have to
    // survive the clearing or records and lists would disagree.
    clearAchievementRecords();
    EXPECT_EQ(getAchievementState(0), 0);
    EXPECT_EQ(getAchievementProgress(0), 0);
    EXPECT_EQ(managerWork(0), 0);
    EXPECT_EQ(getAchievementValue(0, 4), 33);
    EXPECT_EQ(getAchievementValue(1, 4), 34);
    // Id 2 has no condition, so its kind was -1 from the build and stays so.
    EXPECT_EQ(getAchievementValue(2, 4), -1);
    EXPECT_FALSE(isAchievementMessageShown(7));
}

TEST_F(AchievementManagerTest, SuppressedStopsDispatchAndEvaluationUntilARebuild) {
    AchievementFixture fixture;
    managerCountRow(fixture, 0, 5);
    managerCountRow(fixture, 1, 5);
    AchievementManager& manager = build(fixture);
    // A pending achievement unlocks at the next evaluation without any gate, so it shows clearly
    // whether evaluateAll did something.
    setAchievementState(1, kAchievementPending);
    manager.suppressed = true;
    managerDispatch(33);
    manager.evaluateAll();
    EXPECT_EQ(managerWork(0), 0);
    EXPECT_EQ(getAchievementState(1), kAchievementPending);
    // Still seen by the test counters.
    EXPECT_EQ(manager.dispatchedCount(), 1);
    EXPECT_EQ(manager.evaluationCount(), 1);
    // A rebuild makes new objects and lifts the suppression but leaves the records alone, so the
    // pending state set above is still there for the next evaluation.
    manager.rebuild();
    EXPECT_FALSE(manager.suppressed);
    manager.evaluateAll();
    EXPECT_EQ(getAchievementState(1), kAchievementUnlocked);
}

}  // namespace
