// The status list's additions, removals, clearing, cures and turns, its removal reactions, and the
// status tables and look-ups an added status reads.
#include "battle/btl_status_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/chara/btl_test_chara.h"

namespace btl_status_list_test {
namespace {

// Reduces the list to its kinds in stored order, oldest first, so one comparison checks both which
// records remain and where they stand.
std::vector<std::int32_t> kindsOf(const BtlStatusList& list) {
    std::vector<std::int32_t> kinds;
    for (std::size_t i = 0; i < list.size(); ++i) kinds.push_back(list.at(i)->kind);
    return kinds;
}

// A monster (no life-point states) with attack 50, defence 200 and speed 30.
class StatusListTest : public ::testing::Test {
protected:
    // The parameters are picked so that both sides of the buff rule show: 10 % of defence 200 is
    // 20, above the value 10, while 10 % of attack 50 is 5, below it. Life at 50 of 100 leaves
    // room for a heal to be seen and then to hit the maximum.
    StatusListTest() {
        chara.set(BtlChara::kMaxHp, 100);
        chara.setParam(BtlChara::kHp, 50);
        chara.set(BtlChara::kAttack, 50);
        chara.set(BtlChara::kDefence, 200);
        chara.set(BtlChara::kSpeed, 30);
    }
    // Compares against the whole list, so it needs an empty list and kinds that neither repeat nor
    // share an icon group, otherwise a replacement drops one. A failed assertion here leaves only
    // this helper; the calling test runs on.
    void fill(std::initializer_list<std::int32_t> kinds) {
        for (std::int32_t kind : kinds) list.add(kind, 10, 0, 3);
        ASSERT_EQ(kindsOf(list), std::vector<std::int32_t>(kinds));
    }
    // A value no recalculation leaves: seeing it again means none ran.
    void markUnrecalculated() { chara.setParam(BtlChara::kAttack, 1234); }
    // Means something only after markUnrecalculated(): a recalculation rebuilds attack from its
    // base and the modifiers, which overwrites the 1234.
    bool recalculated() const { return chara.getParam(BtlChara::kAttack) != 1234; }

