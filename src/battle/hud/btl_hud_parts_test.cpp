// The least HUD parts: what they keep for the damage layer's reads.
#include "battle/hud/btl_hud_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "battle/btl_globals.h"

namespace btl_hud_parts_test {
namespace {

TEST(BtlHudParts, TheBurstGaugeFillsItsLevelsAndStaysWithinItsPoints) {
    BtlHudBurst burst;
    burst.add(60);
    EXPECT_EQ(burst.value, 60);
    EXPECT_FALSE(burst.isFull());
    // 60 + 70 = 130 fills one level and leaves 30.
    burst.add(70);
    EXPECT_EQ(burst.level, 1);
    EXPECT_EQ(burst.value, 30);
    burst.add(0);
    burst.add(-5);
    EXPECT_EQ(burst.value, 30) << "nothing or less adds nothing";
    // 30 + 400 = 430 buys the two levels left and 230 remains, which is cut to 100 as there is no
    // fourth level.
    burst.add(400);
    EXPECT_EQ(burst.level, 3);
    EXPECT_EQ(burst.value, BtlHudBurst::kMaxPoints) << "at the last level the gauge stays full";
    EXPECT_TRUE(burst.isFull());
    burst.subtract(250);
    EXPECT_EQ(burst.value, 0);
}

TEST(BtlHudParts, PopUpsAndBannersKeepOnlyTheLatest) {
    BtlHudDamage damage;
    BtlHudMessage message;
    for (std::int32_t i = 0; i < 100; ++i) {
        damage.showNumber(i, kBtlNumberHpDamage, nullptr);
        message.showSkillDescription(i);
    }
    // The tag is the 101st entry, so the first 37 are gone and the oldest number kept is 37, which
    // is 100 - 64 + 1.
    damage.showTag(69, nullptr);
    EXPECT_EQ(damage.numbers, 100);
    EXPECT_EQ(damage.tags, 1);
    ASSERT_EQ(damage.shown.size(), BtlHudDamage::kKept);
    EXPECT_EQ(damage.shown.back().value, 69);
    EXPECT_EQ(damage.shown.back().type, -1);
    EXPECT_EQ(damage.shown.front().value, 100 - static_cast<std::int32_t>(BtlHudDamage::kKept) + 1);
    ASSERT_EQ(message.shown.size(), BtlHudMessage::kKept);
    EXPECT_EQ(message.shown.back(), "skill 99");
}

TEST(BtlHudParts, AChainResetClearsItsCountAndTheChainBonus) {
    BtlHudChain chain;
    // Null characters are noted as -1.
    chain.addHit(nullptr, nullptr, 12);
    chain.addHit(nullptr, nullptr, 30);
    EXPECT_EQ(chain.count, 2);
    EXPECT_EQ(chain.total, 42);
    // Set by hand because addHit does not write the bonus. The word is global and outlives the
    // chain, so reset has to clear it.
    battleStateBlock[kBattleWordChainBonus] = 25;
    chain.reset();
    EXPECT_EQ(chain.count, 0);
    EXPECT_EQ(chain.total, 0);
    EXPECT_EQ(battleStateBlock[kBattleWordChainBonus], 0);
}

}  // namespace
}  // namespace btl_hud_parts_test
