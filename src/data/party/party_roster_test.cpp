// Roster and formation: joining and leaving, packing, the player character's place, formation
// slots, and the queries over both lists.
#include "data/party/party_roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_services_test_support.h"
#include "data/party/party_member.h"
#include "data/party/party_services_test_support.h"

namespace {

using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedItemServices;
using vantor::testing_support::ScopedPartyServices;

// Calls the roster and formation functions against recording fakes and checks both the stored
// words and the logged side effects. The fixture installs the fakes through its scope members, so
// functions that look up the current services reach `party.roster`, which the tests write and read
// directly. Each fixture test sets its slots first, calls the functions, then compares whole lists
// so that an unwanted change in another slot also fails. The last test uses no fixture and
// therefore runs on the neutral services, which the scopes put back when they end.
class PartyRosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying before creating keeps item data left by an earlier test out of this one.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Gives indices 0..946, enough for the item ids 600, 601 and 700 that the tests meet.
        vantor::itemData().items.resize(947);
    }
    void TearDown() override { vantor::ItemData::destroy(); }

    // Empties all twelve slots before writing, so a short list leaves -1 behind it. The list may
    // itself contain -1 to make a gap, and must not exceed twelve values because r is not checked.
    void setRoster(std::initializer_list<std::int32_t> members) {
        std::fill(std::begin(party.roster.roster), std::end(party.roster.roster), -1);
        std::int32_t r = 0;
        for (const std::int32_t i : members) party.roster.roster[r++] = i;
    }
    void setFormation(std::array<std::int32_t, 4> slots) {
        std::copy(slots.begin(), slots.end(), party.roster.formation);
    }
    std::vector<std::int32_t> roster() const {
        return {std::begin(party.roster.roster), std::end(party.roster.roster)};
    }
    std::vector<std::int32_t> formation() const {
        return {std::begin(party.roster.formation), std::end(party.roster.formation)};
    }
    // A member that has been set up: an item in its weapon slot and a level to recognise.
    void giveWeapon(std::int32_t i, std::int32_t level) {
        // A filled weapon slot makes partyRosterAdd skip the set-up. Id 600 differs from the 601
        // that the set-up gives, so a test can tell which path ran.
        party.members[static_cast<std::size_t>(i)].items[0].itemId = 600;
        party.members[static_cast<std::size_t>(i)].level = level;
    }

    // The recorders are declared before the scopes. Members are destroyed in reverse order, so the
    // services are uninstalled while the recorders still exist.
    RecordingPartyServices party;
    RecordingItemServices items;
    ScopedPartyServices partyScope{party};
    ScopedItemServices itemScope{items};
};

