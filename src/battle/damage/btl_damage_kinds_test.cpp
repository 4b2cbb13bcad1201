// The effect kinds: the dispatch over kinds 0..318, the kinds' tables, and what the handlers of
// the ailments, cures, deaths and revivals build from an entry's values.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/damage/btl_damage_test_support.h"
#include "platform/win32/win32.h"

namespace btl_damage_kinds_test {
namespace {

using btl_damage_test_support::DamageTest;
using btl_damage_test_support::KindChara;

// Adds nothing to the shared fixture. It only gives these tests a suite name of their own.
class DamageKinds : public DamageTest {};

// ---- The dispatch ------------------------------------------------------------------------------

// The class every kind with a handler builds, as the kind groups list them.
std::map<std::int32_t, std::string> expectedClasses() {
    // Written out separately from the handler table, so moving a kind to another handler must be
    // done in both places or the table test fails. Kinds with different handlers share a row when
    // they build the same class, as 2, 3 and 7 do with the attack kinds.
    const std::vector<std::pair<std::string, std::vector<std::int32_t>>> groups = {
        {"BtlDamageHp", {0, 1, 8, 9, 11, 13, 14, 15, 16, 17, 18, 20, 79, 278, 317, 2, 3, 7}},
        {"BtlDamageMp", {4, 5}},
        {"BtlDamageHpPoison", {6}},
        {"BtlDamageBuff",
         {21,  22,  55,  56,  57,  59,  65,  66,  67,  70,  71,  72,  73,  74,  75,  76,  77,
          92,  93,  94,  95,  97,  98,  99,  209, 211, 212, 213, 214, 231, 242, 262, 304, 305,
          306, 307, 308, 316, 60,  61,  62,  64,  96,  299, 58,  63,  69,  78,  118, 234, 201,
          202, 203, 204, 205, 206, 207, 300, 301, 302, 303, 208, 210, 241, 243}},
        {"BtlDamageRecoveryHpWithEff", {23, 26, 27, 28, 30, 31, 309}},
        {"BtlDamageRecoveryMp", {24}},
        {"BtlDamageStatus", {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 248, 249, 310, 312, 313}},
        {"BtlDamageCure", {43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 250, 251, 311}},
        {"BtlDamageAssistGuard", {80}},
        {"BtlDamageAssistCounter", {85}},
        {"BtlDamageDrainParam", {87, 88, 89, 90, 91}},
        {"BtlDamageDeath", {100, 101, 102}},
        {"BtlDamageRevive", {103}},
        {"BtlDamageReviveSickness", {318}},
        {"BtlDamageCall", {104}},
        {"BtlDamageModeShift", {105, 106, 109}},
        {"BtlDamageEscape", {107}},
        {"BtlDamagePresentGift", {111}},
        {"BtlDamageRecoveryHp", {227}},
        {"direct", {32,  81,  82,  84,  86,  108, 110, 112, 116, 117, 119, 120,
                    121, 122, 123, 147, 200, 219, 220, 244, 245, 254, 263, 298}},
    };
    std::map<std::int32_t, std::string> out;
    for (const auto& [name, kinds] : groups) {
        for (std::int32_t kind : kinds) {
            // emplace refuses a key that is already there, so a kind typed into two rows is
            // reported here and keeps the first name.
            EXPECT_TRUE(out.emplace(kind, name).second) << "kind " << kind << " listed twice";
        }
    }
    return out;
}

// Compares the whole range and a margin on both sides, so the bounds check is tested along with
// the gaps between kinds.
TEST(DamageKindTable, EveryKindNamesTheClassItsHandlerBuilds) {
    const std::map<std::int32_t, std::string> expected = expectedClasses();
    for (std::int32_t kind = -2; kind <= 345; ++kind) {
        const auto it = expected.find(kind);
        // The conditional yields a std::string, so the texts are compared and not the pointers.
        // Kinds absent from the map must give an empty name.
        EXPECT_EQ(BtlDamageMgr::handlerClassOf(kind), it != expected.end() ? it->second : "")
            << "kind " << kind;
    }
}

TEST_F(DamageKinds, KindsWithoutAHandlerAndAbove318ChangeNothing) {
    const std::map<std::int32_t, std::string> expected = expectedClasses();
    // Fills both target lists as well, so an effect that walks a list would also have a character
    // to change.
    battle.targets.list = {&target};
    battle.damage.targets = {&target};
    std::vector<std::int32_t> idle;
    for (std::int32_t kind = 0; kind <= 340; ++kind) {
        if (expected.count(kind) == 0) idle.push_back(kind);
    }
    // Kinds 0..318 are 319 and kinds 319..340 are 22 more. The sum only holds if each expected
    // kind lies inside the range walked, and an assert stops the test if it does not.
    ASSERT_EQ(idle.size(), 319u + 22u - expected.size());
    for (std::int32_t kind : idle) {
        // Both values are non-zero, so a handler that ran by mistake would have something to
        // apply.
        dispatch(kind, 40, 30);
        EXPECT_EQ(target.hp(), 100) << kind;
        EXPECT_EQ(target.mp(), 50) << kind;
        EXPECT_EQ(attacker.hp(), 100) << kind;
        EXPECT_TRUE(target.statuses.empty()) << kind;
        EXPECT_TRUE(attacker.statuses.empty()) << kind;
    }
    // Checked once after the loop: these records gather over the dispatches, so a trace left by
    // one idle kind would still be there.
    EXPECT_TRUE(shownNothing());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(battle.calls.empty());
    EXPECT_EQ(battle.values().assistEvaders[0], -1);
    EXPECT_EQ(battle.fieldActs.number, -1);
    EXPECT_EQ(target.marks.dropRate, 0);
    EXPECT_EQ(attacker.marks.mode, 0);
}

// ---- Tables ------------------------------------------------------------------------------------

TEST(DamageKindTable, BuffStatusOfEveryKind) {
    // Kinds 95 and 96 share status 42, so the sign of the amount is what separates them later.
    // Kinds 58 and 63 have no row, because dispatch replaces them with 55..57 and 60..62, which
    // do.
    const std::map<std::int32_t, std::int32_t> rows = {
        {21, 81},   {22, 82},   {55, 34},   {56, 35},   {57, 36},   {59, 33},   {60, 66},
        {61, 67},   {62, 68},   {64, 65},   {65, 2},    {66, 74},   {67, 43},   {68, 64},
        {69, 103},  {70, 77},   {71, 78},   {72, 56},   {73, 16},   {74, 14},   {75, 44},
        {76, 5},    {77, 6},    {78, 7},    {92, 46},   {93, 75},   {94, 15},   {95, 42},
        {96, 42},   {97, 1},    {98, 45},   {99, 76},   {118, 8},   {192, 79},  {193, 80},
        {201, 104}, {202, 105}, {203, 106}, {204, 107}, {205, 109}, {206, 110}, {207, 111},
        {209, 9},   {210, 57},  {211, 58},  {212, 10},  {213, 29},  {214, 12},  {231, 13},
        {234, 11},  {242, 4},   {299, 83},  {300, 112}, {301, 113}, {302, 114}, {303, 115},
        {304, 59},  {305, 60},  {306, 61},  {307, 62},  {308, 63},  {316, 84},
    };
    for (std::int32_t kind = -1; kind <= 341; ++kind) {
        // The status of these two depends on a second argument, so they are checked by themselves
        // below.
        if (kind == 239 || kind == 240) continue;
        const auto it = rows.find(kind);
        EXPECT_EQ(buffStatusOfKind(kind), it != rows.end() ? it->second : -1) << "kind " << kind;
    }
    // The two resist kinds add their argument.
    EXPECT_EQ(buffStatusOfKind(239, 0), 37);
    // 239 starts at 37, so an argument of 3 gives 37 + 3 = 40. In the same way 240 with 2 gives
    // 71, counting from 69.
    EXPECT_EQ(buffStatusOfKind(239, 3), 40);
    EXPECT_EQ(buffStatusOfKind(240, 2), 71);
}

TEST(DamageKindTable, BuffTagOfEveryStatusForRaisedAndLoweredAmounts) {
    struct Tag {
        std::int32_t raised;
        std::int32_t lowered;
    };
    // Only statuses 42, 43, 60, 61 and 74 have different tags for the two directions. For 81 and
    // 82 the tag is 0, which is a real tag and not the -1 that means none.
    const std::map<std::int32_t, Tag> rows = {
        {1, {48, 48}},  {2, {23, 23}},   {5, {35, 35}},  {6, {36, 36}},  {7, {37, 37}},
        {11, {61, 61}}, {14, {33, 33}},  {15, {45, 45}}, {16, {32, 32}}, {33, {21, 21}},
        {34, {13, 13}}, {35, {15, 15}},  {36, {17, 17}}, {42, {46, 47}}, {43, {26, 74}},
        {44, {34, 34}}, {45, {49, 49}},  {46, {43, 43}}, {56, {31, 31}}, {60, {63, 75}},
        {61, {64, 76}}, {62, {65, 65}},  {63, {66, 66}}, {64, {27, 27}}, {65, {22, 22}},
        {66, {14, 14}}, {67, {16, 16}},  {68, {18, 18}}, {74, {24, 25}}, {75, {44, 44}},
        {76, {50, 50}}, {77, {29, 29}},  {78, {30, 30}}, {81, {0, 0}},   {82, {0, 0}},
        {84, {68, 68}}, {103, {28, 28}},
    };
    for (std::int32_t status = -1; status <= 120; ++status) {
        const auto it = rows.find(status);
        EXPECT_EQ(buffTagOf(status, 5), it != rows.end() ? it->second.raised : -1) << status;
        EXPECT_EQ(buffTagOf(status, -5), it != rows.end() ? it->second.lowered : -1) << status;
        // An amount of zero counts as lowered: status 42 gives 46 for 5, but 47 for both -5 and 0.
        EXPECT_EQ(buffTagOf(status, 0), it != rows.end() ? it->second.lowered : -1) << status;
    }
}

TEST(DamageKindTable, AilmentBitsStatusesResistancesCompanionsAndTags) {
    struct Bit {
        std::int32_t bit, status, resist, companion, tag;
        bool needsValue;
    };
    // Statuses run from 17 and companions from 47 in step with the bits, while resistances and
    // tags follow no such order and must be looked up. Bit 4 has -1 as its resistance, meaning no
    // status blocks it alone.
    const Bit bits[] = {
        {1, 17, 149, 47, 2, false},  {2, 18, 148, 48, 3, true},    {4, 19, -1, 49, 4, true},
        {8, 20, 150, 50, 5, false},  {16, 21, 151, 51, 6, true},   {32, 22, 153, 52, 7, true},
        {64, 23, 154, 53, 8, false}, {128, 24, 155, 54, 9, false}, {256, 25, 295, 55, 67, true},
    };
    std::set<std::int32_t> tagged;
    for (const Bit& b : bits) {
        EXPECT_EQ(ailmentStatusOfBit(b.bit), b.status) << b.bit;
        EXPECT_EQ(ailmentResistActOfBit(b.bit), b.resist) << b.bit;
        EXPECT_EQ(ailmentCompanionOfBit(b.bit), b.companion) << b.bit;
        EXPECT_EQ(ailmentNeedsValue(b.bit), b.needsValue) << b.bit;
        EXPECT_EQ(ailmentTagOf(b.status), b.tag) << b.status;
        tagged.insert(b.status);
    }
    // Every other status up to 120 must give -1, so a tag added for a new ailment needs a row
    // above.
    for (std::int32_t status = 0; status <= 120; ++status) {
        if (tagged.count(status) == 0) {
            EXPECT_EQ(ailmentTagOf(status), -1) << status;
        }
    }
    // Lookups take exactly one known bit. 3 is two bits together and 512 lies past the last one,
    // so both give -1.
    EXPECT_EQ(ailmentStatusOfBit(3), -1);
    EXPECT_EQ(ailmentStatusOfBit(512), -1);

    // Kind 38 carries three ailments at once: 50 = 2 + 16 + 32. Kinds 42, 312 and 313 give 0 here
    // because their bits are drawn when the effect runs, and 248 and 249 have no bits at all.
    const std::map<std::int32_t, std::int32_t> kinds = {{33, 1},   {34, 2},   {35, 4},  {36, 8},
                                                        {37, 16},  {38, 50},  {39, 32}, {40, 64},
                                                        {41, 128}, {310, 256}};
    for (std::int32_t kind = 0; kind <= 340; ++kind) {
        const auto it = kinds.find(kind);
        EXPECT_EQ(ailmentBitsOfKind(kind), it != kinds.end() ? it->second : 0) << kind;
    }
}

// ---- Ailments ----------------------------------------------------------------------------------

// The first seed whose first draw modulo m satisfies the test.
template <class Test>
unsigned seedWhere(std::int32_t m, Test test) {
    // Searching uses up draws and leaves the generator past the wanted one, so callers must seed
    // again with the result before they dispatch.
    for (unsigned seed = 1; seed < 100000; ++seed) {
        win32::srand(seed);
        if (test(win32::rand() % m)) return seed;
    }
    // Records a failure but still returns a seed, so the calling test runs on and ends as failed.
    ADD_FAILURE() << "no seed";
    return 1;
}

TEST_F(DamageKinds, PoisonWithoutAValueAddsNothingAndShowsNoEffect) {
    // Poison is one of the ailments that need a value. A certain chance with a value of 0
    // therefore adds no status and shows tag 69, the one for no effect.
    dispatch(34, 100, 0);
    EXPECT_FALSE(target.hasStatusKind(18));
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{69});
    dispatch(34, 100, 6);
    EXPECT_EQ(target.statusValue(18), 6);
    // The shown tags pile up over the dispatches in order, so 69 is still there from the first
    // try.
    EXPECT_EQ(tags(target), (std::vector<std::int32_t>{69, 3}));
    // Traded between a party member and a monster.
    EXPECT_TRUE(target.marks.ailmentTraded);
    EXPECT_TRUE(attacker.marks.ailmentTraded);
}

TEST_F(DamageKinds, SleepAgainstAStrongMonsterRollsATenthWithItsCompanion) {
    target.strong = true;
    // A roll of 5..49 would put a normal target to sleep, not a strong one.
    win32::srand(seedWhere(100, [](int r) { return r >= 5 && r < 50; }));
    // Against a strong target the chance of 50 becomes 5, so only rolls 0..4 succeed and this one
    // fails.
    dispatch(33, 50, 0);
    EXPECT_TRUE(target.statuses.empty());
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{69});

