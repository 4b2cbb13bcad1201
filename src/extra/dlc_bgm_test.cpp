// The music registry's life and its pack list.
#include "extra/dlc_bgm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(DLCBgmTest, LivesFromCreateToDestroyAndKeepsValidPacksInOrder) {
    DLCBgm::destroy();
    EXPECT_EQ(DLCBgm::instance(), nullptr);
    DLCBgm& registry = DLCBgm::create();
    EXPECT_EQ(DLCBgm::instance(), &registry);
    EXPECT_EQ(&DLCBgm::create(), &registry);  // a second create keeps the registry

    EXPECT_TRUE(registry.addPack(3));
    EXPECT_TRUE(registry.addPack(0));
    EXPECT_TRUE(registry.addPack(31));
    EXPECT_FALSE(registry.addPack(3));
    EXPECT_FALSE(registry.addPack(-1));
    EXPECT_FALSE(registry.addPack(32));
    EXPECT_EQ(registry.packNumbers(), (std::vector<std::int32_t>{0, 3, 31}));
    EXPECT_EQ(registry.packCount(), 3);
    EXPECT_TRUE(registry.hasPack(3));
    EXPECT_FALSE(registry.hasPack(1));

    DLCBgm::destroy();
    EXPECT_EQ(DLCBgm::instance(), nullptr);
    EXPECT_EQ(DLCBgm::create().packCount(), 0);  // a new registry starts empty
    DLCBgm::destroy();
}