TEST_F(PartyRosterTest, AddRefusesAFullRosterADuplicateAndInvalidIndices) {
    // Twelve filled slots (made up directly) without member 0.
    setRoster({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4});
    const std::vector<std::int32_t> full = roster();
    // Member 0 is absent from the list, so only the lack of an empty slot can cause this refusal.
    EXPECT_FALSE(vantor::partyRosterAdd(0));
    EXPECT_EQ(roster(), full);

    setRoster({3, 6});
    giveWeapon(3, 7);
    EXPECT_FALSE(vantor::partyRosterAdd(3));
    // -1 is also the value of the empty slots here, so it must be refused as an index and not
    // handled like a member.
    EXPECT_FALSE(vantor::partyRosterAdd(-1));
    EXPECT_FALSE(vantor::partyRosterAdd(9));
    EXPECT_EQ(roster(), (std::vector<std::int32_t>{3, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // The logs stay empty over all four calls, which shows that a refusal comes before any side
    // effect.
    EXPECT_TRUE(party.joinedCalls.empty());
    EXPECT_TRUE(party.registryCalls.empty());
    EXPECT_TRUE(items.itemKnowledge.empty());
}

TEST_F(PartyRosterTest, AddSetsUpANewMemberMarksItKnownAndRebuildsTheFollowersOnce) {
    // The gap at slot 1 separates "first empty slot" from "after the last member": 5 must land
    // between 0 and 2.
    setRoster({0, -1, 2});
    // Leftover values that the set-up has to replace; experience 123456 becomes 695 below.
    party.members[5].level = 42;
    party.members[5].exp = 123456;
    ASSERT_FALSE(party.members[5].hasItemInSlot(0));

    ASSERT_TRUE(vantor::partyRosterAdd(5));
    EXPECT_EQ(roster(), (std::vector<std::int32_t>{0, 5, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // Set up from its initial row: starting experience 695, weapon 601 and item 700.
    const vantor::PartyMember& member = party.members[5];
    EXPECT_EQ(member.exp, 695);
    EXPECT_EQ(member.itemIdInSlot(0), 601);
    EXPECT_EQ(member.itemIdInSlot(1), 700);
    EXPECT_EQ(member.joined, 1);
    ASSERT_EQ(party.joinedCalls.size(), 1u);
    EXPECT_EQ(party.joinedCalls[0], std::make_pair(5, true));
    // Counts exact (id, 10) entries, so other knowledge records do not disturb the check and a
    // repeated one would give 2.
    const auto known = [&](std::int32_t id) {
        return std::count(items.itemKnowledge.begin(), items.itemKnowledge.end(),
                          std::make_pair(id, 10));
    };
    EXPECT_EQ(known(601), 1);
    EXPECT_EQ(known(700), 1);
    ASSERT_EQ(party.registryCalls.size(), 1u);
    EXPECT_EQ(party.registryCalls[0], (std::array<std::int32_t, 3>{1, 1, 0}));

    // A member that already has its weapon keeps its state.
    giveWeapon(7, 12);
    // Slots 0 to 2 are now filled with 0, 5 and 2, so member 7 goes to slot 3. The second registry
    // call shows one rebuild for each successful add.
    ASSERT_TRUE(vantor::partyRosterAdd(7));
    EXPECT_EQ(party.members[7].level, 12);
    EXPECT_EQ(party.members[7].itemIdInSlot(0), 600);
    EXPECT_EQ(vantor::rosterSlot(3), 7);
    EXPECT_EQ(party.registryCalls.size(), 2u);
}

TEST_F(PartyRosterTest, RemoveRefusesThePlayerAndPacksTheRestInOrder) {
    party.player = 1;
    setRoster({0, 1, 4, 6, 8});
    setFormation({1, 4, -1, -1});

    // Member 1 is in the roster and is refused only as the player character; 3 further down is a
    // valid index that is simply absent.
    EXPECT_FALSE(vantor::partyRosterRemove(1));
    EXPECT_FALSE(vantor::partyRosterRemove(-1));
    EXPECT_FALSE(vantor::partyRosterRemove(9));
    EXPECT_FALSE(vantor::partyRosterRemove(3));
    EXPECT_TRUE(party.joinedCalls.empty());

    // Member 4 leaves slot 2, so 6 and 8 move from slots 3 and 4 to 2 and 3.
    ASSERT_TRUE(vantor::partyRosterRemove(4));
    EXPECT_EQ(roster(), (std::vector<std::int32_t>{0, 1, 6, 8, -1, -1, -1, -1, -1, -1, -1, -1}));
    ASSERT_EQ(party.joinedCalls.size(), 1u);
    EXPECT_EQ(party.joinedCalls[0], std::make_pair(4, false));
    // Member 4 keeps its formation slot after leaving the roster; a caller that wants it out must
    // also call formationRemove.
    EXPECT_EQ(formation(), (std::vector<std::int32_t>{1, 4, -1, -1}));
    EXPECT_EQ(vantor::rosterCount(), 4);
}

TEST_F(PartyRosterTest, KeepPlayerOnlyLeavesThePlayerWhereItWasAndCompactMovesOneGap) {
    party.player = 2;
    setRoster({0, 1, 5, 2, 7});
    // Player 2 stays in slot 3 with empty slots before it, so the roster is not packed after this
    // call.
    ASSERT_TRUE(vantor::rosterKeepPlayerOnly());
    EXPECT_EQ(roster(), (std::vector<std::int32_t>{-1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1}));

    // One pass moves a single gap to the end.
    setRoster({3, -1, 4, 5});
    vantor::rosterCompact();
    EXPECT_EQ(roster(), (std::vector<std::int32_t>{3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(PartyRosterTest, FormationOperations) {
    setRoster({0, 3, 5});
    setFormation({0, -1, -1, -1});

    EXPECT_TRUE(vantor::formationAdd(3));
    EXPECT_FALSE(vantor::formationAdd(9));
    EXPECT_TRUE(vantor::formationAddFromRoster(2));   // member 5
    EXPECT_FALSE(vantor::formationAddFromRoster(3));  // empty roster slot
    EXPECT_EQ(formation(), (std::vector<std::int32_t>{0, 3, 5, -1}));

    // Already placed members are refused by formationSet.
    EXPECT_FALSE(vantor::formationSet(3, 3));
    // Roster slot 1 holds member 3, which already stands in formation slot 1, so this meets the
    // same refusal as the direct call.
    EXPECT_FALSE(vantor::formationSetFromRoster(1, 3));
    EXPECT_FALSE(vantor::formationSet(7, 4));
    EXPECT_FALSE(vantor::formationSet(9, 3));
    // Member 7 is not in the roster, yet it is accepted: formationSet looks for duplicates in the
    // formation and does not require roster membership.
    EXPECT_TRUE(vantor::formationSet(7, 3));
    EXPECT_EQ(formation(), (std::vector<std::int32_t>{0, 3, 5, 7}));
    EXPECT_FALSE(vantor::formationAdd(8));  // none empty

    EXPECT_FALSE(vantor::formationSwap(0, 4));
    EXPECT_FALSE(vantor::formationSwap(-1, 2));
    EXPECT_EQ(formation(), (std::vector<std::int32_t>{0, 3, 5, 7}));
    EXPECT_TRUE(vantor::formationSwap(1, 3));
    EXPECT_EQ(formation(), (std::vector<std::int32_t>{0, 7, 5, 3}));

    EXPECT_FALSE(vantor::formationRemove(8));
    // Empties slot 2 without packing: {0, 7, 5, 3} becomes {0, 7, -1, 3}. Had 3 moved forward,
    // clearing slot 3 below would leave it in slot 2 and the comparison would fail.
    EXPECT_TRUE(vantor::formationRemove(5));
    EXPECT_EQ(vantor::formationSlotOf(5), -1);
    EXPECT_FALSE(vantor::formationClearSlot(4));
    EXPECT_TRUE(vantor::formationClearSlot(3));
    EXPECT_EQ(formation(), (std::vector<std::int32_t>{0, 7, -1, -1}));
    EXPECT_TRUE(vantor::formationSetFromRoster(2, 2));
    EXPECT_EQ(vantor::formationAt(2), 5);

    vantor::formationClearButLeader();
    EXPECT_EQ(formation(), (std::vector<std::int32_t>{0, -1, -1, -1}));
    // None of the formation calls above may alter the roster.
    EXPECT_EQ(roster(), (std::vector<std::int32_t>{0, 3, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(PartyRosterTest, QueriesOverRosterAndFormation) {
    party.player = 6;
    setRoster({0, 3, 6, 4});
    setFormation({6, -1, 3, -1});
    party.members[0].level = 3;
    party.members[3].level = 4;
    party.members[6].level = 8;
    party.members[4].level = 6;

    EXPECT_EQ(vantor::rosterCount(), 4);
    // Group flags: members 0 and 6 have 1, members 3 and 4 have 0.
    EXPECT_EQ(vantor::rosterCountGroupFlag(), 2);
    EXPECT_EQ(vantor::rosterNth(2), 6);
    EXPECT_EQ(vantor::rosterNth(4), -1);
    EXPECT_EQ(vantor::rosterSlot(12), -1);
    EXPECT_TRUE(vantor::isInRoster(4));
    EXPECT_FALSE(vantor::isInRoster(5));
    EXPECT_FALSE(vantor::isInRoster(-1));
    EXPECT_EQ(vantor::averageRosterLevel(), 5);  // 21 / 4

    // The initial 99 shows that the collect functions append to the list and do not clear it.
    std::vector<std::int32_t> others{99};
    vantor::collectRosterOthers(others);
    EXPECT_EQ(others, (std::vector<std::int32_t>{99, 0, 3, 4}));
    std::vector<vantor::PartyMember*> records;
    vantor::collectRosterMembers(records);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2], &party.members[6]);
    EXPECT_EQ(vantor::rosterMemberAt(1), &party.members[3]);
    EXPECT_EQ(vantor::rosterMemberAt(4), nullptr);

    vantor::PartyMember* inFormation[4];
    vantor::getFormationMembers(inFormation);
    EXPECT_EQ(inFormation[0], &party.members[6]);
    EXPECT_EQ(inFormation[1], nullptr);
    EXPECT_EQ(inFormation[2], &party.members[3]);
    std::vector<std::int32_t> placed;
    vantor::collectFormation(placed);
    // The empty slot between 6 and 3 is skipped, so positions in this list are not formation slot
    // numbers.
    EXPECT_EQ(placed, (std::vector<std::int32_t>{6, 3}));
    EXPECT_TRUE(vantor::isInActiveFormation(3));
    EXPECT_FALSE(vantor::formationSlotFilled(1));
    EXPECT_FALSE(vantor::formationSlotFilled(4));

    // A slot value outside 0..8 (a damaged save) has no record.
    party.roster.roster[4] = 42;
    EXPECT_EQ(vantor::rosterMemberAt(4), nullptr);
    // The slot with 42 counts neither in the sum nor in the divisor; dividing 21 by five slots
    // would give 4.
    EXPECT_EQ(vantor::averageRosterLevel(), 5);
    setRoster({});
    // An empty roster must give 0 without reaching a division by zero.
    EXPECT_EQ(vantor::averageRosterLevel(), 0);
}

TEST_F(PartyRosterTest, ReviveRaisesFallenMembersToOneHp) {
    setRoster({0, 2});
    for (const std::size_t i : {0u, 2u, 5u})
        party.members[i].params[vantor::partyFinalParam(0)] = 50;
    // Three cases: member 0 is fallen and in the roster, member 2 is in the roster with HP left
    // and must keep 17, and member 5 is fallen but outside the roster and must stay at 0.
    party.members[0].params[0] = 0;
    party.members[2].params[0] = 17;
    party.members[5].params[0] = 0;  // not in the roster
    vantor::reviveFallenMembers();
    EXPECT_EQ(party.members[0].getParam(0), 1);
    EXPECT_EQ(party.members[2].getParam(0), 17);
    EXPECT_EQ(party.members[5].getParam(0), 0);
}

TEST(PartyRosterNeutral, WithoutRosterWordsEverythingRefuses) {
    EXPECT_FALSE(vantor::partyRosterAdd(1));
    EXPECT_FALSE(vantor::partyRosterRemove(1));
    EXPECT_FALSE(vantor::rosterKeepPlayerOnly());
    EXPECT_FALSE(vantor::formationAdd(1));
    EXPECT_FALSE(vantor::formationSwap(0, 1));
    EXPECT_EQ(vantor::rosterCount(), 0);
    EXPECT_EQ(vantor::rosterNth(0), -1);
    EXPECT_EQ(vantor::formationAt(0), -1);
    // Left uninitialised on purpose of the check: getRoster has to write all twelve entries itself
    // even when there are no roster words.
    std::int32_t slots[12];
    vantor::getRoster(slots);
    EXPECT_EQ(std::count(std::begin(slots), std::end(slots), -1), 12);
}

}  // namespace
