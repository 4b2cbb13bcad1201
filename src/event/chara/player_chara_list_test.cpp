// The player character list without the registry: nothing is added and nothing is let go of.
#include "event/chara/player_chara_list.h"

#include <gtest/gtest.h>

#include "event/chara/chara_services.h"

namespace player_chara_list_test {

TEST(PlayerCharaList, WithoutTheRegistryNothingIsKept) {
    ASSERT_EQ(charaRegistryList(0), nullptr);
    addPlayerChara(1, false);
    EXPECT_EQ(playerCharaCount(), 0u);
    resetPlayerCharaList();
    EXPECT_EQ(liveCharaCount(), 0u);
}

}  // namespace player_chara_list_test
