// The evaluator's world conditions against the save state: item counts over both boxes, the
// request records' items, equipment, the party formation, friendship, levels and the gathering
// count, with their bounds; the map, place and weather conditions against a fake field and world
// map, with and without their running modes, field world and environment.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_request.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/party/friendship.h"
#include "data/party/party_member.h"
#include "event/services/event_area_services.h"
#include "event/services/running_mode_test_support.h"
#include "event/trigger/event_condition_evaluator.h"
#include "event/trigger/event_condition_families.h"
#include "save/state/event_state.h"
#include "save/state/field_state.h"
#include "save/state/mix_state.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_party.h"

namespace event_condition_world_test {

using Words = std::vector<std::int32_t>;

constexpr std::int32_t kAny = kConditionAnyValue;
constexpr std::int32_t kOrdinary = kConditionOrdinaryFieldMap;
// As the operand of an at-least test this is reached by every counter, so only a missing record
// can make that case false.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Opcodes of the families (the first of each _MT, _LT, _EQ triple).
constexpr std::int32_t kFieldMapBe = 0x70000000;
constexpr std::int32_t kFieldMapRect = 0x70000001;
constexpr std::int32_t kFieldAreaBe = 0x70000002;
constexpr std::int32_t kWorldMapPointerBe = 0x70000003;
constexpr std::int32_t kCollectNum = 0x70000004;
constexpr std::int32_t kItem = 0x70000005;
constexpr std::int32_t kItemQuality = 0x70000008;
constexpr std::int32_t kInventory = 0x7000000B;
constexpr std::int32_t kPartyIn = 0x7000000E;
constexpr std::int32_t kPartyNotIn = 0x7000000F;
constexpr std::int32_t kFriendPoint = 0x70000010;
constexpr std::int32_t kFriendTop = 0x70000013;
constexpr std::int32_t kAdventureCount = 0x70000014;
constexpr std::int32_t kAdventureLv = 0x70000017;
constexpr std::int32_t kLvDiff = 0x7000001A;
constexpr std::int32_t kAlchemyLvDiff = 0x7000001D;
constexpr std::int32_t kItemSelectIsHave = 0x7000004D;
constexpr std::int32_t kLastBattleAlive = 0x7000004E;
constexpr std::int32_t kEquipmentCheck = 0x7000006C;
constexpr std::int32_t kCharaWithPlayer = 0x70000073;
constexpr std::int32_t kWorldMapRouteBe = 0x7000008F;
// The weather opcodes are a pair, not a triple, so each has its own constant and takes no offset.
constexpr std::int32_t kWeather = 0x70000090;
constexpr std::int32_t kNonWeather = 0x70000091;
// Offsets added to a triple's first opcode: kItem + kEq is 0x70000007. kMt and kLt include the
// bound, except with kLvDiff, where they are strict.
constexpr std::int32_t kMt = 0;
constexpr std::int32_t kLt = 1;
constexpr std::int32_t kEq = 2;

// One table row: the label shown on failure, a whole condition list with its opcodes, and the
// expected answer.
struct Case {
    const char* name;
    Words words;
    bool holds;
};

// Only the first trait slot is set; the default of -1 leaves the stack without a trait to match.
vantor::ItemInstance stack(std::int32_t itemId, std::int16_t count, float quality,
                           std::int16_t trait = -1) {
    vantor::ItemInstance item;
    item.itemId = static_cast<std::int16_t>(itemId);
    item.count = count;
    item.quality = quality;
    item.traits[0] = trait;
    return item;
}

// The save state and the item data are global, so each test starts from and leaves behind the same
// cleared state. The tests write straight into the state blocks and then ask the evaluator.
class WorldConditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Gives every item id used by these tests, up to 300, a record within the table.
        vantor::itemData().items.resize(947);
        reset();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the state is cleared while the item data still exists.
        reset();
        vantor::ItemData::destroy();
    }
    static void reset() {
        // Drops the limits that the friendship test writes into the shared instance, so that they
        // do not carry over.
        vantor::FriendshipData::destroy();
        resetFriends();
        resetItemBlock();
        resetPartyState();
        resetMixLevels();
        fieldMapBlock().collectCount = 0;
    }
    // Every condition through the list walk, so that the word counts come from the descriptors.
    static void expectCases(const std::vector<Case>& cases) {
        EventTriggerParam param;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A non-fatal check, so one failing row does not hide the rows after it.
            EXPECT_EQ(evaluateConditionList(param, c.words, 0), c.holds);
        }
    }
};

