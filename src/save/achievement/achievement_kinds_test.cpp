// The achievement kinds on rows of the table: counts against a goal, the existence check, the
// key bits, the flag and value checks, the relative count with its base, and the evaluation's
// progress arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "save/achievement/achievement_base.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "save/achievement/reward_bundles.h"
#include "save/state/event_state.h"
#include "testing/engine_heaps.h"

namespace {

// A measured current and maximum, as a condition class would report them.
struct KindsMeasure {
    std::int32_t current = 0;
    std::int32_t maximum = 0;
};

// Reports whatever the test puts in measure, which isolates the arithmetic of evaluate() from any
// counting rule.
class KindsFixedProgress : public AchievementBase {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override {
        current = measure.current;
        maximum = measure.maximum;
    }
    KindsMeasure measure;
};

// Passes the event's first parameter to matchKey and returns its answer, which is true only when a
// new bit was set; a repeated key therefore counts as no change.
class KindsKeyBits : public AchievementBitFieldCount {
public:
    bool onEvent(const AchievementEvent& event) override { return matchKey(event.i1()); }
};

// Replaces only progress(); the inherited onEvent is what the flag test exercises.
class KindsFlag : public AchievementFlagCheck {
public:
    void progress(std::int32_t& current, std::int32_t& maximum) const override {
        current = measure.current;
        maximum = measure.maximum;
    }
    KindsMeasure measure;
};

// A measured value against Prm1.
class KindsValue : public AchievementValueCheck {
public:
    using AchievementValueCheck::AchievementValueCheck;
    // compare answers 1 or 0, so with a maximum of 1 the stored progress can only be 10000 or 0.
    void progress(std::int32_t& current, std::int32_t& maximum) const override {
        current = compare(value, params()[0]);
        maximum = 1;
    }
    std::int32_t value = 0;
};

// Counts how far the watched value rose above its base, against Prm1.
class KindsRelative : public AchievementRelativeCount {
public:
    // The value the base class samples, both for its base and for work 0.
    std::int32_t currentValue() const override { return watched; }
    void progress(std::int32_t& current, std::int32_t& maximum) const override {
        // Work 0 holds the latest absolute value, not the rise, so the base has to be subtracted:
        // 47 - 40 is 7 of a goal of 10.
        current = getWork(0) - baseValue();
        maximum = params()[0];
    }
    std::int32_t watched = 0;
};

// Parameters left out become -1, which the kinds treat as an unused slot. The other row fields
// keep their defaults.
AchievementRow kindsRow(std::int32_t p1, std::int32_t p2 = -1, std::int32_t p3 = -1,
                        std::int32_t p4 = -1, std::int32_t p5 = -1) {
    AchievementRow row;
    const std::int32_t prms[5] = {p1, p2, p3, p4, p5};
    for (int i = 0; i < 5; ++i) row.prm[i] = prms[i];
    return row;
}

// Any kind with one int would do, since i1() returns the key and the tests hand the event straight
// to an achievement, without the manager's lists by kind.
AchievementEvent kindsKey(std::int32_t key) {
    AchievementEvent event;
    event.setCollectLevel(key);
    return event;
}

// The top bit of work 1 says that a base was recorded, which lets a base of 0 differ from no base.
// A base of 40 is stored as 0x80000028.
constexpr std::uint32_t kKindsBaseMark = 0x80000000u;

// The manager, the table, the records and the event progress are global, so they are cleared on
// both sides of each test to keep one test's rows and counters out of the next.
class AchievementKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AchievementManager::destroy();
        AchievementTable::destroy();
        clearAchievementRecords();
        resetEventProgress();
        // With this flag at 0 dispatchEvent goes on to the free listeners; any other value would
        // stop it after the main ones.
        setEventFlagSilently(kEventFlagIsMainMission, 0);
        clearAppliedBonuses();
    }
    // Runs before the fixture's members are destroyed, so the manager and the table are released
    // while the engine heaps still exist.
    void TearDown() override {
        AchievementManager::destroy();
        AchievementTable::destroy();
        clearAchievementRecords();
        resetEventProgress();
        clearAppliedBonuses();
    }
    // The row of the next id; answers the id.
    std::int32_t addRow(const AchievementRow& row) {
        AchievementTable* table = AchievementTable::instance();
        table->appendRow(row);
        // An id is the row's index, so a table that has just grown to 8 rows answers 7.
        return static_cast<std::int32_t>(table->size()) - 1;
    }

    z64test::ScopedEngineHeaps heaps;
};