    win32::srand(seedWhere(100, [](int r) { return r < 5; }));
    dispatch(33, 50, 0);
    EXPECT_TRUE(target.hasStatusKind(17));
    // The companion, status 47 for sleep, comes only with success against a strong target. The
    // normal target further down gets 17 without it.
    EXPECT_TRUE(target.hasStatusKind(47));
    EXPECT_TRUE(target.marks.sleepInterrupt);
    EXPECT_EQ(tags(target), (std::vector<std::int32_t>{69, 2}));

    // The same roll of 5..49 against a normal target.
    KindChara normal(&battle, kBtlCharaMonster, 3);
    // Seeded again so that this dispatch starts from the same roll that failed against the strong
    // target. Here it is compared with the full 50.
    win32::srand(seedWhere(100, [](int r) { return r >= 5 && r < 50; }));
    dispatch(33, 50, 0, &attacker, &normal);
    EXPECT_TRUE(normal.hasStatusKind(17));
    EXPECT_FALSE(normal.hasStatusKind(47));
}

TEST_F(DamageKinds, ResistancesBlockTheirBitsAndResistAllBlocksEvery) {
    // 157 blocks every bit at once, so none of the three ailments of kind 38 lands and a single
    // tag 70 is shown.
    target.give(157, 0);
    dispatch(38, 100, 10);
    EXPECT_TRUE(target.statuses.empty());
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{70});

    // Poison resisted, blind and weakness of the triplet taken.
    KindChara other(&battle, kBtlCharaMonster, 3);
    // 148 is the resistance of the poison bit alone.
    other.give(148, 0);
    dispatch(38, 100, 10, &attacker, &other);
    EXPECT_FALSE(other.hasStatusKind(18));
    EXPECT_TRUE(other.hasStatusKind(21));
    EXPECT_TRUE(other.hasStatusKind(22));
    // When part of a set lands, only the tags of what landed are shown, with no 70 for the
    // resisted part.
    EXPECT_EQ(tags(other), (std::vector<std::int32_t>{6, 7}));

    // Slow has no resistance of its own; the kinds without bits show no effect.
    KindChara slowed(&battle, kBtlCharaMonster, 4);
    // 149 is the resistance of the sleep bit. It is given here to show that it does not hold back
    // slow.
    slowed.give(149, 0);
    dispatch(35, 100, 4, &attacker, &slowed);
    dispatch(248, 100, 4, &attacker, &slowed);
    dispatch(249, 100, 4, &attacker, &slowed);
    EXPECT_EQ(slowed.statusValue(19), 4);
    EXPECT_FALSE(slowed.hasStatusKind(27));
    EXPECT_FALSE(slowed.hasStatusKind(28));
    // One 4 for the slow that landed, then one 69 for each of the two kinds without bits.
    EXPECT_EQ(tags(slowed), (std::vector<std::int32_t>{4, 69, 69}));
}