TEST_F(WorldConditionTest, ItemCountsSumEveryMatchingStackOfBothBoxes) {
    // Six stacks count: 3 + 1 + 1 + 2 + 6 + 4 = 17. Trait 5 is on the basket's 3 and the material
    // box's 4, which gives 7. Item 10 is split over both boxes, 3 at quality 50 and 2 at quality
    // 150, so that the quality bounds can separate its stacks.
    ItemStateBlock& block = userDataItem();
    block.basket[0] = stack(10, 3, 50.0f, 5);
    block.basket[1] = stack(20, 1, 999.0f);
    block.basketImportant[0] = stack(12, 1, 999.0f, 7);
    block.container[0] = stack(10, 2, 150.0f);
    block.containerImportant[0] = stack(13, 6, 10.0f);
    block.material[0] = stack(11, 4, 0.0f, 5);
    // Past the first empty slot: not held.
    block.container[2] = stack(10, 50, 50.0f);
    // Each bound is tried on its edge and one step beyond: from 51 the stack of 3 at quality 50
    // falls out and 2 remain, while up to 149 the stack of 2 at 150 falls out and 3 remain. The
    // upside-down range finds nothing, so its count equals 0.
    expectCases({
        {"item 10: 3 + 2, at least 5", {kItem + kMt, 10, 0, kAny, 5}, true},
        {"item 10: at least 6", {kItem + kMt, 10, 0, kAny, 6}, false},
        {"item 10: at most 5", {kItem + kLt, 10, 0, kAny, 5}, true},
        {"item 10: at most 4", {kItem + kLt, 10, 0, kAny, 4}, false},
        {"item 10: equal 5", {kItem + kEq, 10, 0, kAny, 5}, true},
        {"item 10: equal 4", {kItem + kEq, 10, 0, kAny, 4}, false},
        {"w2 is not read", {kItem + kEq, 10, 12345, kAny, 5}, true},
        {"both wildcards count every stack", {kItem + kEq, kAny, 0, kAny, 17}, true},
        {"both wildcards, at least 18", {kItem + kMt, kAny, 0, kAny, 18}, false},
        {"trait 5 of any item: basket and material", {kItem + kEq, kAny, 0, 5, 7}, true},
        {"trait 5 of item 10: the basket's stack", {kItem + kEq, 10, 0, 5, 3}, true},
        {"trait 7 in the basket's Important box", {kItem + kEq, 12, 0, 7, 1}, true},
        {"an item not held: at most 0", {kItem + kLt, 30, 0, kAny, 0}, true},
        {"an item not held: at least 1", {kItem + kMt, 30, 0, kAny, 1}, false},
        {"quality 50..150 of item 10", {kItemQuality + kEq, 10, 50, 150, 5}, true},
        {"quality 51..150 of item 10", {kItemQuality + kEq, 10, 51, 150, 2}, true},
        {"quality 50..149 of item 10", {kItemQuality + kEq, 10, 50, 149, 3}, true},
        {"quality 0..0 of any item", {kItemQuality + kEq, kAny, 0, 0, 4}, true},
        {"quality 999..999 of any item", {kItemQuality + kEq, kAny, 999, 999, 2}, true},
        {"quality 0..999: at least 17", {kItemQuality + kMt, kAny, 0, 999, 17}, true},
        {"quality 0..999: at least 18", {kItemQuality + kMt, kAny, 0, 999, 18}, false},
        {"quality 0..999: at most 16", {kItemQuality + kLt, kAny, 0, 999, 16}, false},
        {"quality range upside down", {kItemQuality + kEq, kAny, 999, 0, 0}, true},
    });
}

