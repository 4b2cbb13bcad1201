// Growth: the table read from its coded file, growth experience and points, buying, applying
// and undoing entries, skill states, and the refusals of out-of-range entries and members.
#include "data/party/growth.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::GrowEntry;
using vantor::GrowthTable;
using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedPartyServices;

// Exercises the growth operations through their public functions and checks the results in the
// recorded save words and member stats. Most tests run on a fixture that installs recording party
// services and fill the table by hand; one runs without services, and the load tests write a coded
// file and read it back. The table is shared by the whole process, so it is emptied around the
// tests to keep entries from leaking from one into the next.
void growthClearTable() { vantor::getGrowthTable() = GrowthTable(); }

// The argument order is kind, position, member, prm1, prm2, cost, maximum level. The open level
// and icon keep their defaults.
GrowEntry growthEntry(std::int32_t kind, std::int32_t position, std::int32_t member,
                      std::int32_t prm1, std::int32_t prm2, std::int32_t usePoints,
                      std::int32_t maxLevel) {
    GrowEntry entry;
    entry.name = "entry";
    entry.kind = kind;
    entry.position = position;
    entry.member = member;
    entry.prm1 = prm1;
    entry.prm2 = prm2;
    entry.usePoints = usePoints;
    entry.maxLevel = maxLevel;
    return entry;
}

// Puts the entries into the table and their members' lists, in order.
void growthInstall(const std::vector<GrowEntry>& entries) {
    GrowthTable& table = vantor::getGrowthTable();
    // Replaces the whole table, so an entry's number is simply its place in the list passed in.
    table = GrowthTable();
    for (const GrowEntry& entry : entries) {
        const auto n = static_cast<std::int32_t>(table.entries.size());
        table.entries.push_back(entry);
        // Follows the loader's rule: an entry of no valid member is in the table but in no list,
        // which lets the tests reach it by number.
        if (entry.member >= 0 && entry.member < vantor::kPartyMembers)
            table.memberEntries[entry.member].push_back(n);
    }
}

// Each test gets fresh services and an empty table, so levels and points start from the state the
// recording object is built with.
class GrowthOpsTest : public ::testing::Test {
protected:
    void SetUp() override { growthClearTable(); }
    void TearDown() override { growthClearTable(); }

    // Reads the words directly rather than through freeGrowthPoints, so the buying test does not
    // rest on another function of the code it checks.
    std::int32_t freePoints(std::int32_t member) const {
        return party.growth.earnedPoints[member] - party.growth.usedPoints[member];
    }
    // Final stats 0..34 and bonus stats 0..34 of a member.
    std::vector<std::int32_t> statsOf(std::int32_t member) const {
        const vantor::PartyMember& m = party.members[static_cast<std::size_t>(member)];
        std::vector<std::int32_t> stats;
        // Each stat adds its bonus first and its final value second: stat p has its bonus at index
        // 2 * p and its final value at 2 * p + 1.
        for (std::int32_t p = 0; p < vantor::kPartyStats; ++p) {
            stats.push_back(m.getParam(vantor::partyBonusParam(p)));
            stats.push_back(m.getParam(vantor::partyFinalParam(p)));
        }
        return stats;
    }

    // The order of these two members matters: scope is built from party, and being declared later
    // it is also destroyed first.
    RecordingPartyServices party;
    ScopedPartyServices scope{party};
};

