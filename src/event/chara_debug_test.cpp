// The development character services: the extended acquire with its request tag and player
// entry flag.
#include "event/chara_debug.h"

#include <gtest/gtest.h>

#include "event/chara/chara.h"
#include "event/chara/chara_services.h"

namespace chara_debug_test {

TEST(CharaDebug, TheExtendedAcquireMakesItsOwnCharaOutsideTheRegistry) {
    Chara* plain = acquireChara(7, nullptr);
    ASSERT_NE(plain, nullptr);
    Chara* extended = acquireCharaEx(3, true, 7, nullptr, 0, -1, false);
    ASSERT_NE(extended, nullptr);
    EXPECT_NE(extended, plain);
    EXPECT_EQ(extended->charaId, 7);
    EXPECT_EQ(charaHolders(7), 2);
    EXPECT_EQ(acquireCharaEx(0, true, -1, nullptr, 0, -1, false), nullptr);
    releaseChara(extended);
    releaseChara(plain);
    EXPECT_EQ(liveCharaCount(), 0u);
}

}  // namespace chara_debug_test
