// The battle simulation's case files read (battle_sim_test_support.h): every line kind, and the
// lines the reader refuses, named with their number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/entry/battle_sim_test_support.h"

namespace battle_sim_case_test {
namespace {

using vantor::battle_sim::SimCase;

// Feeds case texts to parseCase and checks both sides of its contract. The first test puts the
// line kinds into one text and compares the fields they fill in SimCase. The second passes faulty
// texts and compares the whole error message, including the line number where there is one.
TEST(BattleSimCase, ReadsEveryLineKind) {
    SimCase c;
    ASSERT_EQ(vantor::battle_sim::parseCase("seed 7\n"
                                            "member 0 0 3  # the leader\n"
                                            "member 2 1 4\n"
                                            "equip 0 1 686 40\n"
                                            "battle-item 2 4 144 55\n"
                                            "burst-carry 250\n"
                                            "event 16 1\nevent 190 0\n"
                                            "difficulty 2\n"
                                            "encounter monsters 33 12 next-wave -1\n"
                                            "field 2\n"
                                            "flags 1 0 1\n"
                                            "pad 10 decide+up 2\n",
                                            c),
              "");
    EXPECT_EQ(c.seed, 7u);
    ASSERT_EQ(c.members.size(), 2u);
    EXPECT_EQ(c.members[1].member, 2);
    EXPECT_EQ(c.members[1].slot, 1);
    EXPECT_EQ(c.members[1].level, 4);
    ASSERT_EQ(c.items.size(), 2u);
    // An equip slot is kept as written, 0 to 3, so the battle items follow from slot 4 on: 4 + 4 =
    // 8.
    EXPECT_EQ(c.items[0].slot, 1);
    EXPECT_EQ(c.items[1].slot, 8);  // battle-item slot 4 is the member's slot 8
    EXPECT_EQ(c.items[1].quality, 55);
    // A separate flag records that the line was given, apart from the value itself.
    EXPECT_TRUE(c.hasBurstCarry);
    EXPECT_EQ(c.burstCarry, 250);
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_TRUE(c.events[0].executed);
    EXPECT_FALSE(c.events[1].executed);
    EXPECT_EQ(c.difficulty, 2);
    // The encounter was given as a monster list, so no row is set.
    EXPECT_EQ(c.row, -1);
    EXPECT_EQ(c.monsters, (std::vector<std::int32_t>{33, 12}));
    EXPECT_EQ(c.nextWave, -1);
    EXPECT_EQ(c.field, 2);
    EXPECT_TRUE(c.flags[0]);
    EXPECT_FALSE(c.flags[1]);
    EXPECT_TRUE(c.flags[2]);
    ASSERT_EQ(c.pad.size(), 1u);
    EXPECT_EQ(c.pad[0].frame, 10);
    // Button names joined by + are combined into one mask: bits 2 and 14 give 4 + 16384 = 16388.
    EXPECT_EQ(c.pad[0].buttons, (1u << 2) | (1u << 14));
    EXPECT_EQ(c.pad[0].framesHeld, 2);
}

TEST(BattleSimCase, RefusesBadLines) {
    const std::string base = "seed 1\nmember 0 0 1\nencounter row 173\nflags 1 1 1\n";
    const struct {
        std::string text;
        // A fault of a single line carries its number. Something missing from the whole text, or
        // an item for a member outside the party, is reported without one.
        std::string error;
    } kBad[] = {
        {base + "event 17 1\n", "line 5: expected event <16, 189 or 190> <0 or 1>"},
        {base + "member 1 0 2\n", "line 5: a formation slot filled twice"},
        {base + "equip 0 4 686 10\n",
         "line 5: expected equip <member 0..8> <slot 0..3> <item> <quality 0..999>"},
        {base + "battle-item 0 5 144 10\n",
         "line 5: expected battle-item <member 0..8> <slot 0..4> <item> <quality 0..999>"},
        {base + "encounter row 12\n", "line 5: a second encounter"},
        {base + "difficulty 5\n", "line 5: expected difficulty <0..4>"},
        {base + "flags 1 2 1\n",
         "line 5: expected flags <background load> <music> <intro>, each 0 or 1"},
        {base + "pad 3 jump 1\n", "line 5: expected pad <read> <buttons> <reads held>"},
        {base + "pad 3 decide 0\n", "line 5: expected pad <read> <buttons> <reads held>"},
        {base + "stick 0 0 1 0 0 3\n", "line 5: unknown line 'stick'"},
        {base + "equip 3 0 686 10\n", "an item for member 3, not in the party"},
        {"member 0 0 1\nencounter row 173\nflags 1 1 1\n", "no seed"},
        {"seed 1\nencounter row 173\nflags 1 1 1\n", "no member"},
        {"seed 1\nmember 0 1 1\nencounter row 173\nflags 1 1 1\n", "no member in formation slot 0"},
        {"seed 1\nmember 0 0 1\nflags 1 1 1\n", "no encounter"},
        {"seed 1\nmember 0 0 1\nencounter row 173\n", "no flags"},
        {"seed 1\nmember 0 0 1\nencounter monsters next-wave 3\nflags 1 1 1\n",
         "line 3: unknown line 'encounter'"},
    };
    for (const auto& c : kBad) {
        // A fresh result for each text, so nothing read from an earlier case can hide a missing
        // seed, member or encounter.
        SimCase out;
        EXPECT_EQ(vantor::battle_sim::parseCase(c.text, out), c.error) << c.text;
    }
}

}  // namespace
}  // namespace battle_sim_case_test
