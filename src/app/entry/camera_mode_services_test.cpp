// The cameras' game-mode services of the run: the newest live manager answers whether a game
// mode exists and receives the requested post effects; the entry installs them.
#include "app/entry/camera_mode_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/framework/active_object_registry.h"
#include "app/modes/game_mode_manager.h"
#include "camera/posteffect/post_effect_capture.h"
#include "camera/posteffect/post_effect_manager.h"
#include "testing/engine_heaps.h"

namespace {

class GameCameraModeServicesTest : public ::testing::Test {
protected:
    z64test::ScopedEngineHeaps heaps;
    GameCameraModeServices services;
};

TEST_F(GameCameraModeServicesTest, WithoutAManagerThereIsNoModeAndNothingIsMade) {
    ASSERT_EQ(currentSequence(), nullptr);
    EXPECT_FALSE(services.hasGameMode());
    services.requestPostEffect(3, 0, 0.25f);  // nowhere to go: nothing happens
}

TEST_F(GameCameraModeServicesTest, TheNewestManagerGetsTheCrossFadeInListOne) {
    auto older = std::make_unique<GameModeManager>();
    auto newest = std::make_unique<GameModeManager>();
    ASSERT_EQ(currentSequence(), newest.get());
    EXPECT_TRUE(services.hasGameMode());

    services.requestPostEffect(3, 0, 0.25f);
    PostEffectManager* effects = newest->getPostEffectManager();
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->list(1).size(), 1u);
    EXPECT_NE(dynamic_cast<PostEffectCrossFade*>(effects->list(1)[0]), nullptr);
    EXPECT_TRUE(effects->list(0).empty());
    EXPECT_TRUE(effects->list(2).empty());
    EXPECT_TRUE(older->getPostEffectManager()->isEmpty());

    // A kind that makes nothing adds nothing.
    services.requestPostEffect(4, 0, 0.25f);
    EXPECT_EQ(effects->list(1).size(), 1u);

    // Once the newest is gone the older one is current.
    newest.reset();
    EXPECT_TRUE(services.hasGameMode());
    services.requestPostEffect(3, 0, 0.5f);
    EXPECT_EQ(older->getPostEffectManager()->list(1).size(), 1u);
    older.reset();
    EXPECT_FALSE(services.hasGameMode());
}

TEST_F(GameCameraModeServicesTest, TheRunsServicesAreInstalledByScope) {
    {
        const ScopedCameraModeServices installed(&gameCameraModeServices());
        EXPECT_EQ(&cameraModeServices(), &gameCameraModeServices());
    }
    EXPECT_NE(&cameraModeServices(), &gameCameraModeServices());
}

}  // namespace