// Covers adding, flushing and setting, which all divide by 2500 and differ in what they start
// from.
TEST_F(GrowthOpsTest, GrowthExperienceBecomesWholePointsAndKeepsTheRest) {
    // The accumulator before the call, the amount added, and the points and accumulator expected
    // after it.
    struct Case {
        std::int16_t accumulator;
        std::int32_t added;
        std::int32_t points;
        std::int32_t rest;
    };
    // Traced for the second row: 2400 + 100 = 2500, one point and no rest. In the negative row 100
    // - 2600 = -2500 takes one point away.
    const Case cases[] = {
        {0, 5100, 2, 100},
        {2400, 100, 1, 0},
        {0, 2499, 0, 2499},
        // Over-cap experience of a whole level range: no 16-bit wrap.
        {0, 700000, 280, 0},
        {2000, 990000, 396, 2000},
        {100, -2600, -1, 0},
        // Past what the saved word holds, the points stay at its top.
        {0, 2147483647, 32767, 2147483647 % 2500},
    };
    for (const Case& c : cases) {
        // Both words are set again for each case, otherwise the rest of one case would count
        // toward the next.
        party.growth.accumulator[4] = c.accumulator;
        party.growth.earnedPoints[4] = 0;
        vantor::addGrowthExp(4, c.added);
        EXPECT_EQ(party.growth.earnedPoints[4], c.points) << c.added;
        EXPECT_EQ(vantor::growthValueAt(4), c.rest) << c.added;
    }

    // Flushing moves whole points out of an accumulator set beyond one point.
    party.growth.earnedPoints[4] = 3;
    // Written directly, because the growth functions themselves leave a rest below 2500. 5100
    // holds two points and 100 over, so 3 earned points become 5.
    party.growth.accumulator[4] = 5100;
    EXPECT_EQ(vantor::flushGrowthExp(4), 2);
    EXPECT_EQ(party.growth.earnedPoints[4], 5);
    EXPECT_EQ(party.growth.accumulator[4], 100);
    // The remaining 100 is less than a point, so a second flush moves nothing.
    EXPECT_EQ(vantor::flushGrowthExp(4), 0);

    // Setting replaces the accumulator and adds the whole points of the value, in full width.
    party.growth.earnedPoints[4] = 0;
    // 40000 does not fit a signed 16-bit word; 16 whole points with no rest show that it is
    // divided before it is stored.
    vantor::setGrowthExp(4, 40000);
    EXPECT_EQ(party.growth.earnedPoints[4], 16);
    EXPECT_EQ(party.growth.accumulator[4], 0);
    vantor::setGrowthExp(4, 7600);
    // 7600 adds 3 points to the 16 already there, which shows that setting the experience does not
    // reset the points.
    EXPECT_EQ(party.growth.earnedPoints[4], 19);
    EXPECT_EQ(party.growth.accumulator[4], 100);
}

TEST_F(GrowthOpsTest, PointsAndEntryWordsAnswerInRangeAndAreNeutralOutside) {
    // 30 set and 5 added make 35 earned; 12 used leave 23 free.
    vantor::setEarnedPoints(2, 30);
    vantor::addGrowthPoints(2, 5);
    EXPECT_EQ(vantor::addUsedPoints(2, 12), 12);
    // Started at -1 so that values left unwritten could not pass for an answer.
    std::int32_t used = -1, earned = -1;
    vantor::growthPointsEntry(2, used, earned);
    EXPECT_EQ(used, 12);
    EXPECT_EQ(earned, 35);
    EXPECT_EQ(vantor::freeGrowthPoints(2), 23);

    // 479 is the last valid position and 480, used below, the first refused one.
    vantor::setGrowthLevel(479, 3);
    EXPECT_EQ(vantor::growthPointsAt(479), 3);
    vantor::setGrowthLevel(0, 300);  // the level byte holds at most 127
    EXPECT_EQ(vantor::growthPointsAt(0), 127);
    vantor::setGrowthEntryMark(7, false);
    // The raw byte is checked beside the function's answer because the two are inverted: false is
    // stored as 1.
    EXPECT_EQ(party.growth.entryMark[7], 1);
    EXPECT_FALSE(vantor::growthEntryMark(7));
    vantor::setGrowthEntryMark(7, true);
    EXPECT_EQ(party.growth.entryMark[7], 0);
    EXPECT_TRUE(vantor::growthEntryMark(7));

    // Outside the members and positions nothing is written and the answers are neutral.
    const vantor::GrowthWords before = party.growth;
    // 9 is the first number past the members 0..8.
    for (const std::int32_t member : {-1, 9, 1000}) {
        vantor::addGrowthExp(member, 5000);
        vantor::addGrowthPoints(member, 5);
        EXPECT_EQ(vantor::flushGrowthExp(member), 0);
        vantor::setGrowthExp(member, 5000);
        EXPECT_EQ(vantor::addUsedPoints(member, 5), 0);
        vantor::setEarnedPoints(member, 5);
        EXPECT_EQ(vantor::growthValueAt(member), 0);
        // On the first pass the variables still hold 12 and 35 from above, so the zeros prove that
        // a refused call clears them.
        vantor::growthPointsEntry(member, used, earned);
        EXPECT_EQ(used, 0);
        EXPECT_EQ(earned, 0);
        EXPECT_TRUE(vantor::growthMemberEntries(member).empty());
        EXPECT_EQ(vantor::growthSkillState(member, 5), -1);
    }
    for (const std::int32_t position : {-1, 480}) {
        vantor::setGrowthLevel(position, 4);
        EXPECT_EQ(vantor::growthPointsAt(position), 0);
        vantor::setGrowthEntryMark(position, false);
        EXPECT_FALSE(vantor::growthEntryMark(position));
    }
    // Compares the whole block, so a stray write to any word would show, not just one to the words
    // named above.
    EXPECT_EQ(std::memcmp(&before, &party.growth, sizeof party.growth), 0);
}