TEST_F(WorldConditionTest, FreeBasketSlotsCountOnlyTheBasketsOwnSlots) {
    ItemStateBlock& block = userDataItem();
    block.basket[0] = stack(10, 3, 50.0f);
    block.basket[1] = stack(11, 1, 50.0f);
    // Neither this stack nor the container's takes one of the basket's own slots; counting either
    // would give 57 free slots instead of 58.
    block.basketImportant[0] = stack(12, 1, 50.0f);
    block.container[0] = stack(13, 1, 50.0f);
    // Capacity 60 in a new game, two slots used.
    expectCases({
        {"at least 58", {kInventory + kMt, 58}, true},
        {"at least 59", {kInventory + kMt, 59}, false},
        {"at most 58", {kInventory + kLt, 58}, true},
        {"at most 57", {kInventory + kLt, 57}, false},
        {"equal 58", {kInventory + kEq, 58}, true},
        {"equal 60", {kInventory + kEq, 60}, false},
    });
}

TEST_F(WorldConditionTest, ARequestHoldsWhenOneOfItsItemsIsHeld) {
    // Every request offers item 0; no other index has a request.
    const auto cases = [](bool held) {
        // The flag sets the answer for the three existing requests only. Indexes 3 and -1 stay
        // false whatever is held, as they have no record to look in.
        return std::vector<Case>{
            {"request 0", {kItemSelectIsHave, 0}, held},
            {"request 1", {kItemSelectIsHave, 1}, held},
            {"request 2", {kItemSelectIsHave, 2}, held},
            {"no request 3", {kItemSelectIsHave, 3}, false},
            {"no request -1", {kItemSelectIsHave, -1}, false},
        };
    };
    expectCases(cases(false));
    // A stack left with count 0 is not held.
    userDataItem().basket[0] = stack(0, 0, 50.0f);
    // Five of item 1 do not help, because the requests ask for item 0.
    userDataItem().basket[1] = stack(1, 5, 50.0f);
    expectCases(cases(false));
    // One unit in the material box is enough, so the search has to go beyond the basket.
    userDataItem().material[0] = stack(0, 1, 50.0f);
    expectCases(cases(true));
    // The material slot is emptied and the basket's stack of item 0 goes from count 0 to 2, so now
    // the basket alone makes the requests hold.
    userDataItem().material[0].itemId = -1;
    userDataItem().basket[0].count = 2;
    expectCases(cases(true));
}

