// The battle result record: its values at construction and after a reset.
#include "app/framework/battle_return.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace battle_return_test {
namespace {

void expectReset(const BtlReturn& record) {
    EXPECT_EQ(record.result, BtlReturn::kVictory);
    for (const std::uint8_t flag : record.flags) EXPECT_EQ(flag, 1) << "every member standing";
    EXPECT_EQ(record.turnRating, 0);
}

TEST(BtlReturnTest, ConstructionAndResetGiveAVictoryEveryoneStandingAndNoRating) {
    BtlReturn record;
    expectReset(record);
    record.result = BtlReturn::kDefeat;
    for (std::uint8_t& flag : record.flags) flag = 0;
    record.flags[8] = 7;
    record.turnRating = 10;
    record.reset();
    expectReset(record);
}

}  // namespace
}  // namespace battle_return_test