// Progress is current * 10000 / max(maximum, 1), rounded toward zero: 3 of 4 gives 7500, 99999 of
// 100000 gives 9999 and stays open, and 7 of -2 is taken as 7 of 1, giving 70000. The achievement
// unlocks once the result reaches 10000.
TEST_F(AchievementKindsTest, ProgressIsCurrentOverMaximumWithTheMaximumAtLeastOne) {
    struct Case {
        std::int32_t current, maximum, progress;
        bool unlocks;
    };
    const Case cases[] = {
        {0, 0, 0, false},
        {5, 0, 50000, true},
        {7, -2, 70000, true},
        {3, 4, 7500, false},
        {99999, 100000, 9999, false},
        {100000, 100000, 10000, true},
        // The product needs 64 bits.
        {2000000, 3000000, 6666, false},
        {-3, 0, -30000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.maximum);
        clearAchievementRecords();
        KindsFixedProgress achievement;
        achievement.bind(addRow(kindsRow(-1)));
        achievement.measure = {c.current, c.maximum};
        achievement.evaluate();
        EXPECT_EQ(achievement.getProgress(), c.progress);
        EXPECT_EQ(achievement.getState(), c.unlocks ? kAchievementUnlocked : kAchievementOpen);
    }
}

TEST_F(AchievementKindsTest, NormalCountCapsAtItsGoalAndAnEmptyGoalNeverCompletes) {
    AchievementNormalCount seven;
    seven.bind(addRow(kindsRow(5)));
    // Two above the goal of 5: the reported count is cut to 5, so progress ends at 10000 and not
    // at 14000.
    seven.setWork(0, 7);
    std::int32_t current = 0, maximum = 0;
    seven.progress(current, maximum);
    EXPECT_EQ(current, 5);
    EXPECT_EQ(maximum, 5);
    seven.evaluate();
    EXPECT_EQ(seven.getProgress(), 10000);
    EXPECT_EQ(seven.getState(), kAchievementUnlocked);

    // Another goal parameter; a negative one reports nothing.
    AchievementNormalCount third(2);
    // The constructor argument 2 is an index from 0, so the goal is the third parameter, 4, and
    // the count of 3 is below the cap.
    third.bind(addRow(kindsRow(1, 1, 4)));
    third.setWork(0, 3);
    current = maximum = 0;
    third.progress(current, maximum);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(maximum, 4);
    AchievementNormalCount none(-1);
    // Bound to the same id, so it sees the same stored count of 3 and still reports 0 of 0.
    none.bind(third.id());
    current = maximum = 0;
    none.progress(current, maximum);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(maximum, 0);

    // Counted through the event step: -1 of -1 however often.
    AchievementNormalCount empty;
    // The goal of -1 also caps the count, so current is -1. The maximum of -1 is raised to 1, and
    // -1 * 10000 / 1 gives -10000, which can't reach the unlock mark, though work 0 itself goes on
    // counting to 3.
    empty.bind(addRow(kindsRow(-1)));
    for (int i = 0; i < 3; ++i) empty.handleEvent(kindsKey(0));
    EXPECT_EQ(empty.getWork(0), 3);
    EXPECT_EQ(empty.getProgress(), -10000);
    EXPECT_EQ(empty.getState(), kAchievementOpen);

    // countIfKey: a wanted key of 0 or more counts only itself.
    AchievementNormalCount keyed;
    keyed.bind(addRow(kindsRow(100)));
    // The arguments are the key, the wanted key and the amount. Key 4 against 5 adds nothing, 5
    // against 5 adds 10, and a wanted key of -1 accepts 9 and adds 2, which makes 12.
    EXPECT_FALSE(keyed.countIfKey(4, 5, 10));
    EXPECT_TRUE(keyed.countIfKey(5, 5, 10));
    EXPECT_TRUE(keyed.countIfKey(9, -1, 2));
    EXPECT_EQ(keyed.getWork(0), 12);
}

TEST_F(AchievementKindsTest, WorkCountersLoadedAtTheLimitStayThere) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // A counter read from a save at the largest value: the event step and both adds hold it.
    AchievementNormalCount counted;
    counted.bind(addRow(kindsRow(-1)));
    // Written straight into the record, as a loaded save would do, so the counter is already at
    // its limit before any counting code runs.
    setAchievementValue(counted.id(), 0, kMax);
    for (int i = 0; i < 3; ++i) counted.handleEvent(kindsKey(0));
    EXPECT_EQ(counted.getWork(0), kMax);
    // The answer tells that the key was accepted, not that the counter moved: it is true although
    // work 0 cannot rise further.
    EXPECT_TRUE(counted.countIfKey(1, -1, 1000));
    EXPECT_EQ(counted.getWork(0), kMax);
    counted.addWork(kMax, 0);
    EXPECT_EQ(counted.getWork(0), kMax);
    // Below the limit the sum lands on it; a negative amount still subtracts, down to the
    // smallest value.
    setAchievementValue(counted.id(), 1, kMax - 2);
    // The plain sum would be kMax + 3, so it is held at kMax.
    counted.addWork(5, 1);
    EXPECT_EQ(counted.getWork(1), kMax);
    counted.addWork(-7, 1);
    // The subtraction starts from the held value kMax. Had the excess been remembered, the result
    // would be kMax - 4.
    EXPECT_EQ(counted.getWork(1), kMax - 7);
    setAchievementValue(counted.id(), 1, kMin + 1);
    // kMin + 1 - 3 would fall two below the smallest value, so it stops at kMin.
    counted.addWork(-3, 1);
    EXPECT_EQ(counted.getWork(1), kMin);
}