TEST_F(WorldConditionTest, PartyMembersRecordsAndFormation) {
    // Members 0 and 3 stand in formation slots 0 and 5. A lookup that stopped at the first gap
    // would miss member 3.
    userDataParty().words.roster[0] = 0;
    userDataParty().words.roster[5] = 3;
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        vantor::PartyMember& member = *getPartyData(i);
        // An item id of -1 marks an empty equipment slot. Asking for item -1 must still be false,
        // although every slot of member 3 holds that value.
        for (vantor::ItemInstance& item : member.items) item.itemId = -1;
        // All members start level, so 3 and 4 serve as the equal pair; only member 5 is raised
        // later.
        member.level = 20;
        member.fieldCounter = 0;
    }
    // A later slot than the first, so the equipment check has to look through the member's items.
    getPartyData(2)->items[6].itemId = 300;
    getPartyData(3)->fieldCounter = 7;
    getPartyData(5)->level = 25;
    // Index 0 is the mix level that the evaluator reads. At 20 it equals member 3's level and lies
    // below member 5's 25.
    setMixLevel(0, 20);
    // Index 9 has no record and is not in the formation. Every comparison on it must be false,
    // even those its operand would otherwise satisfy; only the not-in-party condition holds for
    // it. The level differences run both ways, 5 against 3 and 3 against 5, to show which word is
    // on the left.
    expectCases({
        {"in the formation", {kPartyIn, 3}, true},
        {"not in the formation", {kPartyIn, 4}, false},
        {"no party index", {kPartyIn, 9}, false},
        {"not in: one that is", {kPartyNotIn, 3}, false},
        {"not in: one that is not", {kPartyNotIn, 4}, true},
        {"not in: no party index", {kPartyNotIn, 9}, true},

        {"equipped", {kEquipmentCheck, 2, 300}, true},
        {"another item", {kEquipmentCheck, 2, 301}, false},
        {"another member", {kEquipmentCheck, 3, 300}, false},
        {"an empty slot is no item", {kEquipmentCheck, 3, -1}, false},
        {"no record", {kEquipmentCheck, 9, 300}, false},

        {"adventures at least 7", {kAdventureCount + kMt, 3, 7}, true},
        {"adventures at least 8", {kAdventureCount + kMt, 3, 8}, false},
        {"adventures at most 7", {kAdventureCount + kLt, 3, 7}, true},
        {"adventures at most 6", {kAdventureCount + kLt, 3, 6}, false},
        {"adventures equal 7", {kAdventureCount + kEq, 3, 7}, true},
        {"adventures without a record", {kAdventureCount + kMt, 9, kIntMin}, false},

        {"level at least 25", {kAdventureLv + kMt, 5, 25}, true},
        {"level at least 26", {kAdventureLv + kMt, 5, 26}, false},
        {"level at most 25", {kAdventureLv + kLt, 5, 25}, true},
        {"level at most 24", {kAdventureLv + kLt, 5, 24}, false},
        {"level equal 25", {kAdventureLv + kEq, 5, 25}, true},
        {"level without a record", {kAdventureLv + kLt, -1, 99}, false},

        {"equal levels: not above", {kLvDiff + kMt, 3, 4}, false},
        {"equal levels: not below", {kLvDiff + kLt, 3, 4}, false},
        {"equal levels: equal", {kLvDiff + kEq, 3, 4}, true},
        {"above", {kLvDiff + kMt, 5, 3}, true},
        {"above: the other way", {kLvDiff + kMt, 3, 5}, false},
        {"below", {kLvDiff + kLt, 3, 5}, true},
        {"below: the other way", {kLvDiff + kLt, 5, 3}, false},
        {"the second without a record", {kLvDiff + kMt, 5, 9}, false},
        {"the first without a record", {kLvDiff + kLt, 9, 5}, false},

        {"alchemy level 20: at least", {kAlchemyLvDiff + kMt, 3}, true},
        {"alchemy level 20: at most", {kAlchemyLvDiff + kLt, 3}, true},
        {"alchemy level 20: equal", {kAlchemyLvDiff + kEq, 3}, true},
        {"level 25: at least", {kAlchemyLvDiff + kMt, 5}, true},
        {"level 25: at most", {kAlchemyLvDiff + kLt, 5}, false},
        {"level 25: equal", {kAlchemyLvDiff + kEq, 5}, false},
        {"alchemy without a record", {kAlchemyLvDiff + kLt, 9}, false},
    });
}

TEST_F(WorldConditionTest, TheLastBattleFlagsOfTwoMembersOfTheFormation) {
    // Both members are in the formation from the start, so the first case fails on the missing
    // flag alone.
    userDataParty().words.roster[0] = 0;
    userDataParty().words.roster[5] = 3;
    clearLastBattleFlags();
    // Neither flag set: the second must have it.
    expectCases({{"no flags", {kLastBattleAlive, 0, 3}, false}});
    setLastBattleFlagOfIndex(3, true);
    // Member 4 has the flag but no place in the formation, so the pair 0, 4 can only fail on the
    // formation.
    setLastBattleFlagOfIndex(4, true);
    setLastBattleFlagOfIndex(9, true);  // no such index: ignored
    expectCases({
        {"the first clear, the second set", {kLastBattleAlive, 0, 3}, true},
        {"the first set", {kLastBattleAlive, 3, 0}, false},
        {"the second not in the formation", {kLastBattleAlive, 0, 4}, false},
        {"no party index", {kLastBattleAlive, 9, 3}, false},
    });
    // The first member must be without the flag: the pair 0, 3 that held a moment ago turns false.
    setLastBattleFlagOfIndex(0, true);
    expectCases({{"both set", {kLastBattleAlive, 0, 3}, false}});
    clearLastBattleFlags();
    expectCases({{"cleared", {kLastBattleAlive, 0, 3}, false}});
}