// Follows one entry from a buy with exactly enough points, through a refusal for lack of points,
// to a refusal at the maximum level.
TEST_F(GrowthOpsTest, ABuySpendsExactlyTheFreePointsAndStopsAtTheMaximumLevel) {
    // Entry 0 adds 5 to parameter 6, which is bonus stat 3, for 4 points up to level 3. Entry 1 is
    // of kind 2, which changes no stat, and costs 1 point for its single level.
    growthInstall({growthEntry(0, 10, 1, 6, 5, 4, 3), growthEntry(2, 11, 1, 0, 0, 1, 1)});
    vantor::PartyMember& member = party.members[1];
    member.setParam(vantor::partyBaseParam(3), 20);
    // Brings the final stats in line with the base value just set, so the later difference comes
    // from the buy alone.
    member.recalcParams();
    const std::int32_t bonusAtk = member.getParam(vantor::partyBonusParam(3));
    const std::int32_t finalAtk = member.getParam(vantor::partyFinalParam(3));

    party.growth.earnedPoints[1] = 4;
    EXPECT_TRUE(vantor::growthAffordableAt(0));
    EXPECT_TRUE(vantor::growthBuyAt(0));
    EXPECT_EQ(freePoints(1), 0);
    EXPECT_EQ(vantor::growthPointsAt(10), 1);
    EXPECT_EQ(member.getParam(vantor::partyBonusParam(3)), bonusAtk + 5);
    EXPECT_EQ(member.getParam(vantor::partyFinalParam(3)), finalAtk + 5);
    // The level is 1 of 3 here, so the missing points are the reason for this refusal.
    EXPECT_FALSE(vantor::growthAffordableAt(0));
    EXPECT_FALSE(vantor::growthBuyAt(0));
    EXPECT_EQ(vantor::growthPointsAt(10), 1);
    EXPECT_EQ(party.growth.usedPoints[1], 4);

    // At the maximum level a buy fails with points to spare and spends nothing.
    party.growth.earnedPoints[1] = 100;
    EXPECT_TRUE(vantor::growthBuyAt(0));
    EXPECT_TRUE(vantor::growthBuyAt(0));
    EXPECT_EQ(vantor::growthPointsAt(10), 3);
    // 88 points are still free, so only the level limit can refuse this buy; the used points stay
    // at 3 * 4 = 12.
    EXPECT_FALSE(vantor::growthBuyAt(0));
    EXPECT_EQ(party.growth.usedPoints[1], 12);
    // Three levels of 5 each.
    EXPECT_EQ(member.getParam(vantor::partyBonusParam(3)), bonusAtk + 15);
    // A kind without a stat change still spends its point and takes its level, and the next buy
    // meets the limit of 1.
    EXPECT_TRUE(vantor::growthBuyAt(1));
    EXPECT_FALSE(vantor::growthBuyAt(1));
    EXPECT_EQ(party.growth.usedPoints[1], 13);
}

