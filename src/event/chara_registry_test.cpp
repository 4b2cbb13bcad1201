// The character registry's two lists: made with their flags cleared, kept by a second set-up,
// freed by the release.
#include "event/chara_registry.h"

#include <gtest/gtest.h>

namespace {

TEST(CharaRegistryTest, SetUpMakesBothListsOnceAndTheReleaseFreesThem) {
    EXPECT_EQ(charaRegistryList(0), nullptr);
    ASSERT_TRUE(createCharaRegistry());
    CharaRegistryList* player = charaRegistryList(0);
    CharaRegistryList* party = charaRegistryList(1);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(party, nullptr);
    EXPECT_NE(player, party);
    EXPECT_EQ(charaRegistryList(2), nullptr);
    EXPECT_EQ(charaRegistryList(-1), nullptr);
    EXPECT_FALSE(player->buildLater);

    // A second set-up keeps the lists and clears their flags.
    party->buildLater = true;
    ASSERT_TRUE(createCharaRegistry());
    EXPECT_EQ(charaRegistryList(0), player);
    EXPECT_EQ(charaRegistryList(1), party);
    EXPECT_FALSE(party->buildLater);

    destroyCharaRegistry();
    EXPECT_EQ(charaRegistryList(0), nullptr);
    EXPECT_EQ(charaRegistryList(1), nullptr);
    destroyCharaRegistry();  // nothing left to free
}

}  // namespace
