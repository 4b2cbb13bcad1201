// The party accessors over the user data's records: the new-game reset, the weapon class, the
// in-party flags and member lists, the roster through join and leave, and the battle items.
#include "save/state/party_accessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_records.h"
#include "data/items/item_services_test_support.h"
#include "data/party/party_roster.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_party.h"

namespace {

using vantor::ItemInstance;
using vantor::PartyMember;
using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::ScopedItemServices;

// Runs the party accessors against the real user data, with a plain flag standing in for the
// world-map query. Each test starts from initial records with empty battle slots and character 0
// as the player, writes records, roster words or event flags directly, and then checks what the
// accessors answer. The records and words are shared between tests, so the fixture rebuilds them
// each time and removes its hooks afterwards. Expected numbers such as experience 277 come from
// the members' initial rows.
class PartyAccessorsWorld : public ClockWorldServices {
public:
    bool isWorldMapActive() override { return worldMap; }
    bool worldMap = false;
};

class PartyAccessorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        items.resize(947);
        // Use types 0, 1 and 3 may go into a battle slot, so items 100, 101 and 103 are accepted
        // and 102, with type 2, is refused. Item 100 alone is put in category 19, which the
        // usable-items check relies on.
        items[100].UseType = 0;
        items[100].category_00 = 19;
        items[101].UseType = 1;
        items[103].UseType = 3;
        items[102].UseType = 2;
        items[356].UseType = 0;
        installPartySaveServices();
        setClockWorldServices(&world);
        // Makes character 0 the player; tests that need another one set the flag to 2 themselves.
        setEventFlagSilently(kEventFlagCharaMaster, 0);
        resetItemBlock();
        resetPartyState();
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
            // Empties the battle slots of every initial record, so that the item counts below come
            // just from the units a test puts in.
            for (std::int32_t s = 4; s <= 8; ++s) getPartyData(i)->items[s].clear();
        }
    }
    void TearDown() override {
        // The hook points at a member of this fixture, so it has to be taken away before the
        // fixture is destroyed.
        setClockWorldServices(nullptr);
        uninstallPartySaveServices();
        // The event flag outlives the test; without this a player set to 2 would carry over.
        setEventFlagSilently(kEventFlagCharaMaster, 0);
        vantor::ItemData::destroy();
    }

    // Builds a unit with one piece and leaves its base and bonus uses at their defaults; tests
    // about refilling set those on the slot afterwards.
    static ItemInstance unit(std::int32_t id, std::int32_t serial, std::int32_t uses) {
        ItemInstance item;
        item.itemId = static_cast<std::int16_t>(id);
        item.serial = static_cast<std::int16_t>(serial);
        item.uses = static_cast<std::int16_t>(uses);
        item.count = 1;
        return item;
    }

    PartyAccessorsWorld world;
    RecordingItemServices items;
    ScopedItemServices itemScope{items};
};

TEST_F(PartyAccessorsTest, ResetPartyEmptiesTheSquadAndPutsMemberZeroFirstInLine) {
    vantor::RosterWords& words = userDataParty().words;
    // Neither 3 nor 5 is a value the reset writes, so every word checked below must have been
    // written by it.
    for (std::int32_t& w : words.roster) w = 3;
    for (std::int32_t& w : words.formation) w = 5;
    getPartyData(4)->exp = 1;
    resetParty();
    for (std::int32_t r = 0; r < vantor::kRosterSlots; ++r) EXPECT_EQ(words.roster[r], -1) << r;
    EXPECT_EQ(words.formation[0], 0);
    EXPECT_EQ(words.formation[1], -1);
    EXPECT_EQ(words.formation[2], -1);
    EXPECT_EQ(words.formation[3], -1);
    EXPECT_EQ(getPartyData(4)->exp, 277);  // its initial row
    EXPECT_EQ(getPartyData(4)->rawIndex(), 4);
}