TEST_F(AchievementKindsTest, ExistCheckCompletesAtOneAndReportsItsCountUncapped) {
    AchievementExistCheck exist;
    // The parameter of 50 plays no part: the maximum is fixed at 1, so one is enough to complete.
    exist.bind(addRow(kindsRow(50)));
    exist.evaluate();
    EXPECT_EQ(exist.getProgress(), 0);
    exist.setWork(0, 3);
    std::int32_t current = 0, maximum = 0;
    exist.progress(current, maximum);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(maximum, 1);
    exist.evaluate();
    // Without a cap, 3 of 1 becomes 30000. Code that shows progress must expect values above 10000
    // from this kind.
    EXPECT_EQ(exist.getProgress(), 30000);
    EXPECT_EQ(exist.getState(), kAchievementUnlocked);
}

TEST_F(AchievementKindsTest, BitFieldCountSetsOneBitPerMatchingParameter) {
    KindsKeyBits bits;
    // Only the slots that hold a key count toward the maximum, here 2 of 5, so one matched key
    // gives 5000.
    bits.bind(addRow(kindsRow(12, -1, 30, -1, -1)));
    AchievementManager& manager = AchievementManager::instance();
    // Sets the dispatch count to 0, so the counts checked below come from this achievement's own
    // change reports.
    manager.clearEvents();
    bits.handleEvent(kindsKey(30));
    EXPECT_EQ(bits.getProgress(), 5000);
    EXPECT_EQ(manager.dispatchedCount(), 1);  // the change report
    bits.handleEvent(kindsKey(30));
    EXPECT_EQ(bits.getProgress(), 5000);
    EXPECT_EQ(manager.dispatchedCount(), 1);
    // -1 equals the unused slots, yet it must not match them, so no bit is set and nothing is
    // reported.
    bits.handleEvent(kindsKey(-1));
    EXPECT_EQ(manager.dispatchedCount(), 1);
    bits.handleEvent(kindsKey(12));
    EXPECT_EQ(bits.getProgress(), 10000);
    EXPECT_EQ(bits.getState(), kAchievementUnlocked);
    // A bit's position is the slot's index, not the order of arrival: 12 in slot 0 and 30 in slot
    // 2 give 0b101, although 30 came first.
    EXPECT_EQ(bits.getWork(0), 0b101);
    EXPECT_FALSE(bits.matchKey(30));

    // The same key in two parameters sets both bits.
    KindsKeyBits twice;
    twice.bind(addRow(kindsRow(7, 7, 8)));
    EXPECT_TRUE(twice.matchKey(7));
    EXPECT_EQ(twice.getWork(0), 0b011);

    // No parameter: maximum 0, progress 0 whatever the bits.
    KindsKeyBits empty;
    empty.bind(addRow(kindsRow(-1)));
    EXPECT_FALSE(empty.matchKey(-1));
    // Bits set by hand for unused slots are left out of the count, so current stays 0 as well.
    empty.setWork(0, 0x1F);
    std::int32_t current = 0, maximum = 0;
    empty.progress(current, maximum);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(maximum, 0);
    empty.evaluate();
    EXPECT_EQ(empty.getProgress(), 0);
    EXPECT_EQ(empty.getState(), kAchievementOpen);
}

// Here onEvent evaluates by itself and compares the stored progress before and after. 0 of 1
// leaves it at 0 and answers false, 1 of 2 moves it to 5000 and answers true, and the same measure
// again answers false.
TEST_F(AchievementKindsTest, FlagCheckReportsAChangeOnlyWhenTheStoredProgressMoved) {
    KindsFlag flag;
    flag.bind(addRow(kindsRow(-1)));
    const AchievementEvent event = kindsKey(0);
    flag.measure = {0, 1};
    EXPECT_FALSE(flag.onEvent(event));
    flag.measure = {1, 2};
    EXPECT_TRUE(flag.onEvent(event));
    EXPECT_EQ(flag.getProgress(), 5000);
    EXPECT_FALSE(flag.onEvent(event));
    flag.measure = {2, 2};
    EXPECT_TRUE(flag.onEvent(event));
    EXPECT_EQ(flag.getState(), kAchievementUnlocked);
    // This kind keeps no counter: its result comes from progress() alone.
    EXPECT_EQ(flag.getWork(0), 0);
}