// Compares all bonus and final stats before and after, so a change to a stat the entry does not
// name would show as well.
TEST_F(GrowthOpsTest, ApplyThenUndoRestoresBonusAndFinalStatsAndLeavesPointsAlone) {
    growthInstall({growthEntry(0, 20, 3, 3, 40, 2, 2),   // MHP + 40
                   growthEntry(1, 21, 3, 7, 0, 2, 2)});  // ATK, DEF, SPD + 7
    // A buy would fail with this; apply must succeed all the same.
    party.growth.earnedPoints[3] = 1;                    // fewer points than either entry costs
    vantor::PartyMember& member = party.members[3];
    member.recalcParams();
    // Entry n sits at position 20 + n, which is what the level checks below rely on.
    for (const std::int32_t n : {0, 1}) {
        SCOPED_TRACE(n);
        const std::vector<std::int32_t> before = statsOf(3);
        ASSERT_TRUE(vantor::growthApplyAt(n));
        EXPECT_EQ(vantor::growthPointsAt(20 + n), 1);
        EXPECT_NE(statsOf(3), before);
        if (n == 0) {
            // Parameter 3 is bonus stat 0, found at index 0 of the snapshot.
            EXPECT_EQ(member.getParam(vantor::partyBonusParam(0)), before[0] + 40);
        } else {
            // Stats 3, 4 and 5 are parameters 41, 42 and 43, and 2 * p picks their bonus values
            // from the snapshot.
            for (const std::int32_t p : {3, 4, 5})
                EXPECT_EQ(member.getParam(vantor::partyBonusParam(p)), before[2 * p] + 7);
        }
        ASSERT_TRUE(vantor::growthUndoAt(n));
        EXPECT_EQ(vantor::growthPointsAt(20 + n), 0);
        EXPECT_EQ(statsOf(3), before);
        // The level is back at 0, so a second undo is refused and must not push the stats below
        // their start.
        EXPECT_FALSE(vantor::growthUndoAt(n));
        EXPECT_EQ(statsOf(3), before);
    }
    EXPECT_EQ(party.growth.earnedPoints[3], 1);
    EXPECT_EQ(party.growth.usedPoints[3], 0);
    // Apply stops at the maximum level too.
    EXPECT_TRUE(vantor::growthApplyAt(0));
    // The maximum level is 2, so this is the last apply that succeeds.
    EXPECT_TRUE(vantor::growthApplyAt(0));
    EXPECT_FALSE(vantor::growthApplyAt(0));
}

TEST_F(GrowthOpsTest, AnEventEntryMarksItsEventAndItsUndoLeavesItMarked) {
    // The event number is in prm1. A cost of 0 lets the buy below succeed with no points, and the
    // maximum level of 1 requires the undo before it.
    growthInstall({growthEntry(5, 30, 0, 612, 0, 0, 1)});
    ASSERT_TRUE(vantor::growthApplyAt(0));
    EXPECT_TRUE(party.isEventExecuted(612));
    ASSERT_TRUE(vantor::growthUndoAt(0));
    EXPECT_TRUE(party.isEventExecuted(612));
    ASSERT_TRUE(vantor::growthBuyAt(0));
    // One write each for the apply, the undo and the buy; the undo writes true as well, never
    // false.
    const std::vector<std::pair<std::int32_t, bool>> writes = {
        {612, true}, {612, true}, {612, true}};
    EXPECT_EQ(party.eventWrites, writes);
}

TEST_F(GrowthOpsTest, SkillStateFollowsTheFirstTakenEntryThatNamesTheSkill) {
    growthInstall({
        growthEntry(3, 40, 6, 100, 101, 1, 1),  // closes 100, opens 101
        growthEntry(4, 41, 6, 100, 0, 1, 1),    // opens 100
        growthEntry(4, 42, 6, 102, 0, 1, 1),    // opens 102
        growthEntry(4, 43, 5, 103, 0, 1, 1),    // another member's
    });
    // Taken throughout, so the last case shows that another member's entry does not answer for
    // member 6.
    party.growth.entryLevel[43] = 1;
    struct Case {
        std::int8_t levels[3];
        std::int32_t skill;
        std::int32_t state;
    };
    // Levels stand for positions 40, 41 and 42. With the first two taken, skill 100 answers 1
    // although the second entry opens it, because the closing entry comes first.
    const Case cases[] = {
        {{0, 0, 0}, 100, -1},  // nothing taken
        {{0, 1, 0}, 100, 0},  {{1, 1, 0}, 100, 1}, {{1, 0, 0}, 101, 0},
        {{0, 0, 0}, 101, -1}, {{0, 0, 1}, 102, 0}, {{1, 1, 1}, 103, -1},
    };
    for (const Case& c : cases) {
        // All three levels are written for each case, so nothing stays taken from the one before.
        for (int k = 0; k < 3; ++k) party.growth.entryLevel[40 + k] = c.levels[k];
        EXPECT_EQ(vantor::growthSkillState(6, c.skill), c.state)
            << c.skill << " " << int{c.levels[0]} << int{c.levels[1]} << int{c.levels[2]};
    }
    // The same entry does decide for its own member.
    EXPECT_EQ(vantor::growthSkillState(5, 103), 0);
}