TEST_F(PartyAccessorsTest, WeaponClassFollowsTheWeaponInSlotZero) {
    struct Case {
        std::int32_t item;
        std::int32_t weaponClass;
    };
    // Takes the first and last id of each class (577 and 624, 580 and 625), ids next to or between
    // them that belong to none (578, 596, 626), and -1 for an empty weapon slot.
    const Case cases[] = {{600, 2}, {580, 2}, {625, 2}, {577, 1}, {624, 1},
                          {602, 1}, {578, 0}, {596, 0}, {626, 0}, {-1, 0}};
    for (const Case& c : cases) {
        getPartyData(3)->items[0].itemId = static_cast<std::int16_t>(c.item);
        EXPECT_EQ(getWeaponClass(3), c.weaponClass) << c.item;
    }
    EXPECT_EQ(getWeaponClass(9), 0);
    EXPECT_EQ(getWeaponClass(-1), 0);
}

TEST_F(PartyAccessorsTest, InPartyFlagsKeepThePlayerAndComeBackFromTheStoredList) {
    // With player 2, the refusal to take the player out is tied to the current player and not to
    // member 0.
    setEventFlagSilently(kEventFlagCharaMaster, 2);
    setMemberInParty(2, true);
    setMemberInParty(5, true);
    setMemberInParty(7, true);
    setMemberInParty(2, false);  // the player stays
    EXPECT_TRUE(isMemberInParty(2));
    EXPECT_TRUE(isMemberJoined(5));  // joining sets the joined mark too
    // Clears the mark by hand, so that a call that set the flag again would be seen by the mark
    // coming back.
    getPartyData(5)->setNewMark(false);
    setMemberInParty(5, true);  // unchanged: the mark stays clear
    EXPECT_FALSE(isMemberJoined(5));
    EXPECT_FALSE(isMemberInParty(9));

    std::vector<PartyMember*> active;
    collectActivePartyMembers(active);
    EXPECT_EQ(active,
              (std::vector<PartyMember*>{getPartyData(2), getPartyData(5), getPartyData(7)}));
    std::vector<PartyMember*> others;
    collectActiveOtherMembers(others);
    EXPECT_EQ(others, (std::vector<PartyMember*>{getPartyData(5), getPartyData(7)}));
    std::vector<PartyMember*> joined;
    collectJoinedPartyMembers(joined);
    // Member 5 is missing although it is in the party, because its mark was cleared above.
    EXPECT_EQ(joined, (std::vector<PartyMember*>{getPartyData(2), getPartyData(7)}));
    std::vector<PartyMember*> all;
    collectPartyMembersInOrder(all);
    EXPECT_EQ(all.size(), 9u);

    storeInPartyFlags();
    clearInPartyExceptPlayer();
    EXPECT_TRUE(isMemberInParty(2));
    EXPECT_FALSE(isMemberInParty(5));
    // Member 1 comes in after the flags 2, 5 and 7 were stored; applying them must therefore also
    // take out a member, not just bring some back.
    setMemberInParty(1, true);
    applySavedInPartyFlags();
    EXPECT_FALSE(isMemberInParty(1));
    EXPECT_TRUE(isMemberInParty(5));
    EXPECT_TRUE(isMemberInParty(7));

    // Fills a place by hand, since the calls above changed flags only and the emptying of the
    // squad would otherwise go unseen.
    userDataParty().words.roster[0] = 2;
    clearInPartyAll();
    EXPECT_FALSE(isMemberInParty(2));
    EXPECT_EQ(userDataParty().words.roster[0], -1);
}