// The bits n draws from the seed give, by the same rule.
std::int32_t drawnBits(unsigned seed, std::int32_t n) {
    // Mirrors the drawing rule as a prediction, and also reseeds and uses up draws, so the caller
    // must seed again before the real run.
    win32::srand(seed);
    // The bit 256 is not in the pool, so the random kinds cannot give that ailment.
    std::vector<std::int32_t> pool = {1, 2, 4, 8, 16, 32, 64, 128};
    std::int32_t bits = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        // The modulus is the size of what remains: 8 for the first draw, then 7, then 6. With n
        // above 8 the pool would run empty and the modulus would be 0.
        const std::size_t pick =
            static_cast<std::size_t>(win32::rand() % static_cast<int>(pool.size()));
        bits |= pool[pick];
        // Removing the pick makes the bits differ, and keeping the others in order matters because
        // the next pick is a position. After position 1 takes bit 2, position 1 holds bit 4.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return bits;
}

TEST_F(DamageKinds, RandomAilmentsDrawOneThreeAndFiveDifferentBits) {
    struct Case {
        std::int32_t kind;
        std::int32_t draws;
    };
    // A chance of 100 lets every drawn bit land, so the statuses found show the draw itself.
    for (const Case c : {Case{42, 1}, Case{312, 3}, Case{313, 5}}) {
        for (unsigned seed : {3u, 17u, 99u, 1234u}) {
            KindChara t(&battle, kBtlCharaMonster, 3);
            const std::int32_t bits = drawnBits(seed, c.draws);
            // The prediction has moved the generator on, and the same seed puts it back to the
            // first draw.
            win32::srand(seed);
            dispatch(c.kind, 100, 6, &attacker, &t);
            std::int32_t count = 0;
            for (std::int32_t bit = 1; bit <= 128; bit <<= 1) {
                const std::int32_t status = ailmentStatusOfBit(bit);
                EXPECT_EQ(t.hasStatusKind(status), (bits & bit) != 0)
                    << c.kind << " seed " << seed << " bit " << bit;
                count += t.hasStatusKind(status) ? 1 : 0;
            }
            // Together with the check of each bit, this proves that no draw was repeated.
            EXPECT_EQ(count, c.draws);
            if ((bits & 2) != 0) {
                // Kind 42 draws a single ailment and strengthens poison to 6 x 5 = 30, while the
                // kinds with several draws keep the plain 6.
                EXPECT_EQ(t.statusValue(18), c.kind == 42 ? 30 : 6) << c.kind;
            }
        }
    }
    // A single draw of poison is five times the value.
    const unsigned seed = seedWhere(8, [](int r) { return r == 1; });
    win32::srand(seed);
    dispatch(42, 100, 6);
    EXPECT_EQ(target.statusValue(18), 30);
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{3});
}