TEST_F(GrowthOpsTest, EntriesPastTheTableOrOfNoMemberOrPositionAreRefused) {
    // Entries 0 and 1 fail by member, 2 and 3 by position. Their cost of 0 and maximum level of 5
    // leave no other reason for refusing a buy or an apply.
    growthInstall({growthEntry(0, 50, 9, 6, 5, 0, 5), growthEntry(0, 51, -1, 6, 5, 0, 5),
                   growthEntry(0, -1, 2, 6, 5, 0, 5), growthEntry(0, 480, 2, 6, 5, 0, 5)});
    party.growth.earnedPoints[2] = 50;
    const vantor::GrowthWords before = party.growth;
    // A copy of every member, since a refused operation must not change the stats of any of them.
    const std::array<vantor::PartyMember, vantor::kPartyMembers> members = party.members;
    // 4 is the first number past the four entries.
    for (const std::int32_t n : {-1, 0, 1, 2, 3, 4, 1000}) {
        EXPECT_FALSE(vantor::growthBuyAt(n)) << n;
        EXPECT_FALSE(vantor::growthApplyAt(n)) << n;
        EXPECT_FALSE(vantor::growthUndoAt(n)) << n;
    }
    // Entry 0 costs nothing, so this fails if affordability is judged by points alone.
    EXPECT_FALSE(vantor::growthAffordableAt(0));
    EXPECT_FALSE(vantor::growthAffordableAt(4));
    EXPECT_EQ(std::memcmp(&before, &party.growth, sizeof party.growth), 0);
    for (std::size_t m = 0; m < party.members.size(); ++m)
        EXPECT_EQ(
            std::memcmp(party.members[m].params, members[m].params, sizeof party.members[m].params),
            0);
}

// A plain test without the fixture, so no recording services are installed and there are no growth
// words to work on.
TEST(GrowthNoServices, EveryOperationIsNeutralWithoutGrowthWords) {
    // Member, position and level limit are valid and the cost is 0, so the missing words are what
    // makes the calls below refuse.
    growthInstall({growthEntry(5, 0, 0, 7, 0, 0, 5)});
    vantor::addGrowthExp(0, 5000);
    EXPECT_EQ(vantor::growthValueAt(0), 0);
    EXPECT_EQ(vantor::freeGrowthPoints(0), 0);
    EXPECT_EQ(vantor::flushGrowthExp(0), 0);
    EXPECT_EQ(vantor::growthPointsAt(0), 0);
    EXPECT_FALSE(vantor::growthAffordableAt(0));
    EXPECT_FALSE(vantor::growthBuyAt(0));
    EXPECT_FALSE(vantor::growthApplyAt(0));
    EXPECT_FALSE(vantor::growthUndoAt(0));
    EXPECT_EQ(vantor::growthSkillState(0, 7), -1);
    // There is no TearDown here to empty the shared table.
    growthClearTable();
}

// The table read from "ROOT:Saves/grow/GrowData.xml".
class GrowthLoadTest : public z64test::RootFolderTest {
protected:
    // The base fixture is set up first and torn down last, so its work encloses that of the table.
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        growthClearTable();
    }
    void TearDown() override {
        growthClearTable();
        z64test::RootFolderTest::TearDown();
    }
    // Writes under the same path the loader asks for; a second call replaces the rows of the
    // first.
    void writeRows(const std::vector<z64test::XmlRow>& rows) {
        z64test::writeCodedFile(folder, "Saves/grow/GrowData.xml",
                                z64test::xmlTableText(rows, "GrowData", "Grow"));
    }
};

// The parameters are the cells that vary between the rows. Open level 3, cost 5, maximum level 2,
// icon 17 and the description are fixed, and the test below expects exactly these.
z64test::XmlRow growthRow(const char* name, const char* kind, const char* position,
                          const char* party, const char* prm1, const char* prm2) {
    return {{"effect_name", name}, {"grow_base_tag", kind}, {"grow_data_tag", position},
            {"party_tag", party},  {"open_lv", "3"},        {"prm1", prm1},
            {"prm2", prm2},        {"use_pt", "5"},         {"max_lv", "2"},
            {"icon", "17"},        {"description", "Text"}};
}

