// The environment of a field world: a weather change through the game time asks the world's
// party for a weather remark keyed by the new weather, unless the map is indoors.
#include <gtest/gtest.h>

#include "field/env/environment_manager.h"
#include "field/hud/fm_tweet.h"
#include "field/world/fm_world_test_support.h"

namespace environment_world_test {
namespace {

using fm_world_test::WorldTest;

TEST_F(WorldTest, AWeatherChangeAsksForARemarkByTheNewWeatherUnlessTheMapIsIndoors) {
    FMWorld& w = enterPlain();
    EnvironmentManager& e = *w.environment();
    FMTweet& tweet = *w.tweet();
    // Map 20 has no weather row here: rain runs out into clear.
    e.setWeatherState(8);
    tweet.calls.clear();
    e.passTime(false, 0, 4, 0, 0);
    ASSERT_TRUE(e.weatherChanged());
    EXPECT_EQ(e.weatherKind(), WEATHER_CLEAR);
    EXPECT_EQ(tweet.calls.lines(), (std::vector<std::string>{"showRemarkByKey 8 0"}));
    EXPECT_TRUE(tweet.pending().empty()) << "no remark keys clear skies";
    EXPECT_TRUE(tweet.followUps().empty());

    // The same weather again: no remark.
    tweet.calls.clear();
    e.passTime(false, 0, 4, 0, 0);
    EXPECT_FALSE(e.weatherChanged());
    EXPECT_TRUE(tweet.calls.lines().empty());

    // Indoors: not asked.
    tweet.calls.clear();
    e.setMap(0, 0);
    ASSERT_TRUE(e.isIndoorMap());
    e.setWeatherState(8);
    e.passTime(false, 1, 0, 0, 0);
    EXPECT_TRUE(e.weatherChanged());
    EXPECT_TRUE(tweet.calls.lines().empty());
}

}  // namespace
}  // namespace environment_world_test