// ---- Cures -------------------------------------------------------------------------------------

TEST_F(DamageKinds, CuresShowTheirTagOnlyWhenSomethingWent) {
    // Nothing to cure yet, so not even a no-effect tag appears, unlike with a failed ailment.
    dispatch(44, 1);
    EXPECT_TRUE(shownNothing());
    target.addStatus(18, 5, 0, 0);
    dispatch(44, 1);
    EXPECT_FALSE(target.hasStatusKind(18));
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{10});
    // Kind 53 is tried on a raised status and kind 54 on a lowered one, which is why the second
    // amount is negative. Each shows a tag of its own, 11 and 12.
    target.addStatus(34, 5, 0, 0);
    dispatch(53, 1);
    target.addStatus(66, -5, 0, 0);
    dispatch(54, 1);
    EXPECT_EQ(tags(target), (std::vector<std::int32_t>{10, 11, 12}));
}

// ---- Deaths and revival ------------------------------------------------------------------------

TEST_F(DamageKinds, DeathPercentKillsOnlyAtOrBelowItsThreshold) {
    // Walks every HP value from 1 to 100 to pin the edge: 30 dies and 31 lives. The second value
    // of 90 must not matter for a normal target, or 31..90 would die too.
    for (std::int32_t hp = 1; hp <= 100; ++hp) {
        KindChara t(&battle, kBtlCharaMonster, 3);
        t.setParam(BtlChara::kHp, hp);
        dispatch(101, 30, 90, &attacker, &t);
        EXPECT_EQ(t.hp(), hp <= 30 ? 0 : hp) << hp;
        EXPECT_EQ(tags(t), hp <= 30 ? std::vector<std::int32_t>{51} : std::vector<std::int32_t>{})
            << hp;
        // Each round builds its character with the same arguments, so the list is emptied to keep
        // the tags of one round out of the next.
        battle.hud.damage()->shown.clear();
    }
    // A strong monster is measured by the second value and then resists.
    target.strong = true;
    target.setParam(BtlChara::kHp, 60);
    // 60 HP is above the 50 of the second value, so the strong target is not even measured as a
    // hit and nothing is shown.
    dispatch(101, 30, 50);
    EXPECT_TRUE(tags(target).empty());
    // Now 60 is within the threshold of 60. The effect applies, but the strong target keeps its HP
    // and shows the resist tag 70.
    dispatch(101, 30, 60);
    EXPECT_EQ(target.hp(), 60);
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{70});
}

