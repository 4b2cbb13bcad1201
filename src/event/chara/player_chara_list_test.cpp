// The player character list: emptying it deletes only the characters not yet set up.
#include <gtest/gtest.h>

#include "event/chara/player_chara_list.h"

namespace {

TEST(PlayerCharaList, ResetDeletesTheCharactersWithoutAttachments) {
    resetPlayerCharaList();
    addPlayerChara(0, false);
    addPlayerChara(1, true);
    addPlayerChara(2, false);
    EXPECT_EQ(playerCharaCount(), 3u);
    EXPECT_EQ(resetPlayerCharaList(), 2u);
    EXPECT_EQ(playerCharaCount(), 0u);
    EXPECT_EQ(resetPlayerCharaList(), 0u);
}

}  // namespace