TEST_F(PartyAccessorsTest, JoinAndLeaveWorkOnTheSquad) {
    EXPECT_TRUE(joinParty(0));
    EXPECT_TRUE(joinPartyByIndex(6));
    EXPECT_TRUE(joinParty(6));  // already there: still true
    // Character 12 has no member record. The call still answers true, but the third place stays -1
    // below.
    EXPECT_TRUE(joinParty(12));
    EXPECT_TRUE(isInSquad(6));
    // Joining through the roster sets the in-party flag as well, and leaving clears it again.
    EXPECT_TRUE(isMemberInParty(6));
    EXPECT_TRUE(isRecordInSquad(getPartyData(6)));
    EXPECT_FALSE(isRecordInSquad(getPartyData(5)));
    EXPECT_EQ(getPartyDataByChara(6), getPartyData(6));
    EXPECT_EQ(getPartyDataByChara(9), nullptr);

    std::int32_t places[vantor::kRosterSlots];
    getFormationMembers(places);
    EXPECT_EQ(places[0], 0);
    EXPECT_EQ(places[1], 6);
    EXPECT_EQ(places[2], -1);
    std::vector<PartyMember*> squad;
    collectSquadRecords(squad);
    EXPECT_EQ(squad, (std::vector<PartyMember*>{getPartyData(0), getPartyData(6)}));

    EXPECT_FALSE(leaveParty(0));  // the player character
    EXPECT_TRUE(leavePartyByIndex(6));
    EXPECT_FALSE(isInSquad(6));
    EXPECT_FALSE(isMemberInParty(6));
    // The second attempt fails because member 6 no longer has a place.
    EXPECT_FALSE(leaveParty(6));
}

TEST_F(PartyAccessorsTest, OtherMembersFollowTheSquadOrderWithoutThePlayerOrEmptyPlaces) {
    setEventFlagSilently(kEventFlagCharaMaster, 2);
    std::int32_t* roster = userDataParty().words.roster;
    // Covers each case in one roster: 2 is the player, -1 an empty place and 9 an index without a
    // record. Just eight of the twelve places are written, so the last four must still be empty
    // from the setup.
    const std::int32_t places[] = {5, -1, 2, 7, 3, -1, 9, 8};
    std::copy(std::begin(places), std::end(places), roster);
    // Starts with an entry already in the list, which must survive because the function appends.
    std::vector<std::int32_t> others{4};
    getOtherPartyMembers(others);
    EXPECT_EQ(others, (std::vector<std::int32_t>{4, 5, 7, 3, 8}))
        << "appended in squad order; the player, empty places and index 9 left out";

    std::fill(roster, roster + vantor::kRosterSlots, -1);
    roster[0] = 2;
    others.clear();
    getOtherPartyMembers(others);
    EXPECT_TRUE(others.empty()) << "a party of the player alone";
}