TEST_F(DamageKinds, DeathsSureResistedStrongAndRolled) {
    // Sure: even through a resistance.
    target.give(152, 0);
    dispatch(102, 0);
    EXPECT_EQ(target.hp(), 0);
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{51});

    KindChara resisting(&battle, kBtlCharaMonster, 3);
    // The status that blocks all ailments stops the rolled death as well.
    resisting.give(157, 0);
    KindChara strong(&battle, kBtlCharaMonster, 4);
    strong.strong = true;
    // The tag separates the reasons for surviving: 70 is a block, while a lost roll would show 69.
    dispatch(100, 200, 0, &attacker, &resisting);
    dispatch(100, 200, 0, &attacker, &strong);
    EXPECT_EQ(resisting.hp(), 100);
    EXPECT_EQ(strong.hp(), 100);
    EXPECT_EQ(tags(resisting), std::vector<std::int32_t>{70});
    EXPECT_EQ(tags(strong), std::vector<std::int32_t>{70});

    // Rolled: 40 + 5 x 10 - 5 x 12 = 30.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        battle.hud.damage()->shown.clear();
        KindChara t(&battle, kBtlCharaMonster, 5);
        t.set(BtlChara::kLevel, 12);
        win32::srand(seed);
        // Takes the first draw of the seed to foresee the outcome. The same seed is then set again
        // so that the death roll gets that very draw.
        const bool dies = win32::rand() % 100 < 30;
        win32::srand(seed);
        dispatch(100, 40, 0, &attacker, &t);
        EXPECT_EQ(t.hp(), dies ? 0 : 100) << seed;
        EXPECT_EQ(tags(t), std::vector<std::int32_t>{dies ? 51 : 69}) << seed;
    }
}