TEST_F(WorldConditionTest, FriendshipPointsAndTheTopFriend) {
    for (std::int32_t f = 0; f < ::kFriends; ++f) {
        vantor::FriendPointRow& row = *vantor::FriendshipData::instance().friendPointRow(f);
        // Above the 30 points reached below, so the limit plays no part until friend 12's is
        // lowered.
        row.defaultLimit = 100;
        row.passEvents.fill(-1);
    }
    // Characters 1..12 are friends 0..11, 13 is 13 and 283 is 12.
    expectCases({
        {"all equal: friend 0 is the top", {kFriendTop, 1}, true},
        {"all equal: friend 1 is not", {kFriendTop, 2}, false},
        {"all equal: friend 12 is not", {kFriendTop, 283}, false},
        {"all equal: friend 13 is not", {kFriendTop, 13}, false},
        {"no friend index", {kFriendTop, 0}, false},
        {"no friend index: points equal 0", {kFriendPoint + kEq, 0, 0}, false},
        {"no friend index: points at most 0", {kFriendPoint + kLt, 14, 0}, false},
    });
    // The points of a friend are the sum of its row: index 4 has 30 in one column and index 7 has
    // 20 + 10, so the two tie at 30. They belong to characters 5 and 8, and the tie goes to the
    // lower index.
    userDataFriend().points[4][3] = 30.0f;
    userDataFriend().points[7][1] = 20.0f;
    userDataFriend().points[7][2] = 10.0f;
    expectCases({
        {"equal tops: the lower index", {kFriendTop, 5}, true},
        {"equal tops: not the higher", {kFriendTop, 8}, false},
        {"friend 0 no longer", {kFriendTop, 1}, false},
        {"at least 30", {kFriendPoint + kMt, 5, 30}, true},
        {"at least 31", {kFriendPoint + kMt, 5, 31}, false},
        {"at most 30", {kFriendPoint + kLt, 5, 30}, true},
        {"at most 29", {kFriendPoint + kLt, 5, 29}, false},
        {"equal 30", {kFriendPoint + kEq, 8, 30}, true},
        {"equal 0", {kFriendPoint + kEq, 1, 0}, true},
    });
    // Held at the friend's limit.
    vantor::FriendshipData::instance().friendPointRow(12)->defaultLimit = 35;
    // The 90 points count as 35, the limit just set for friend 12. That is still more than the 30
    // of the tied friends, so character 283 becomes the top.
    userDataFriend().points[12][3] = 90.0f;
    expectCases({
        {"the sum held at the limit", {kFriendPoint + kEq, 283, 35}, true},
        {"the top above the others", {kFriendTop, 283}, true},
    });
}

TEST_F(WorldConditionTest, TheGatheringCountComparesUnsigned) {
    // Pairs the count to store with the one case to check against it, since the count differs from
    // row to row.
    struct Count {
        std::uint32_t count;
        Case c;
    };
    // Two rows tell unsigned from signed: a signed comparison would accept 5 against -1, and would
    // reject 0x80000000, which is negative there, against 0x7FFFFFFF.
    const Count counts[] = {
        {5, {"5 at least 5", {kCollectNum, 5}, true}},
        {5, {"5 at least 6", {kCollectNum, 6}, false}},
        {0, {"0 at least 0", {kCollectNum, 0}, true}},
        {5, {"5 is not at least 0xFFFFFFFF", {kCollectNum, -1}, false}},
        {0xFFFFFFFFu, {"0xFFFFFFFF at least 0xFFFFFFFF", {kCollectNum, -1}, true}},
        {0x80000000u, {"0x80000000 at least 0x7FFFFFFF", {kCollectNum, 0x7FFFFFFF}, true}},
    };
    for (const Count& c : counts) {
        fieldMapBlock().collectCount = c.count;
        expectCases({c.c});
    }
}