TEST_F(GrowthLoadTest, RowsConvertInFileOrderAndJoinTheirMembersLists) {
    // Four rows for two members and one unknown party tag. They mix tags and plain numbers in the
    // parameter cells, including a negative one.
    writeRows({
        growthRow("Vigour", "GROW_BASE_ADD_PARAM", "GROW_DATA_PC01_01", "PARTY_PC01",
                  "PARTY_PARAM_ATK", "15"),
        growthRow("Nobody", "GROW_BASE_ADD_ALL", "GROW_DATA_PC01_02", "PARTY_NO_SUCH", "2", "0"),
        growthRow("Story", "GROW_BASE_ON_EVENT_TAG", "GROW_DATA_PC03_21", "PARTY_PC03",
                  "EVENT_MM01_010", "-4"),
        growthRow("Swap", "GROW_BASE_OVERWRITE_SKILL", "GROW_DATA_PC01_40", "PARTY_PC01",
                  "SKILL_PC01_01", "SKILL_PC01_02"),
    });
    ASSERT_TRUE(vantor::loadGrowthTable());
    ASSERT_EQ(vantor::growthEntryCount(), 4);
    const GrowthTable& table = vantor::getGrowthTable();

    const GrowEntry& first = table.entries[0];
    EXPECT_EQ(first.name, "Vigour");
    EXPECT_EQ(first.kind, 0);
    // The expected position comes from the converter itself; the next check is needed because a
    // tag unknown to both sides would otherwise compare equal at -1.
    EXPECT_EQ(first.position, vantor::growDataTagToIndex("GROW_DATA_PC01_01"));
    EXPECT_GE(first.position, 0);
    EXPECT_EQ(first.member, 1);
    EXPECT_EQ(first.openLevel, 3);
    // The parameter tag became number 6, while the text "15" in the next cell was read as a plain
    // number.
    EXPECT_EQ(first.prm1, 6);
    EXPECT_EQ(first.prm2, 15);
    EXPECT_EQ(first.usePoints, 5);
    EXPECT_EQ(first.maxLevel, 2);
    EXPECT_EQ(first.icon, 17);
    EXPECT_EQ(first.description, "Text");
    // The unknown party tag gives -1, and the row is still kept at its place in the table.
    EXPECT_EQ(table.entries[1].member, -1);
    EXPECT_EQ(table.entries[1].kind, 1);
    EXPECT_EQ(table.entries[2].kind, 5);
    EXPECT_EQ(table.entries[2].prm1, vantor::eventTagToIndex("EVENT_MM01_010"));
    EXPECT_EQ(table.entries[2].prm2, -4);
    EXPECT_EQ(table.entries[3].kind, 3);
    EXPECT_EQ(table.entries[3].prm1, vantor::skillTagToIndex("SKILL_PC01_01"));

    // The row whose party tag does not convert joins no list.
    EXPECT_EQ(vantor::growthMemberEntries(1), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(vantor::growthMemberEntries(3), std::vector<std::int32_t>{2});
    // Counts over all members to show that the fourth row did not end up in someone else's list.
    std::size_t listed = 0;
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m)
        listed += vantor::growthMemberEntries(m).size();
    EXPECT_EQ(listed, 3u);
}

TEST_F(GrowthLoadTest, AMissingOrDamagedFileFailsAndLeavesTheTableAsItWas) {
    writeRows({growthRow("Kept", "GROW_BASE_LEARN_SKILL", "GROW_DATA_PC00_05", "PARTY_PC00",
                         "SKILL_PC00_03", "0")});
    ASSERT_TRUE(vantor::loadGrowthTable());
    // On disk the coded file carries an added ".e", so that is the name to remove.
    std::filesystem::remove(folder / "Saves/grow/GrowData.xml.e");
    EXPECT_FALSE(vantor::loadGrowthTable());
    // This file is coded properly but its XML breaks off, so the failure comes from the content
    // and not from a missing file.
    z64test::writeCodedFile(folder, "Saves/grow/GrowData.xml", std::string("<GrowData><Grow"));
    EXPECT_FALSE(vantor::loadGrowthTable());
    // After both failures the entry and its member list must still be those of the first read.
    ASSERT_EQ(vantor::growthEntryCount(), 1);
    EXPECT_EQ(vantor::getGrowthTable().entries[0].name, "Kept");
    EXPECT_EQ(vantor::growthMemberEntries(0), std::vector<std::int32_t>{0});

    // A second good read replaces the table rather than adding to it.
    writeRows(
        {growthRow("New", "GROW_BASE_ADD_EFFECT", "GROW_DATA_PC02_01", "PARTY_PC02", "1", "2")});
    ASSERT_TRUE(vantor::loadGrowthTable());
    ASSERT_EQ(vantor::growthEntryCount(), 1);
    EXPECT_EQ(vantor::getGrowthTable().entries[0].name, "New");
    // The list of member 0 must be emptied too; a leftover 0 there would now point at the entry of
    // member 2.
    EXPECT_TRUE(vantor::growthMemberEntries(0).empty());
    EXPECT_EQ(vantor::growthMemberEntries(2), std::vector<std::int32_t>{0});
}

}  // namespace
