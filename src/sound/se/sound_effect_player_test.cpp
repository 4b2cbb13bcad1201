// The sound-effect player keeps only its latest requests and hands out voice handles.
#include "sound/se/sound_effect_player.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SoundEffectPlayerTest, KeepsTheLatestRequestsOnly) {
    SoundEffectPlayer player;
    const auto total = static_cast<std::int32_t>(SoundEffectPlayer::kKeptRequests) + 44;
    for (std::int32_t id = 0; id < total; ++id) EXPECT_EQ(player.play(id, 1, 2), id);
    ASSERT_EQ(player.requests().size(), SoundEffectPlayer::kKeptRequests);
    EXPECT_EQ(player.requests().front().id, 44);
    EXPECT_EQ(player.requests().back().id, total - 1);
    EXPECT_EQ(player.requests().back().bank, 1);
    EXPECT_EQ(player.requests().back().channel, 2);
    player.clearRequests();
    EXPECT_TRUE(player.requests().empty());
}

}  // namespace