// Against a target of 5, mode 0 accepts 5 and 6 but not 4, mode 1 accepts 5 and rejects 6, and
// mode 2 accepts only 4. Mode 3 gives 0 even for equal values.
TEST_F(AchievementKindsTest, ValueCheckComparesByItsMode) {
    struct Case {
        std::int32_t mode, value, target, result;
    };
    const Case cases[] = {
        {0, 5, 5, 1}, {0, 4, 5, 0}, {0, 6, 5, 1}, {1, 5, 5, 1}, {1, 6, 5, 0},
        {2, 4, 5, 1}, {2, 5, 5, 0}, {2, 6, 5, 0}, {3, 5, 5, 0},
    };
    for (const Case& c : cases) {
        // No bind() is needed, because compare takes its target as an argument and does not read
        // the row.
        const KindsValue check(c.mode);
        EXPECT_EQ(check.compare(c.value, c.target), c.result)
            << c.mode << " " << c.value << " " << c.target;
    }
    // Through the event step: at least Prm1.
    KindsValue atLeast(0);
    atLeast.bind(addRow(kindsRow(10)));
    atLeast.value = 9;
    EXPECT_FALSE(atLeast.onEvent(kindsKey(0)));
    atLeast.value = 10;
    EXPECT_TRUE(atLeast.onEvent(kindsKey(0)));
    EXPECT_EQ(atLeast.getState(), kAchievementUnlocked);
}

TEST_F(AchievementKindsTest, RelativeCountRecordsItsBaseOnceAndAgainAfterAReset) {
    KindsRelative relative;
    relative.bind(addRow(kindsRow(10)));
    relative.watched = 40;
    // The first evaluation of an open achievement records the base: the watched 40 goes into both
    // work 0 and work 1, so the rise is 0.
    relative.evaluate();
    EXPECT_TRUE(relative.hasBase());
    EXPECT_EQ(relative.baseValue(), 40);
    EXPECT_EQ(static_cast<std::uint32_t>(relative.getWork(1)), 40u | kKindsBaseMark);
    EXPECT_EQ(relative.getWork(0), 40);
    EXPECT_EQ(relative.getProgress(), 0);

    // Events move work0 only.
    relative.watched = 47;
    // The first call moves work 0 from 40 to 47. The second finds 47 already stored and answers
    // false.
    EXPECT_TRUE(relative.onEvent(kindsKey(0)));
    EXPECT_FALSE(relative.onEvent(kindsKey(0)));
    EXPECT_EQ(relative.getWork(0), 47);
    EXPECT_EQ(relative.baseValue(), 40);
    relative.evaluate();
    EXPECT_EQ(relative.getProgress(), 7000);

    // A reset clears the base: the next evaluation takes a new one.
    resetAchievementRecord(relative.id());
    EXPECT_FALSE(relative.hasBase());
    relative.watched = 100;
    relative.evaluate();
    EXPECT_EQ(relative.baseValue(), 100);
    EXPECT_EQ(relative.getProgress(), 0);

    // Or the first event after the reset; a negative value counts as 0 for setBase.
    resetAchievementRecord(relative.id());
    relative.watched = 5;
    EXPECT_TRUE(relative.onEvent(kindsKey(0)));
    EXPECT_EQ(static_cast<std::uint32_t>(relative.getWork(1)), 5u | kKindsBaseMark);
    // A negative base would have its own top bit set and clash with the mark, so it is raised to
    // 0. setBase writes the same value to work 0, which makes the rise start at 0.
    relative.setBase(-8);
    EXPECT_EQ(relative.baseValue(), 0);
    EXPECT_EQ(relative.getWork(0), 0);
}

TEST_F(AchievementKindsTest, RelativeCountTakesNoBaseWhileClosed) {
    AchievementRow row = kindsRow(10);
    // The achievement stays closed until event 40 has run, and the fixture has just reset the
    // event progress.
    row.startEv = 40;  // not run
    KindsRelative relative;
    relative.bind(addRow(row));
    relative.watched = 40;
    relative.evaluate();
    // A base taken while closed would let a rise from before the start event count toward the
    // goal.
    EXPECT_FALSE(relative.hasBase());
    eventProgress().execFlag[40] = 1;
    relative.evaluate();
    EXPECT_TRUE(relative.hasBase());
    // The largest value still works: the base is not negative, so the difference, 2147483607, fits
    // in 32 bits.
    relative.watched = std::numeric_limits<std::int32_t>::max();
    EXPECT_TRUE(relative.onEvent(kindsKey(0)));
    EXPECT_EQ(relative.baseValue(), 40);
}

}  // namespace
