// The music-pack services answer from the registry while it exists.
#include "app/entry/music_pack_services_impl.h"

#include <gtest/gtest.h>

#include "extra/dlc_bgm.h"

// Creates, fills and destroys the registry within one installed scope, showing that the answers
// follow its current state without a reinstall.
TEST(MusicPackServicesImplTest, AnswersFromTheRegistryWhileItExists) {
    // Starts with no registry, since one left by another test would break the zero count below.
    DLCBgm::destroy();
    {
        ScopedMusicPackServices services;
        EXPECT_TRUE(musicPackServicesInstalled());
        EXPECT_EQ(musicPackServices().packCount(), 0);
        EXPECT_FALSE(musicPackServices().hasPack(0));

        DLCBgm::create().addPack(0);
        DLCBgm::instance()->addPack(3);
        EXPECT_EQ(musicPackServices().packCount(), 2);
        EXPECT_TRUE(musicPackServices().hasPack(3));
        EXPECT_FALSE(musicPackServices().hasPack(1));
        DLCBgm::destroy();
        EXPECT_FALSE(musicPackServices().hasPack(3));
    }
    EXPECT_FALSE(musicPackServicesInstalled());
    EXPECT_EQ(musicPackServices().packCount(), 0);
}
