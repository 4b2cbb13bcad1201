// The development character services: the extended acquire shares the character of its id.
#include "event/chara_debug.h"

#include <gtest/gtest.h>

#include "event/chara/chara.h"
#include "event/chara/chara_services.h"

namespace {

TEST(CharaDebug, TheExtendedAcquireSharesTheCharacterOfItsId) {
    Chara* plain = acquireChara(7, nullptr);
    ASSERT_NE(plain, nullptr);
    Chara* extended = acquireCharaEx(0, true, 7, nullptr, 0, -1, false);
    EXPECT_EQ(extended, plain);
    EXPECT_EQ(charaHolders(7), 2);
    EXPECT_EQ(acquireCharaEx(0, true, -1, nullptr, 0, -1, false), nullptr);
    releaseChara(extended);
    releaseChara(plain);
    EXPECT_EQ(liveCharaCount(), 0u);
}

}  // namespace