    // Must be declared before the character, which takes its address: the context is then built
    // first and destroyed last.
    TestBtlContext battle;
    TestActChara chara{&battle, kBtlCharaMonster};
    // The character's own list, so every change made through it shows in the character's
    // parameters.
    BtlStatusList& list = chara.statuses;
};

TEST_F(StatusListTest, ANewRecordReplacesTheFirstOfItsIconGroupAndGoesToTheEnd) {
    // Kinds 66 and 34 share icon group 1 (66 - 65 and 34 - 33), so adding 34 drops the 66 at the
    // front, and the new record is appended instead of taking the freed place.
    fill({66, 5, 18});
    list.add(34, 10, 0, 0);
    EXPECT_EQ(kindsOf(list), (std::vector<std::int32_t>{5, 18, 34}));
    EXPECT_EQ(list.at(2)->iconGroup, 1);

    // A kind without icon group replaces its own kind whatever the values, when limited.
    list.add(18, 30, 0, 0);
    // Kind 18 lasts 5 turns here, so the limitless exception doesn't apply and the weaker 10 takes
    // the place of the 30.
    list.add(18, 10, 0, 0);
    EXPECT_EQ(kindsOf(list), (std::vector<std::int32_t>{5, 34, 18}));
    EXPECT_EQ(list.value(18), 10);

    list.add(-1, 10, 0, 0);
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(StatusListTest, ALimitlessRecordStaysAgainstValuesNotAboveItsOwn) {
    // Kind 84 lies in the gap between the five-turn ranges 81 to 83 and 85 to 88, so its turns are
    // -1 whatever is given.
    list.add(84, 30, 0, 0);
    ASSERT_EQ(list.at(0)->turnsLeft, -1);
    // One value below and one equal to the stored 30: equality also leaves the old record. The
    // step of 2 would show through value2() if the new record had got in.
    for (std::int32_t weaker : {20, 30}) {
        markUnrecalculated();
        list.add(84, weaker, 2, 0);
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(list.value(84), 30);
        EXPECT_EQ(list.value2(84), 0);
        EXPECT_FALSE(recalculated()) << "value " << weaker << " changed nothing";
    }
    markUnrecalculated();
    // 31 is the smallest integer above the stored value, so the replacement starts exactly here,
    // and the step comes along with it.
    list.add(84, 31, 2, 0);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.value(84), 31);
    EXPECT_EQ(list.value2(84), 2);
    EXPECT_TRUE(recalculated());
}

TEST_F(StatusListTest, RecalculatesOnlyWhenTheListChangedExceptClear) {
    fill({18});
    markUnrecalculated();
    // Four requests that find nothing: an absent kind, an index just past the only record, an
    // effect that cures nothing, and one whose only kind isn't in the list.
    EXPECT_FALSE(list.remove(21));
    list.removeAt(1);
    EXPECT_FALSE(list.cure(7, 1));
    EXPECT_FALSE(list.cure(43, 1)) << "no kind 17";
    EXPECT_FALSE(recalculated());

    EXPECT_TRUE(list.remove(18));
    EXPECT_TRUE(recalculated());

    // The removal above emptied the list, so a recalculation seen after this mark can't come from
    // a deleted record.
    markUnrecalculated();
    list.clear();
    EXPECT_TRUE(recalculated()) << "clear recalculates even an empty list";
}

TEST_F(StatusListTest, AnAddedRecordCarriesItsTurnsGroupAndModifiers) {
    // The given 9 turns are ignored, since kind 34 has a fixed 5. Its modifier is the lower of -10
    // % of 50, which is -5, and the value -10, so attack falls to 40.
    list.add(34, -10, 4, 9);
    const BtlStatus* r = list.at(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->turnsLeft, 5);
    EXPECT_EQ(r->iconGroup, 1);
    EXPECT_FLOAT_EQ(r->value, -10.0f);
    EXPECT_EQ(r->step, 4);
    EXPECT_TRUE(r->alive);
    EXPECT_EQ(r->modifiers[8], -10);
    EXPECT_EQ(chara.getParam(BtlChara::kAttack), 40);
    EXPECT_EQ(chara.getParamModifier(BtlChara::kAttack), -10);

    list.add(15, 3, 0, 9);
    EXPECT_EQ(list.at(1)->turnsLeft, 9) << "kind 15 lasts the given turns";
    // Only the remaining turns change; the record stays in its place.
    list.setRemaining(15, 2);
    EXPECT_EQ(list.at(1)->turnsLeft, 2);
}

TEST_F(StatusListTest, ClearKeepsOnlyKindOne) {
    // Kind 1 is the only one of these with an icon group, so all four stand side by side before
    // the clear.
    fill({1, 17, 18, 5});
    list.clear();
    EXPECT_EQ(kindsOf(list), std::vector<std::int32_t>{1});
}

// One cure: the effect and its count, the kinds before and after in list order, and whether any
// record went. The result is false in exactly the rows where before and after are equal.
struct CureCase {
    std::int32_t act;
    std::int32_t count;
    std::vector<std::int32_t> before;
    std::vector<std::int32_t> after;
    bool result;
};

TEST_F(StatusListTest, CuresByEffectKind) {
    // For effect 51 the count is a number of records, taken from the newest back: 2 on {18, 5, 21,
    // 25} takes 25 and 21, 0 still takes one, and 9 takes every match but leaves 5. Effects 52 and
    // 54 take all their matches even at count 0.
    const CureCase cases[] = {
        {51, 2, {18, 5, 21, 25}, {18, 5}, true},
        {51, 0, {18, 5, 21, 25}, {18, 5, 21}, true},
        {51, 9, {29, 5, 17}, {5}, true},
        {51, 1, {5, 6}, {5, 6}, false},
        {54, 0, {5, 65, 66, 94, 18}, {5, 18}, true},
        {54, 0, {5, 33}, {5, 33}, false},
        {52, 0, {28, 29, 17, 5}, {29, 5}, true},
        {212, 0, {28, 29, 17}, {29}, true},
        {53, 2, {3, 40, 18, 45}, {3, 18}, true},
        {53, 1, {16, 65}, {65}, true},
        {43, 0, {17, 18}, {18}, true},
        {50, 0, {24, 23}, {23}, true},
        {44, 0, {17}, {17}, false},
        {250, 0, {27, 28}, {28}, true},
        {251, 0, {27, 28}, {27}, true},
        {311, 0, {25, 26}, {26}, true},
        {7, 5, {17, 18}, {17, 18}, false},
    };
    for (const CureCase& c : cases) {
        // Clearing keeps kind 1, so no row may use that kind, or it would carry over into the rows
        // after it.
        list.clear();
        for (std::int32_t kind : c.before) list.add(kind, 10, 0, 3);
        // Guards the row itself: two kinds of one icon group would already have replaced each
        // other before the cure ran.
        ASSERT_EQ(kindsOf(list), c.before);
        EXPECT_EQ(list.cure(c.act, c.count), c.result) << "act " << c.act;
        EXPECT_EQ(kindsOf(list), c.after) << "act " << c.act << " count " << c.count;
    }
}

TEST_F(StatusListTest, RemovalByKindRunsTheOwnersReactions) {
    fill({18, 21, 17});
    // With effect 283 each removal by kind heals 30: life goes from 50 to 80, then to 100 instead
    // of 110.
    chara.give(283, 30);
    EXPECT_TRUE(list.remove(18));
    EXPECT_EQ(chara.getParam(BtlChara::kHp), 80);
    EXPECT_TRUE(list.remove(21));
    EXPECT_EQ(chara.getParam(BtlChara::kHp), 100) << "healing stops at the maximum";
    // Set well below the maximum so that an unwanted heal would show as 40; at 100 the limit would
    // hide it.
    chara.setParam(BtlChara::kHp, 10);
    EXPECT_FALSE(list.remove(21));
    list.removeAt(0);
    EXPECT_EQ(chara.getParam(BtlChara::kHp), 10) << "neither a failed nor a positional removal";

    // Drops effect 283 so that the next cure doesn't heal. The list is empty again by now, as
    // fill() requires.
    chara.acts.clear();
    chara.give(284, 7);
    fill({19});
    EXPECT_TRUE(chara.cureStatuses(45, 0));
    // The buffs of attack, defence and speed are statuses 34, 35 and 36.
    EXPECT_EQ(kindsOf(list), (std::vector<std::int32_t>{34, 35, 36}));
    EXPECT_EQ(chara.statusValue(34), 7);
    // 7 % of 50 is 3 after truncation, less than the value, so attack gains 7. Speed does the
    // same: 2 becomes 7, giving 37.
    EXPECT_EQ(chara.getParam(BtlChara::kAttack), 57) << "at least the value";
    EXPECT_EQ(chara.getParam(BtlChara::kDefence), 214) << "7 % of 200";
    EXPECT_EQ(chara.getParam(BtlChara::kSpeed), 37);
}

TEST_F(StatusListTest, ATickCountsLimitedRecordsDownAndDeletesThoseRunOut) {
    // Would heal 30 if a record that runs out went through removal by kind; the life check further
    // down relies on it.
    chara.give(283, 30);
    list.add(2, 10, 0, 0);  // five turns
    list.add(3, 10, 0, 3);  // the given three
    list.add(4, 10, 0, 0);  // without limit
    ASSERT_EQ(list.at(0)->turnsLeft, 5);
    ASSERT_EQ(list.at(1)->turnsLeft, 3);
    ASSERT_EQ(list.at(2)->turnsLeft, -1);

    markUnrecalculated();
    // Takes 2 from the records at 5 and 3. The -1 is a marker, not a number of turns, and isn't
    // counted down.
    list.tick(2);
    EXPECT_EQ(kindsOf(list), (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(list.at(0)->turnsLeft, 3);
    EXPECT_EQ(list.at(1)->turnsLeft, 1);
    EXPECT_EQ(list.at(2)->turnsLeft, -1);
    EXPECT_FALSE(recalculated()) << "nothing went";

    // Kind 3 goes from 1 to 0 and is deleted at once; kind 2 still has 2 turns.
    list.tick(1);
    EXPECT_EQ(kindsOf(list), (std::vector<std::int32_t>{2, 4}));
    EXPECT_TRUE(recalculated());
    EXPECT_EQ(chara.getParam(BtlChara::kHp), 50) << "running out is no cure";

    // Overshoots kind 2 by far: anything at or below 0 goes, not just an exact 0, while the
    // limitless record survives any elapsed time.
    list.tick(100);
    EXPECT_EQ(kindsOf(list), (std::vector<std::int32_t>{4}));
    list.tick(0);
    EXPECT_EQ(kindsOf(list), (std::vector<std::int32_t>{4}));
}

// One kind's expected table entries. The map lists only the parameters that change; a parameter
// missing from it is expected to be 0.
struct TableRow {
    std::int32_t kind;
    std::int32_t value;
    std::int32_t icon;
    std::int32_t turns;
    std::map<std::int32_t, std::int32_t> modifiers;
};

TEST_F(StatusListTest, StatusTables) {
    // Differs from the fixed results 5, 0 and -1, so a 7 can only come from the given turns.
    const std::int32_t given = 7;
    // Worked from attack 50, defence 200 and speed 30. Kind 25 at 10 takes 10 % of each: -5, -20
    // and -3. Kind 34 at 20 gives 20, as 20 % of 50 is only 10. Kind 33 at 2 gives level 2 and
    // three times that, 6, to attack and speed.
    const TableRow rows[] = {
        {0, 10, 11, -1, {}},
        {1, 10, 11, -1, {}},
        {2, 10, -1, 5, {}},
        {3, 10, -1, given, {}},
        {4, 10, -1, -1, {}},
        {5, 10, -1, given, {}},
        {8, 10, -1, -1, {}},
        {14, 10, -1, given, {}},
        {15, 10, -1, given, {}},
        {16, 10, -1, 5, {}},
        {17, 10, -1, 5, {}},
        {25, 10, -1, 5, {{8, -5}, {9, -20}, {10, -3}}},
        {26, 10, -1, -1, {}},
        {30, 10, 10, -1, {}},
        {32, 10, 10, -1, {}},
        {33, 2, 0, 5, {{0, 2}, {8, 6}, {10, 6}}},
        {34, -10, 1, 5, {{8, -10}}},
        {34, 20, 1, 5, {{8, 20}}},
        {35, 10, 2, 5, {{9, 20}}},
        {36, -50, 3, 5, {{10, -50}}},
        {37, 10, 5, 5, {}},
        {41, 10, 9, 5, {}},
        {42, 10, 13, -1, {}},
        {43, 10, -1, 5, {}},
        {44, 12, -1, given, {{19, 12}}},
        {45, 10, 12, -1, {}},
        {46, 10, 12, -1, {}},
        {47, 10, -1, 5, {}},
        {56, 10, -1, 5, {}},
        {57, 4, -1, -1, {{8, 4}, {9, 4}, {10, 4}}},
        {58, 3, -1, -1, {{14, 3}}},
        {59, 3, -1, -1, {}},
        {60, 9, -1, given, {{11, 9}, {12, 9}}},
        {63, 10, -1, given, {}},
        {64, 10, -1, 0, {}},
        {65, -1, 0, 5, {{0, -1}, {8, -3}, {10, -3}}},
        {66, 30, 1, 5, {{8, 30}}},
        {73, 10, 9, 5, {}},
        {74, 10, -1, -1, {}},
        {75, 10, 14, -1, {}},
        {81, 10, -1, 5, {}},
        {84, 10, -1, -1, {}},
        {85, 1, -1, 5, {{0, 1}, {8, 3}, {10, 3}}},
        {86, 100, -1, 5, {{8, 100}}},
        {87, 50, -1, 5, {{9, 100}}},
        {89, 10, -1, -1, {}},
        {94, 1, -1, 5, {{0, 1}, {8, 3}, {10, 3}}},
        {97, -10, -1, 5, {{10, -10}}},
        {98, 10, -1, -1, {}},
        {106, 2, -1, -1, {{8, 2}, {9, 2}, {10, 2}}},
        {115, 10, -1, -1, {}},
        {116, 10, -1, 0, {}},
    };
    for (const TableRow& row : rows) {
        EXPECT_EQ(statusIconOf(row.kind), row.icon) << "kind " << row.kind;
        EXPECT_EQ(statusTurnsOf(chara, row.kind, given), row.turns) << "kind " << row.kind;
        // Zeroed anew for each row, because the table function writes only the entries its kind
        // changes. Nothing is added to the list, so the percentages keep the same base throughout.
        std::int32_t modifiers[BtlStatus::kModifierCount] = {};
        statusModifiersOf(chara, row.kind, row.value, modifiers);
        // Checks all 40 entries, so a write to a wrong parameter fails as well as a wrong amount.
        for (std::int32_t i = 0; i < BtlStatus::kModifierCount; ++i) {
            const auto it = row.modifiers.find(i);
            EXPECT_EQ(modifiers[i], it != row.modifiers.end() ? it->second : 0)
                << "kind " << row.kind << " value " << row.value << " entry " << i;
        }
    }
}

TEST_F(StatusListTest, BadStatusesLastByEffect156OrStatus45) {
    EXPECT_EQ(statusTurnsOf(chara, 18, 0), 5);
    chara.give(156, 3);
    EXPECT_EQ(statusTurnsOf(chara, 17, 0), 3);
    EXPECT_EQ(statusTurnsOf(chara, 25, 0), 3);
    // Kind 26 is just past the range 17 to 25 that the effect governs, so it stays without limit.
    EXPECT_EQ(statusTurnsOf(chara, 26, 0), -1);
    // Held in the field's list, not the character's own, yet it counts: 9 now wins over the
    // effect's 3. Kind 2 keeps its fixed five.
    chara.fieldStatuses.add(45, 9, 0, 0);
    EXPECT_EQ(statusTurnsOf(chara, 21, 0), 9);
    EXPECT_EQ(statusTurnsOf(chara, 2, 0), 5);
    // The same rule reached through add(): the given 0 is ignored and the record starts with 9
    // turns.
    list.add(20, 1, 0, 0);
    EXPECT_EQ(list.at(0)->turnsLeft, 9);
}

TEST_F(StatusListTest, LookUpsReadTheFirstRecordAndSumsReadEveryList) {
    list.add(5, 10, 3, 0);
    list.add(18, 7, 2, 0);
    chara.fieldStatuses.add(18, 4, 6, 0);
    // Starts at a position neither look-up returns, so a look-up that failed to write it would
    // show.
    std::int32_t index = 9;
    EXPECT_TRUE(hasStatus(list, 18));
    EXPECT_EQ(statusValue(list, 18, &index), 7);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(statusCount(list, 5, &index), 3);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(hasStatus(list, 21));
    EXPECT_EQ(statusValue(list, 21, &index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(statusCount(list, 21), 0);

    EXPECT_TRUE(chara.hasStatusKind(18));
    // The character's look-ups add its own list and the field's: 7 + 4 for the value and 2 + 6 for
    // the count, where the free functions above read one list.
    EXPECT_EQ(chara.statusValue(18), 11);
    EXPECT_EQ(chara.statusValue2(18), 8);
    EXPECT_EQ(chara.statusValue(21), 0);
}

}  // namespace
}  // namespace btl_status_list_test