TEST_F(WorldConditionTest, MapsPlacesAndWeatherAreFalseWithoutAFieldOrAWorldMap) {
    // No mode runs and no services are installed by this test. The operands are the easiest ones
    // to meet, such as the wildcard, the widest box and the -1 ids, so a false answer shows that
    // the missing field or world map decides. Not weather is false too, as there is no weather to
    // differ from.
    expectCases({
        {"any field map", {kFieldMapBe, kAny}, false},
        {"any ordinary field map", {kFieldMapBe, kOrdinary}, false},
        {"field map 0", {kFieldMapBe, 0}, false},
        {"the widest box",
         {kFieldMapRect, 0, kIntMin, kIntMin, kIntMin, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
         false},
        {"area -1", {kFieldAreaBe, -1}, false},
        {"world-map point 0", {kWorldMapPointerBe, 0}, false},
        {"route 0", {kWorldMapRouteBe, 0}, false},
        {"the player on the field", {kCharaWithPlayer, getPlayerCharaId()}, false},
        {"weather 0", {kWeather, 0}, false},
        {"not weather 0", {kNonWeather, 0}, false},
        {"not weather -1", {kNonWeather, -1}, false},
    });
}

// A field world on map 12 (area kind 5) of area 4, the player at (150, -50, 250), character 40 on
// the map, sky preset 14 (weather 2); map 30 is of area kind 20. Without a field world: no map,
// no area, no player, no character.
class FakeField : public EventFieldServices {
public:
    bool hasFieldWorld() override { return world; }
    // Without a world this gives the -1 that the field map condition must reject before it looks
    // at the operand.
    std::int32_t currentFieldMapId() override { return world ? map : -1; }
    std::int32_t fieldAreaId() override { return world ? 4 : -1; }
    // The kinds behind the ordinary-map operand: kind 5 is accepted as ordinary and kind 20 is
    // not. They do not depend on the world flag.
    std::int32_t areaKindOfMap(std::int32_t index) override {
        if (index == 12) return 5;
        return index == 30 ? 20 : -1;
    }
    bool playerPosition(float (&position)[4]) override {
        // Returns before writing, so the caller's array keeps its zeros and must not be taken for
        // a position.
        if (!world) return false;
        const float at[4] = {150.0f, -50.0f, 250.0f, 1.0f};
        for (int i = 0; i < 4; ++i) position[i] = at[i];
        return true;
    }
    bool hasCharacter(std::int32_t id) override { return world && id == 40; }
    bool hasEnvironment() override { return environment; }
    // The preset differs from its weather, 14 against 2, so comparing the raw preset with the
    // operand would show up.
    std::int32_t skyPreset() override { return 14; }

    // Read on every call, so a test can change these between two tables and the installed services
    // answer differently at once.
    bool world = true;
    bool environment = true;
    std::int32_t map = 12;
};

// The world-map mode on point 7 of area 3, moving along route 9.
class FakeWorldMap : public EventWorldMapServices {
public:
    // Point 7 and route 9 differ, so a mix-up of the two conditions would show.
    std::int32_t currentPointId() override { return 7; }
    std::int32_t currentPointArea() override { return 3; }
    std::int32_t currentRouteId() override { return 9; }
};

TEST_F(WorldConditionTest, MapsPlacesAndWeatherAskTheRunningModesAndTheFieldWorld) {
    // Both fakes are declared before the scoped objects that take their addresses, so they are
    // destroyed after them and stay valid while installed.
    FakeField field;
    FakeWorldMap worldMap;
    ScopedEventFieldServices scopedField(&field);
    ScopedEventWorldMapServices scopedWorldMap(&worldMap);
    // The box around the player; its corners in either order, each bound inclusive.
    const Words inBox = {kFieldMapRect, 99, 100, -100, 200, 150, -50, 300};
    const Words swappedBox = {kFieldMapRect, 0, 150, -50, 300, 100, -100, 200};
    // Each of these three boxes misses the player by one unit on one axis: x ends at 149, y starts
    // at -49 and z starts at 251.
    const Words pastX = {kFieldMapRect, 0, 100, -100, 200, 149, -50, 300};
    const Words pastY = {kFieldMapRect, 0, 100, -49, 200, 150, 0, 300};
    const Words pastZ = {kFieldMapRect, 0, 100, -100, 251, 150, -50, 300};
    // Rows that match the fake expect the flag; rows that do not are false in either state.
    const auto fieldCases = [&](bool fieldMode) {
        return std::vector<Case>{
            {"map 12", {kFieldMapBe, 12}, fieldMode},
            {"map 13", {kFieldMapBe, 13}, false},
            {"any map", {kFieldMapBe, kAny}, fieldMode},
            {"an ordinary map (kind 5)", {kFieldMapBe, kOrdinary}, fieldMode},
            {"in the box; w1 not tested", inBox, fieldMode},
            {"in the box, corners swapped", swappedBox, fieldMode},
            {"past x", pastX, false},
            {"past y", pastY, false},
            {"past z", pastZ, false},
            {"area 4", {kFieldAreaBe, 4}, fieldMode},
            {"area 5", {kFieldAreaBe, 5}, false},
            {"character 40 on the map", {kCharaWithPlayer, 40}, fieldMode},
            {"character 41 is not", {kCharaWithPlayer, 41}, false},
            {"the player character", {kCharaWithPlayer, getPlayerCharaId()}, fieldMode},
        };
    };
    const auto worldMapCases = [](bool worldMapMode) {
        return std::vector<Case>{
            {"point 7", {kWorldMapPointerBe, 7}, worldMapMode},
            {"point 8", {kWorldMapPointerBe, 8}, false},
            {"route 9", {kWorldMapRouteBe, 9}, worldMapMode},
            {"route 10", {kWorldMapRouteBe, 10}, false},
        };
    };
    // Fixed answers without a mode flag: the weather asks only for a field world and an
    // environment.
    const std::vector<Case> weatherCases = {
        {"weather 2", {kWeather, 2}, true},
        {"weather 14 is the preset, not its weather", {kWeather, 14}, false},
        {"not weather 2", {kNonWeather, 2}, false},
        {"not weather 3", {kNonWeather, 3}, true},
    };
    {
        SCOPED_TRACE("no mode runs");
        // The services already answer here with a map, an area and a point, so these false results
        // come from the missing mode.
        expectCases(fieldCases(false));
        expectCases(worldMapCases(false));
        expectCases(weatherCases);
    }
    {
        SCOPED_TRACE("a field mode runs");
        // The mode runs until the end of the block, so the following blocks start without it. A
        // field mode must not make the world-map conditions hold.
        const ScopedRunningMode fieldMode(kSlotFieldMode);
        expectCases(fieldCases(true));
        expectCases(worldMapCases(false));
        // Shows the wildcard and the ordinary operand apart: map 30 meets the first but not the
        // second.
        field.map = 30;
        expectCases({
            {"map 30", {kFieldMapBe, 30}, true},
            {"map 30 is of kind 20: not ordinary", {kFieldMapBe, kOrdinary}, false},
            {"any map", {kFieldMapBe, kAny}, true},
        });
        field.map = 12;
        // The mode still runs but its world is gone, and the conditions part ways: map, box and
        // weather are false, while the area compares the reported -1 and the player's id needs no
        // list.
        field.world = false;
        expectCases({
            {"no field world: no map", {kFieldMapBe, kAny}, false},
            {"no field world: no ordinary map", {kFieldMapBe, kOrdinary}, false},
            {"no field world: no player", inBox, false},
            {"no field world: area -1", {kFieldAreaBe, -1}, true},
            {"no field world: area 4", {kFieldAreaBe, 4}, false},
            {"no field world: the player's id still counts",
             {kCharaWithPlayer, getPlayerCharaId()},
             true},
            {"no field world: no character", {kCharaWithPlayer, 40}, false},
            {"no field world: no weather", {kWeather, 2}, false},
            {"no field world: no other weather", {kNonWeather, 3}, false},
        });
        // The world comes back first, so the next cases lack only the environment.
        field.world = true;
        field.environment = false;
        expectCases({
            {"no environment: no weather", {kWeather, 2}, false},
            {"no environment: no other weather", {kNonWeather, 3}, false},
        });
        // The fake is shared with the blocks below, which count on its initial state.
        field.environment = true;
    }
    {
        SCOPED_TRACE("a world-map mode runs");
        const ScopedRunningMode worldMapMode(kSlotWorldMap);
        // The reverse of the block above: a world-map mode does not stand in for a field mode.
        expectCases(fieldCases(false));
        expectCases(worldMapCases(true));
    }
    {
        SCOPED_TRACE("modes left: nothing runs");
        // Confirms that both scoped modes were taken down, before the tables are run again.
        EXPECT_EQ(getRunningFieldMode(), nullptr);
        EXPECT_EQ(getRunningWorldMapMode(), nullptr);
        expectCases(fieldCases(false));
        expectCases(worldMapCases(false));
    }
}

TEST_F(WorldConditionTest, ListsAndConditionsCutShort) {
    userDataParty().words.roster[0] = 3;
    userDataItem().basket[0] = stack(10, 2, 50.0f);
    const EventTriggerParam param;
    // Three conditions in one list: member 3 in the formation, a total of 2 items, and 60 - 1 = 59
    // free slots. Changing only the middle count to 3 makes the whole list false, so every
    // condition has to hold.
    EXPECT_TRUE(evaluateConditionList(
        param, Words{kPartyIn, 3, kItem + kEq, kAny, 0, kAny, 2, kInventory + kEq, 59}, 0));
    EXPECT_FALSE(evaluateConditionList(
        param, Words{kPartyIn, 3, kItem + kEq, kAny, 0, kAny, 3, kInventory + kEq, 59}, 0));
    // The last condition lacks its count.
    EXPECT_FALSE(evaluateConditionList(param, Words{kPartyIn, 3, kItem + kLt, kAny, 0, kAny}, 0));
    // Too few words for the opcode: nothing is read past them.
    const Words partyIn = {kPartyIn, 3};
    // The same array is passed with two lengths. With length 1 the operand is there in memory but
    // lies past the given count, so it must not be used.
    EXPECT_TRUE(evaluateCondition(param, partyIn.data(), 2, 0));
    EXPECT_FALSE(evaluateCondition(param, partyIn.data(), 1, 0));
    const Words notIn = {kPartyNotIn};
    // Starts as true, so that the false below proves the call wrote it. The opcode is still
    // claimed, and the negated party test must not hold just because its operand is absent.
    bool result = true;
    EXPECT_TRUE(testWorldCondition(param, notIn.data(), 1, 0, result));
    EXPECT_FALSE(result);
}

TEST_F(WorldConditionTest, TheFamiliesAnswerExactlyTheirOwnOpcodes) {
    // Written out one by one instead of being taken from the table, so that a changed range in the
    // table shows up here.
    const std::set<std::int32_t> own = {
        0x70000000, 0x70000001, 0x70000002, 0x70000003, 0x70000004, 0x70000005, 0x70000006,
        0x70000007, 0x70000008, 0x70000009, 0x7000000A, 0x7000000B, 0x7000000C, 0x7000000D,
        0x7000000E, 0x7000000F, 0x70000010, 0x70000011, 0x70000012, 0x70000013, 0x70000014,
        0x70000015, 0x70000016, 0x70000017, 0x70000018, 0x70000019, 0x7000001A, 0x7000001B,
        0x7000001C, 0x7000001D, 0x7000001E, 0x7000001F, 0x7000004D, 0x7000004E, 0x7000006C,
        0x70000073, 0x7000008F, 0x70000090, 0x70000091,
    };
    const EventTriggerParam param;
    // Starts one below the first family and runs on past the last one, so the gaps between the
    // ranges are checked as well.
    for (std::int32_t opcode = 0x6FFFFFFF; opcode <= 0x700000CA; ++opcode) {
        // Eight words cover the longest of these conditions, the box with its opcode, w1 and six
        // coordinates. Only the return value is checked here, not the result.
        const Words words = {opcode, 0, 0, 0, 0, 0, 0, 0};
        bool result = false;
        EXPECT_EQ(testWorldCondition(param, words.data(), 8, 0, result), own.count(opcode) == 1)
            << std::hex << opcode;
    }
}

}  // namespace event_condition_world_test