TEST_F(DamageKinds, RevivalHealsThePercentAndSicknessFollowsOnlyADownedTarget) {
    target.down();
    dispatch(103, 50);
    // 50 percent of a maximum of 100.
    EXPECT_EQ(target.hp(), 50);
    EXPECT_TRUE(target.marks.revived);
    EXPECT_EQ(tags(target), std::vector<std::int32_t>{52});
    EXPECT_EQ(numbers(target), (std::vector<std::pair<std::int32_t, std::int32_t>>{{50, 3}}));

    // Blocks: no revival at all, no heal while standing, anti-heal.
    struct Block {
        std::int32_t status;
        bool down;
    };
    // Statuses 110 and 23 are tried on a downed target. 111 only blocks the heal of one who
    // stands, so its target is left up.
    for (const Block b : {Block{110, true}, Block{111, false}, Block{23, true}}) {
        KindChara t(&battle, kBtlCharaMonster, 3);
        t.setParam(BtlChara::kHp, 40);
        if (b.down) t.down();
        t.addStatus(b.status, 1, 0, 0);
        // Read after down, which may itself change the HP, so the comparison covers only what the
        // dispatch did.
        const std::int32_t before = t.hp();
        dispatch(103, 50, 0, &attacker, &t);
        EXPECT_EQ(t.hp(), before) << b.status;
        EXPECT_FALSE(t.marks.revived) << b.status;
        EXPECT_TRUE(tags(t).empty()) << b.status;
    }

    KindChara sick(&battle, kBtlCharaParty, 4);
    sick.down();
    dispatch(318, 30, 6, &attacker, &sick);
    // Both values are used: 30 percent is healed and 6 becomes the value of status 25, the
    // sickness.
    EXPECT_EQ(sick.hp(), 30);
    EXPECT_EQ(sick.statusValue(25), 6);
    // The sickness runs inside the revival's apply, ahead of its show.
    EXPECT_EQ(tags(sick), (std::vector<std::int32_t>{67, 52}));
    KindChara standing(&battle, kBtlCharaParty, 5);
    standing.setParam(BtlChara::kHp, 10);
    dispatch(318, 30, 6, &attacker, &standing);
    // A standing target is healed all the same, 10 + 30 = 40, but gets neither the sickness nor
    // the revived mark.
    EXPECT_EQ(standing.hp(), 40);
    EXPECT_FALSE(standing.hasStatusKind(25));
    EXPECT_FALSE(standing.marks.revived);
}

}  // namespace
}  // namespace btl_damage_kinds_test
