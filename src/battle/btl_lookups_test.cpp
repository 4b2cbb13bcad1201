// The battle's small look-ups: the item skills table, the character factors by kind, the
// distance past the field's edge, the party flag bytes, the equipment sums and the key map.
#include "battle/btl_lookups.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_kinds.h"
#include "data/party/party_data.h"

namespace btl_lookups_test {
namespace {

// Checks each look-up at the edges of its input, using real party and monster characters where the
// kind matters. The key map is shared by the whole program, so its test clears it before and after
// use.
TEST(BtlLookups, ItemSkillsFollowTheTable) {
    struct Case {
        std::int32_t item, skill;
    };
    // Takes the ends of the runs and the ids just outside them: 165 is the last of its run and
    // gives 446 + 18 = 464, while 166 gives -1.
    const Case cases[] = {
        {141, -1},  {142, 441}, {143, 443}, {145, 445},    {146, 442}, {147, 446},
        {165, 464}, {166, -1},  {220, -1},  {221, 466},    {228, 473}, {229, -1},
        {233, -1},  {234, 474}, {238, 478}, {239, -1},     {294, -1},  {295, 465},
        {296, -1},  {0, -1},    {-1, -1},   {INT_MIN, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(itemSkillOf(c.item), c.skill) << c.item;

    // Every item skill 441..478 belongs to exactly one item.
    std::set<std::int32_t> skills;
    // Counting items as well as distinct skills exposes duplicates: two items sharing a skill
    // would leave the set smaller than the count. With 38 distinct values between 441 and 478, no
    // skill in the range is missing.
    std::int32_t items = 0;
    for (std::int32_t item = 0; item < 1000; ++item) {
        const std::int32_t skill = itemSkillOf(item);
        if (skill < 0) continue;
        ++items;
        skills.insert(skill);
    }
    EXPECT_EQ(items, 38);
    // Fatal, because begin() and rbegin() of an empty set must not be dereferenced below.
    ASSERT_EQ(skills.size(), 38u);
    EXPECT_EQ(*skills.begin(), 441);
    EXPECT_EQ(*skills.rbegin(), 478);
}

TEST(BtlLookups, CharaFactorByPartyMemberOnly) {
    TestBtlContext battle;
    const float expected[9] = {1.0f, 0.4f, 0.5f, 0.5f, 0.4f, 0.4f, 1.0f, 0.6f, 0.4f};
    for (std::int32_t member = 0; member < 9; ++member) {
        BtlCharaParty party(&battle, member);
        EXPECT_FLOAT_EQ(charaFactor(party), expected[member]) << member;
    }
    // Id 9 is the first past the nine factors and falls back to 1.
    BtlCharaParty outside(&battle, 9);
    EXPECT_FLOAT_EQ(charaFactor(outside), 1.0f);
    // A monster whose row matches a slowed member's id moves at the full factor.
    for (std::int32_t row : {1, 2, 7}) {
        BtlCharaMonster monster(&battle, row);
        EXPECT_FLOAT_EQ(charaFactor(monster), 1.0f) << row;
    }
    BtlCharaEffect effect(&battle, 7);
    EXPECT_FLOAT_EQ(charaFactor(effect), 1.0f);
}

TEST(BtlLookups, DistanceBeyondTheEdgeIgnoresHeight) {
    struct Case {
        float position[4];
        float expected;
    };
    // 600 and 800 give a distance of 1000, so 500 beyond the edge; 300 and 400 give exactly 500,
    // so 0.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
        {{300.0f, 0.0f, 400.0f, 0.0f}, 0.0f},     // exactly on the edge
        {{300.0f, 9000.0f, 400.0f, 0.0f}, 0.0f},  // height does not count
        {{600.0f, 0.0f, 800.0f, 0.0f}, 500.0f},
        {{-600.0f, -5.0f, -800.0f, 1.0f}, 500.0f},
        {{0.0f, 0.0f, -501.0f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(distanceBeyond500(c.position), c.expected)
            << c.position[0] << " " << c.position[2];
    }
}

TEST(BtlLookups, PartyFlagsComeFromTheInitialRows) {
    // The loop compares against the same table the function reads, so these two make sure that
    // both flag states really occur in it.
    bool sawSet = false;
    bool sawClear = false;
    for (std::int32_t p = 0; p < 9; ++p) {
        const std::int32_t flag = partyMemberFlag(p);
        EXPECT_EQ(flag, vantor::PartyDataManager::groupFlag(p) & 0xFF) << p;
        sawSet = sawSet || flag != 0;
        sawClear = sawClear || flag == 0;
    }
    EXPECT_TRUE(sawSet);
    EXPECT_TRUE(sawClear);
    for (std::int32_t p : {-1, 9, INT_MAX}) EXPECT_EQ(partyMemberFlag(p), 0) << p;
}

TEST(BtlLookups, EquipParametersAddUpOverTheRecords) {
    std::int32_t a[40];
    std::int32_t b[40];
    for (std::int32_t i = 0; i < 40; ++i) {
        a[i] = i;
        b[i] = 100 - 2 * i;
    }
    // One int longer than the function fills, as a guard behind the end. Starting at 7 shows that
    // sums are added to what is there: entry 39 becomes 7 + 39 + 22 = 68.
    std::int32_t out[41];
    for (std::int32_t& v : out) v = 7;
    sumEquipParameters({a, nullptr, b}, out);
    for (std::int32_t i = 0; i < 40; ++i) EXPECT_EQ(out[i], 7 + 100 - i) << i;
    EXPECT_EQ(out[40], 7);  // nothing past the 40 ints

    std::int32_t untouched[40] = {};
    sumEquipParameters({}, untouched);
    for (std::int32_t v : untouched) EXPECT_EQ(v, 0);
}

TEST(BtlLookups, KeyMapAnswersZeroForMissingKeys) {
    // Entries left by an earlier test would still be in the map.
    clearBattleMap();
    EXPECT_EQ(battleMapValue(142), 0);
    setBattleMapValue(142, 3);
    setBattleMapValue(-5, -9);
    // A second set replaces the value, so 142 answers 4, not 3 or 7.
    setBattleMapValue(142, 4);
    EXPECT_EQ(battleMapValue(142), 4);
    EXPECT_EQ(battleMapValue(-5), -9);
    EXPECT_EQ(battleMapValue(143), 0);
    clearBattleMap();
    EXPECT_EQ(battleMapValue(142), 0);
    EXPECT_EQ(battleMapValue(-5), 0);
}

}  // namespace
}  // namespace btl_lookups_test
