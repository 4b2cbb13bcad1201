// The gimmick core's life of a visit: its one instance, building a map's gimmicks from the
// placements and the stored states, the placing rules (chance, window, leader, respawn day, work
// flags), the daily respawn, the states written back to the user data, clearing and rebuilding.
#include "field/gimmick/gimmick_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "save/state/field_state.h"
#include "save/state/game_clock.h"

namespace gimmick_core_test {

using namespace gimmick_core_test_support;

// Runs without the fixture, so it destroys first: an instance left by an earlier test would make
// the null check fail. It ends with no instance, and the fixture creates its own in setUp.
TEST(GimmickCore, ExistsBetweenCreateAndDestroy) {
    FMGimmickCore::destroy();
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
    FMGimmickCore::create();
    FMGimmickCore* core = FMGimmickCore::instance();
    ASSERT_NE(core, nullptr);
    FMGimmickCore::create();  // keeps the existing one
    EXPECT_EQ(FMGimmickCore::instance(), core);
    FMGimmickCore::destroy();
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
}

// Ids follow the order of the add calls, so box i has id i. The test reads the built list straight
// after createMapGimmicks, before a daily respawn or a placing could change what was restored.
TEST_F(GimmickCoreTest, StoredStatesComeBackOnlyWithTheKeepStateByteAndBelowId32) {
    // 34 boxes: all but box 1 keep their state; every stored entry says opened (state 2),
    // inactive and hidden, on day 0.
    for (std::int32_t i = 0; i < 34; ++i) add(kBox, static_cast<float>(i), 0.0f).keepState = 1;
    // Box 1 still gets a stored entry below. Only its keep-state byte differs, so finding defaults
    // on it proves that the entry was ignored.
    placements[1].keepState = 0;
    placements[2].revive = 1;
    commit();
    // The arguments after the id are active, visible, state and day, while a record's values hold
    // active, state, visible and day. Ids 32 and 33 lie beyond the loop and get no entry.
    for (std::int32_t id = 0; id < kFieldGimmicksPerMap; ++id)
        setFieldGimmick(kMap, id, 0, 0, 2, 0);
    setFieldGimmick(kMap, 3, 0, 1, 2, 0);  // box 3 stored as shown
    core->createMapGimmicks(kMap);

    struct Case {
        std::int32_t id;
        std::int32_t state;
        bool active;
        std::int32_t visible;
    };
    const Case cases[] = {
        {0, 2, false, 0},                                       // restored: hidden
        {1, 0, true, 1},                                        // keeps no state: defaults
        {2, 2, false, 1},                                       // the revive byte shows it
        {3, 2, false, 1}, {31, 2, false, 0}, {32, 0, true, 1},  // beyond the stored table: defaults
        {33, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const FMGimmick* gimmick = built(c.id);
        ASSERT_NE(gimmick, nullptr);
        EXPECT_EQ(gimmick->state, c.state);
        EXPECT_EQ(gimmick->active, c.active);
        EXPECT_EQ(gimmick->visible, c.visible);
    }
    // Only the shown ones are placed.
    ASSERT_TRUE(core->activateMap(kMap, -1));
    // A stored visible of 0 keeps a box off the placed list although it is built. That holds for
    // box 0 and boxes 4 to 31, 29 of the 34, which leaves the five counted below.
    EXPECT_EQ(core->findGimmick(0), nullptr);
    EXPECT_NE(core->findGimmick(2), nullptr);
    EXPECT_EQ(core->activeList().size(), 5u) << "boxes 1, 2, 3, 32 and 33";
}

// Ids run from 0 to 32, so 31 takes the last stored entry and 32 is the first without one. Both
// are opened the same way, and only the save and the new entry tell them apart.
TEST_F(GimmickCoreTest, TheThirtyThirdGimmickIsNeverStored) {
    for (std::int32_t i = 0; i < 33; ++i) add(kBox, static_cast<float>(i), 0.0f).keepState = 1;
    commit();
    enter();
    ASSERT_NE(core->findGimmick(32), nullptr);
    core->setGimmickState(31, 2, false);
    core->setGimmickState(32, 2, false);
    EXPECT_EQ(core->findGimmick(32)->state, 2);
    core->saveCurrentMapStates();
    EXPECT_EQ(getFieldGimmick(kMap, 32), nullptr);
    // Entering again deletes the built gimmicks and creates new ones, so a state can only come
    // back through the user data. Pointers taken before this call must not be used after it.
    enter();
    EXPECT_EQ(core->findGimmick(31)->state, 2) << "stored and back";
    EXPECT_EQ(core->findGimmick(32)->state, 0) << "closed again";
    EXPECT_TRUE(core->findGimmick(32)->isActive());
}

TEST_F(GimmickCoreTest, StatesWrittenToTheUserDataReadBackFieldByField) {
    add(kBox, 0.0f, 0.0f).keepState = 1;
    // The reference points into the placements vector, which the next add may reallocate. Both
    // fields are therefore set before another placement is appended.
    FMGimmickPlacement& later = add(kBox, 1.0f, 0.0f);  // built, never placed
    later.keepState = 1;
    // No event has been executed since the fixture's reset, so a window that starts at event 999
    // is still closed. The box is built and listed but not placed.
    later.windowStart = 999;
    add(kMapEffect, 2.0f, 0.0f).keepState = 1;  // never triggers: stored inactive
    add(kBox, 3.0f, 0.0f);                      // keeps no state
    commit();
    enter();
    FMGimmick* open = core->findGimmick(0);
    ASSERT_NE(open, nullptr);
    // The values are set directly and differ from each other, so two fields swapped in the save
    // would show up in the checks below.
    open->state = 7;
    open->active = false;
    open->day = 12;
    ASSERT_EQ(core->findGimmick(1), nullptr);
    FMGimmick* unplaced = built(1);
    unplaced->state = 1;
    unplaced->visible = 0;
    unplaced->day = -1;
    // The nines are markers: a slot that still reads 9 after a save was not written. Slot 1
    // belongs to the unplaced box, slot 3 to the one without the keep-state byte.
    setFieldGimmick(kMap, 1, 9, 9, 9, 9);
    setFieldGimmick(kMap, 3, 9, 9, 9, 9);

    core->saveCurrentMapStates();  // the placed ones only
    const FieldGimmickRecord* first = getFieldGimmick(kMap, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->values[0], 0);  // active
    EXPECT_EQ(first->values[1], 7);  // state
    EXPECT_EQ(first->values[2], 1);  // visible
    EXPECT_EQ(first->values[3], 12);
    EXPECT_EQ(getFieldGimmick(kMap, 1)->values[1], 9) << "not placed";
    EXPECT_EQ(getFieldGimmick(kMap, 2)->values[0], 0) << "a kind that never triggers";
    EXPECT_EQ(getFieldGimmick(kMap, 3)->values[0], 9) << "keeps no state: untouched";

    // saveStates goes over the whole list, placed or not, by kind.
    core->saveStates(kMapEffect);
    EXPECT_EQ(getFieldGimmick(kMap, 1)->values[1], 9) << "another kind";
    // -1 stands for every kind. The unplaced box is now written with the values set on it above,
    // while box 3 keeps its marker because the keep-state byte counts here as well.
    core->saveStates(-1);
    const FieldGimmickRecord* second = getFieldGimmick(kMap, 1);
    EXPECT_EQ(second->values[0], 1);
    EXPECT_EQ(second->values[1], 1);
    EXPECT_EQ(second->values[2], 0);
    EXPECT_EQ(second->values[3], -1);
    EXPECT_EQ(getFieldGimmick(kMap, 3)->values[0], 9);
}

TEST_F(GimmickCoreTest, ThePlacingRulesByDayByWorkFlagByWindowAndByLeader) {
    // The stored days in the cases lie around this one: 20 is due, 21 is not.
    setCalendarDay(20);
    // The flag cases name the flag first and the value it must have second, so {40, 3} matches
    // this setting and {40, 4} does not.
    setEventFlagSilently(40, 3);
    setEventFlagSilently(5, 7);  // the leader
    // Executing event 100 opens the window that starts at 100, while the one that starts at 101
    // stays closed. This pins the start as inclusive.
    setEventExecuted(100, true);
    struct Case {
        const char* what;
        std::int32_t kind;
        std::vector<std::int32_t> params;
        std::int32_t day;
        std::int32_t windowStart;
        std::int32_t character;
        bool placed;
    };
    const Case cases[] = {
        {"box with object due today", kBoxWithObject, {0, 0, 0, 3, 0}, 20, -1, -1, true},
        {"box with object due tomorrow", kBoxWithObject, {0, 0, 0, 3, 0}, 21, -1, -1, false},
        {"box with object, day -1", kBoxWithObject, {0, 0, 0, 3, 0}, -1, -1, -1, true},
        {"box with object, day -2", kBoxWithObject, {0, 0, 0, 3, 0}, -2, -1, -1, false},
        {"box with object without parameters", kBoxWithObject, {}, 21, -1, -1, true},
        {"exit, flag equal", kExitWithFlag, {40, 3}, 0, -1, -1, true},
        {"exit, flag differs", kExitWithFlag, {40, 4}, 0, -1, -1, false},
        {"world exit, flag differs", kWorldExitWithFlag, {40, 2}, 0, -1, -1, false},
        {"notice, flag equal", kNoticeWithFlag, {40, 3}, 0, -1, -1, true},
        {"notice, flag differs", kNoticeWithFlag, {40, 0}, 0, -1, -1, false},
        {"window open", kBox, {}, 0, 100, -1, true},
        {"window not yet open", kBox, {}, 0, 101, -1, false},
        {"the leader's", kBox, {}, 0, -1, 7, true},
        {"another leader's", kBox, {}, 0, -1, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list, so its gimmick always has id 0. The parameter
        // blocks are not cleared, and they sit in a deque, so adding one leaves pointers to the
        // earlier ones valid.
        placements.clear();
        FMGimmickPlacement& placement = add(c.kind, 0.0f, 0.0f, c.params);
        placement.keepState = 1;
        placement.windowStart = c.windowStart;
        placement.character = c.character;
        commit();
        // Stored as active, visible and closed, so nothing but the rule under test can hold the
        // gimmick back. The entry is only read because the placement has its keep-state byte set.
        setFieldGimmick(kMap, 0, 1, 1, 0, c.day);
        enter();
        EXPECT_EQ(core->findGimmick(0) != nullptr, c.placed);
    }
}

TEST_F(GimmickCoreTest, ABoxWithObjectOpenedOnDayTenComesBackOnDayThirteen) {
    // The fourth parameter is the number of days until the box returns: opened on day 10 with 3,
    // it is due on day 13.
    add(kBoxWithObject, 8.0f, 0.0f, {0, 1, 1, 3, 0}).keepState = 1;
    commit();
    setCalendarDay(10);
    enter();
    ASSERT_NE(core->findGimmick(0), nullptr);
    core->setGimmickState(0, 2, false);  // opened
    core->setRespawnDay(0);
    EXPECT_EQ(core->findGimmick(0)->day, 13);
    // Writes the opened state together with day 13. The next entry builds a new object, so the due
    // day would be lost without this save.
    core->saveCurrentMapStates();

    setCalendarDay(12);
    enter();
    EXPECT_EQ(core->findGimmick(0), nullptr) << "not placed before its day";
    // The box exists in the map's list and is only hidden, which is why built finds it and
    // findGimmick does not.
    EXPECT_EQ(built(0)->visible, 0);
    core->saveCurrentMapStates();  // nothing placed: the stored day stays

    setCalendarDay(13);
    enter();
    FMGimmick* box = core->findGimmick(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->state, 0) << "closed";
    EXPECT_TRUE(box->isActive());
    EXPECT_TRUE(box->isEnabled());
    // Day -1 means that no respawn is waiting, so the box that came back is no longer tied to day
    // 13.
    EXPECT_EQ(box->day, -1);
}

TEST_F(GimmickCoreTest, TheDailyRespawnRefillsWellsOnceTheirDayHasCome) {
    add(kWell, 0.0f, 0.0f, {0, 1, 2, 0, 0});
    add(kWell, 1.0f, 0.0f, {0, 1, 2, 0, 0});
    add(kBox, 2.0f, 0.0f);
    commit();
    setCalendarDay(5);
    enter();
    struct Case {
        std::int32_t id;
        std::int32_t day;
        bool refilled;
    };
    // On day 5 the first well is due and the second is one day early. The box is long overdue but
    // must stay as it is, because this respawn goes by kind as well as by day.
    const Case cases[] = {{0, 5, true}, {1, 6, false}, {2, 1, false}};
    for (const Case& c : cases) {
        FMGimmick* gimmick = core->findGimmick(c.id);
        ASSERT_NE(gimmick, nullptr);
        // The values are set after enter, since enter runs a daily respawn itself and would
        // already have used them up.
        gimmick->day = c.day;
        gimmick->active = false;
        gimmick->setEnabled(false, false);
    }
    core->dailyRespawn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const FMGimmick* gimmick = core->findGimmick(c.id);
        EXPECT_EQ(gimmick->active, c.refilled);
        EXPECT_EQ(gimmick->isEnabled(), c.refilled);
        EXPECT_EQ(gimmick->day, c.refilled ? -1 : c.day);
    }
}

TEST_F(GimmickCoreTest, AThirtyPercentGimmickIsPlacedOnAboutThirtyPercentOfPlacings) {
    add(kBox, 0.0f, 0.0f).chance = 30;
    add(kBox, 1.0f, 0.0f);
    commit();
    // A fixed seed makes the run repeatable, so the statistical bounds below cannot fail by chance
    // from one run to the next.
    win32::srand(12345);
    enter();
    constexpr int kPlacings = 2000;
    int placed = 0;
    int changes = 0;
    bool last = core->findGimmick(0) != nullptr;
    for (int i = 0; i < kPlacings; ++i) {
        core->rebuild(-1);  // every rebuild rolls again
        const bool now = core->findGimmick(0) != nullptr;
        if (now) ++placed;
        if (now != last) ++changes;
        last = now;
        ASSERT_NE(core->findGimmick(1), nullptr) << "the sure one always";
    }
    // The bounds are 600 plus or minus 80. The standard deviation of 2000 rolls at 30 percent is
    // about 20, so this allows nearly four of them.
    EXPECT_NEAR(placed, kPlacings * 0.3, kPlacings * 0.04);
    // Independent rolls differ from the one before with a chance of 2 * 0.3 * 0.7 = 0.42, about
    // 840 changes in 2000. The limit of 400 rules out a result that is rolled once and then
    // reused.
    EXPECT_GT(changes, kPlacings / 5) << "each placing rolls on its own";
}

TEST_F(GimmickCoreTest, AFullRebuildKeepsOnlyTheUserDataAndAKindRebuildKeepsItsStates) {
    add(kBox, 0.0f, 0.0f).keepState = 1;
    add(kBox, 1.0f, 0.0f);
    add(kMix, 2.0f, 0.0f);
    commit();
    setFieldGimmick(kMap, 0, 1, 1, 0, 0);
    enter();
    core->setGimmickState(0, 2, false);
    core->setGimmickState(1, 2, false);
    core->setGimmickState(2, 5, false);

    // Nothing was saved after the states were set, so a full rebuild falls back to the stored
    // entry for box 0 and to the defaults for the other two.
    core->rebuild(-1);
    EXPECT_EQ(core->findGimmick(0)->state, 0) << "the user data still says closed";
    EXPECT_EQ(core->findGimmick(1)->state, 0);
    EXPECT_EQ(core->findGimmick(2)->state, 0);

    core->setGimmickState(0, 2, false);
    core->setGimmickState(1, 2, false);
    core->setGimmickState(2, 5, false);
    // The address is kept to show that a rebuild of the boxes does not recreate the mix gimmick.
    // The boxes are looked up again instead, as their old pointers may be gone.
    const FMGimmick* mixBefore = core->findGimmick(2);
    core->rebuild(kBox);
    ASSERT_NE(core->findGimmick(0), nullptr);
    ASSERT_NE(core->findGimmick(1), nullptr);
    EXPECT_EQ(core->findGimmick(0)->state, 2);
    EXPECT_FALSE(core->findGimmick(0)->isActive()) << "the kept state applied";
    // Box 1 has no keep-state byte, yet its state survives: a kind rebuild carries states over in
    // memory and not through the user data.
    EXPECT_EQ(core->findGimmick(1)->state, 2);
    EXPECT_EQ(core->findGimmick(2), mixBefore) << "other kinds stay as they are";
    EXPECT_EQ(core->findGimmick(2)->state, 5);
    // Each id is placed once.
    EXPECT_EQ(core->activeList().size(), 3u);
}

TEST_F(GimmickCoreTest, ClearingRemovingAndDestroyingLeaveNothingPlacedBehind) {
    add(kBox, 0.0f, 0.0f);
    add(kMix, 1.0f, 0.0f);
    add(kBox, 2.0f, 0.0f);
    commit();
    EXPECT_FALSE(core->activateMap(kMap, -1)) << "no list before the map is built";
    enter();
    ASSERT_EQ(core->activeList().size(), 3u);

    // With false the boxes only leave the placed list and can be placed again from the map's list.
    // With true, further down, they leave the map's list too.
    core->removeKind(kBox, false);
    EXPECT_EQ(core->activeList().size(), 1u);
    EXPECT_EQ(core->getMapList(kMap)->size(), 3u) << "kept in the list";
    core->activateMap(kMap, kBox);
    EXPECT_EQ(core->activeList().size(), 3u);
    core->removeKind(kBox, true);
    EXPECT_EQ(core->getMapList(kMap)->size(), 1u);
    EXPECT_EQ(core->findGimmick(1)->kind, kMix);

    // Clearing a map that is placed takes its gimmicks out of the placed list too.
    core->clearMap(kMap);
    EXPECT_TRUE(core->activeList().empty());
    // A cleared map keeps an empty list, unlike a map that was never built, for which activateMap
    // returned false above.
    ASSERT_NE(core->getMapList(kMap), nullptr);
    EXPECT_TRUE(core->getMapList(kMap)->empty());
    enter();
    ASSERT_FALSE(core->activeList().empty());
    FMGimmickCore::destroy();  // placed gimmicks at the end of the visit
    EXPECT_EQ(FMGimmickCore::instance(), nullptr);
    FMGimmickCore::create();
    // The fixture's pointer still refers to the destroyed core, so it has to be fetched again
    // before anything else uses it.
    core = FMGimmickCore::instance();
}

}  // namespace gimmick_core_test