TEST_F(PartyAccessorsTest, BattleItemsAreListedRemovedAndRefilled) {
    // Slots 4 and 8 are the two ends of the allowed range; slot 3 below is just outside it.
    EXPECT_TRUE(setMemberBattleItem(1, 4, unit(100, 10, 2)));
    EXPECT_TRUE(setMemberBattleItem(1, 8, unit(356, 11, 1)));
    EXPECT_TRUE(setMemberBattleItem(3, 5, unit(101, 12, 0)));
    EXPECT_TRUE(setMemberBattleItem(3, 6, unit(103, 13, 1)));
    EXPECT_FALSE(setMemberBattleItem(3, 7, unit(102, 14, 1)));  // use type 2
    EXPECT_FALSE(setMemberBattleItem(3, 3, unit(100, 15, 1)));  // not a battle slot
    EXPECT_FALSE(setMemberBattleItem(9, 4, unit(100, 16, 1)));
    getPartyData(1)->items[8].baseUses = 1;  // used by the world-map rule below
    // The refused unit with use type 2 must not have reached the slot.
    EXPECT_EQ(getPartyData(3)->items[7].itemId, -1);

    std::vector<vantor::ItemRef> list;
    collectEquippedItems(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].item, &getPartyData(1)->items[4]);
    EXPECT_EQ(list[1].item, &getPartyData(1)->items[8]);
    EXPECT_EQ(list[3].item, &getPartyData(3)->items[6]);
    for (std::size_t n = 0; n < list.size(); ++n) {
        EXPECT_EQ(list[n].boxKind, kEquippedItemBoxKind);
        // The numbering runs on across members: member 1's units are 0 and 1, member 3's are 2 and
        // 3.
        EXPECT_EQ(list[n].slot, static_cast<std::int32_t>(n));
    }
    world.worldMap = true;
    list.clear();
    collectEquippedItems(list);
    EXPECT_EQ(list.size(), 3u);  // item 356 left out
    list.clear();
    collectMemberEquippedItems(1, list);
    // The world map is still active, yet item 356 is counted, because the list for a single member
    // does not apply that rule.
    EXPECT_EQ(list.size(), 2u);
    world.worldMap = false;

    // Only units with uses left and of the category.
    list.clear();
    // Four units are equipped again, but items 101, 103 and 356 are not in category 19 and 101 has
    // no uses either, which leaves item 100 with its 2 uses.
    collectUsableEquippedItems(list, 19);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].item->itemId, 100);

    // Same serial and item id only.
    removeUnitFromBattleSlots(unit(101, 99, 0));
    EXPECT_EQ(getPartyData(3)->items[5].itemId, 101);
    // Passes the very slot that gets emptied, so the function must not read its argument again
    // after the first match.
    removeUnitFromBattleSlots(getPartyData(3)->items[5]);
    EXPECT_EQ(getPartyData(3)->items[5].itemId, -1);

    getPartyData(1)->items[4].baseUses = 2;
    getPartyData(3)->items[6].baseUses = 3;
    getPartyData(3)->items[6].bonusUses = 2;
    ItemInstance basketUnit = unit(100, 20, 0);
    basketUnit.baseUses = 4;
    vantor::itemBasket().add(basketUnit, 1, false);
    // Set to 0 after adding, so that a later full count can come from the refill alone.
    vantor::itemBasket().slots()[0].uses = 0;
    refillEquippedItemUses();
    // Base 3 plus bonus 2; the unit had 1 use before.
    EXPECT_EQ(getPartyData(3)->items[6].uses, 5);
    EXPECT_EQ(getPartyData(1)->items[8].uses, 1);
    EXPECT_EQ(vantor::itemBasket().slots()[0].uses,
              vantor::itemBasket().slots()[0].baseUses + vantor::itemBasket().slots()[0].bonusUses);

    // After the refill every other equipped unit has uses again, so this is the one that must go,
    // while member 1's item 100 stays.
    getPartyData(3)->items[6].uses = 0;
    clearUsedUpItemsAll();
    EXPECT_EQ(getPartyData(3)->items[6].itemId, -1);
    EXPECT_EQ(getPartyData(1)->items[4].itemId, 100);
}

TEST_F(PartyAccessorsTest, MembersRecoverAndAnEmptyMemberGetsItsInitialRecord) {
    setMemberInParty(4, true);
    PartyMember& member = *getPartyData(4);
    member.params[0] = 1;
    // Member 5 is not in the party, so its lowered value has to stay at 1.
    getPartyData(5)->params[0] = 1;
    recoverActivePartyMembers();
    EXPECT_EQ(member.params[0], member.params[73]);
    EXPECT_EQ(getPartyData(5)->params[0], 1);

    // A marker that differs from the initial 277: it stays while the weapon slot is filled and
    // goes once the slot is cleared.
    member.exp = 5;
    initMemberIfEmpty(4);
    EXPECT_EQ(member.exp, 5);  // its weapon slot holds an item
    member.items[0].clear();
    initMemberIfEmpty(4);
    EXPECT_EQ(member.exp, 277);
    EXPECT_EQ(member.itemIdInSlot(0), 596);
    // An index without a record must simply do nothing; there is no result to check.
    initMemberIfEmpty(9);
}

}  // namespace
