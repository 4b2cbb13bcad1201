// The game-wide state: the battle request kind and its flag, the party flags by position and by
// index, the field item records behind the gathering bonuses, and the start-up reset.
#include "app/framework/game_globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "app/framework/battle_request.h"
#include "app/framework/last_location.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"

namespace {

// Checks the global state through its public functions: battle request, party flags, field item
// records, place and last location. These globals outlive a test, so each test sets or resets what
// it is about to read. The item test also builds a small effect table of its own, because the
// bonuses are summed from effects that the items refer to by index.
TEST(GameGlobals, BattleRequestKindZeroSetsTheFlagAndOtherKindsLeaveIt) {
    struct Case {
        std::int32_t kind;
        bool flagBefore, flagAfter, zero, one;
    };
    const Case cases[] = {
        {0, false, true, true, false},   {0, true, true, true, false},
        {1, false, false, false, true},  {1, true, true, false, true},
        {2, false, false, false, false}, {-1, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        setBattleRequestFlag(c.flagBefore);
        setBattleRequestKind(c.kind);
        EXPECT_EQ(getBattleRequestKind(), c.kind);
        EXPECT_EQ(getBattleRequestFlag(), c.flagAfter);
        EXPECT_EQ(isBattleRequestKindZero(), c.zero);
        EXPECT_EQ(isBattleRequestKindOne(), c.one);
    }
    setBattleRequestKind(0);
    clearBattleRequestKind();
    EXPECT_EQ(getBattleRequestKind(), -1);
    EXPECT_FALSE(isBattleRequestKindZero());
    EXPECT_TRUE(getBattleRequestFlag());  // the flag is cleared on its own
    clearBattleRequestFlag();
    EXPECT_FALSE(getBattleRequestFlag());
}

// Flags set by position are read back by index and the other way round, which shows that both
// routes reach the same storage.
TEST(GameGlobals, PartyFlagsOutsideThePartyAreFalseAndIgnored) {
    initGameGlobals();
    for (std::int32_t i = 0; i < 9; ++i) EXPECT_FALSE(getPartyFlag(i)) << i;
    setPartyFlag(4, true);
    setPartyFlagByIndex(8, true);
    EXPECT_TRUE(getPartyFlag(4));
    EXPECT_TRUE(getPartyFlagByIndex(4));
    EXPECT_TRUE(getPartyFlag(8));
    EXPECT_FALSE(getPartyFlag(3));
    // 9 is the first place past the end, and -1 the first before the start.
    for (const std::int32_t out : {-1, 9, 12, 1000}) {
        SCOPED_TRACE(out);
        setPartyFlag(out, true);
        setPartyFlagByIndex(out, true);
        EXPECT_FALSE(getPartyFlag(out));
        EXPECT_FALSE(getPartyFlagByIndex(out));
    }
    std::int32_t set = 0;
    for (std::int32_t i = 0; i < 9; ++i) set += getPartyFlagByIndex(i) ? 1 : 0;
    // Only places 4 and 8 may be set; a third flag would mean that an out-of-range write had
    // landed inside the array.
    EXPECT_EQ(set, 2);
    initGameGlobals();
    EXPECT_FALSE(getPartyFlag(4));
    EXPECT_FALSE(getPartyFlag(8));
}

TEST(GameGlobals, FieldItemBonusesAndLevelComeFromTheTwoRecords) {
    // Starts from a fresh store, whatever an earlier test left in it.
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    auto& effects = vantor::itemData().effects;
    // Sized before the helper below writes by index, which does not grow the table.
    effects.resize(4);
    auto effect = [&effects](std::size_t n, std::int32_t act, std::int32_t first,
                             std::int32_t second) {
        effects[n].actTag = act;
        // Equal ends leave each range a single value, so the expected sums are exact.
        effects[n].min_1 = effects[n].max_1 = first;
        effects[n].min_2 = effects[n].max_2 = second;
    };
    effect(0, 331, 4, 0);
    effect(1, 330, 6, 0);
    effect(2, 228, 5, 2);
    effect(3, 228, 2, 7);
    // The two arguments are indices into the effect table above, with -1 for no effect. Any id
    // other than -1 makes the record count as filled.
    auto item = [](std::int16_t first, std::int16_t second) {
        vantor::ItemInstance made;
        made.itemId = 1;
        made.effects[0] = first;
        made.effects[1] = second;
        return made;
    };

    struct Case {
        const char* name;
        std::function<void()> records;
        std::function<std::int32_t()> query;
        std::int32_t expected;
    };
    // Record 0 gets effects 0 and 1, that is 4 for parameter 331 and 6 for 330. Record 1 gets
    // effect 2, whose ranges give 5 and 2 for parameter 228.
    const auto both = [&] {
        setFieldItemRecord(item(0, 1), 0);
        setFieldItemRecord(item(2, -1), 1);
    };
    // Effect 3 gives 2 in its first range, below the cap of 3; its 7 in the second range must not
    // reach the level.
    const auto lowLevel = [&] {
        setFieldItemRecord(item(0, 1), 0);
        setFieldItemRecord(item(3, -1), 1);
    };
    const auto none = [] {};
    const Case cases[] = {
        {"kind 2: parameter 331 of record 0", both, [] { return fieldItemBonus(2); }, 4},
        {"kind 3: parameter 330 of record 0", both, [] { return fieldItemBonus(3); }, 6},
        {"kind 5: parameter 228, first range of record 1", both, [] { return fieldItemBonus(5); },
         5},
        {"kind 6: parameter 228, second range", both, [] { return fieldItemBonus(6); }, 2},
        {"kind 7: no third range", both, [] { return fieldItemBonus(7); }, 0},
        {"kind 0", both, [] { return fieldItemBonus(0); }, 0},
        {"kind 1", both, [] { return fieldItemBonus(1); }, 0},
        {"kind 4", both, [] { return fieldItemBonus(4); }, 0},
        {"kind -1", both, [] { return fieldItemBonus(-1); }, 0},
        {"kind 2, empty records", none, [] { return fieldItemBonus(2); }, 0},
        {"kind 5, empty records", none, [] { return fieldItemBonus(5); }, 0},
        {"level capped at 3", both, [] { return fieldItemLevel(true); }, 3},
        {"level below the cap", lowLevel, [] { return fieldItemLevel(true); }, 2},
        {"level not enabled", both, [] { return fieldItemLevel(false); }, 0},
        {"level, empty records", none, [] { return fieldItemLevel(true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the cases for empty records would still see the items of the case before.
        resetFieldItemRecords();
        c.records();
        EXPECT_EQ(c.query(), c.expected);
    }

    // Start-up empties both records; other indices are ignored.
    both();
    // Indices 2 and -1 lie just outside the two records on either side.
    setFieldItemRecord(item(1, -1), 2);
    setFieldItemRecord(item(1, -1), -1);
    EXPECT_EQ(getFieldItemRecord(2), nullptr);
    initGameGlobals();
    EXPECT_EQ(getFieldItemRecord(0)->itemId, -1);
    EXPECT_EQ(getFieldItemRecord(1)->itemId, -1);
    EXPECT_EQ(fieldItemBonus(3), 0);
    // The records were emptied above, so none still refers to the effects that go away here.
    vantor::ItemData::destroy();
}

TEST(GameGlobals, PlaceAndLocationRecords) {
    // The all-ones word shows that the full 64 bits survive the copy.
    const PlaceRecord record{{1, 2, 0xFFFFFFFFFFFFFFFFull}, 7};
    setPlaceRecord(record);
    EXPECT_EQ(getPlaceRecord().words[2], 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(getPlaceRecord().value, 7u);
    // Only the address matters: the pointer is compared and never followed.
    int place = 0;
    setPlacePointer(&place);
    EXPECT_EQ(getPlacePointer(), &place);
    // Shut-down drops the place, which points into data released with the field.
    releaseGameGlobals();
    EXPECT_EQ(getPlacePointer(), nullptr);

    setLastLocation(1, 14, 2);
    // Starting values that differ from the expected kind and id, so that the first read has to
    // write them.
    std::int32_t kind = 0, id = 0, flag = 0;
    getLastLocation(kind, id, flag);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(id, 14);
    EXPECT_EQ(flag, 2);
    clearLastLocation();
    getLastLocation(kind, id, flag);
    // A cleared location is told by kind -1, since 0 is also what the id and flag are reset to.
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(flag, 0);
}

}  // namespace
