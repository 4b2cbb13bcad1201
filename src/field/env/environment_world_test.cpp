// The environment of a field world: a weather change through the game time asks the world's
// remark log for a weather remark, unless one shows or the map is indoors.
#include <gtest/gtest.h>

#include "field/env/environment_manager.h"
#include "field/hud/fm_tweet.h"
#include "field/world/fm_world_test_support.h"

namespace environment_world_test {
namespace {

using fm_world_test::WorldTest;

TEST_F(WorldTest, AWeatherChangeAsksForARemarkUnlessOneShowsOrTheMapIsIndoors) {
    FMWorld& w = enterPlain();
    EnvironmentManager& e = *w.environment();
    FMTweet& tweet = *w.tweet();
    // Map 20 has no weather row here: rain runs out into clear.
    e.setWeatherState(8);
    tweet.calls.clear();
    e.passTime(false, 0, 4, 0, 0);
    ASSERT_TRUE(e.weatherChanged());
    EXPECT_EQ(e.weatherKind(), WEATHER_CLEAR);
    EXPECT_TRUE(tweet.calls.has("requestWeatherTweet 8 0"));
    EXPECT_EQ(tweet.calls.countOf("pickRandomTweet 0"), 1u);

    // The same weather again: no remark.
    tweet.calls.clear();
    e.passTime(false, 0, 4, 0, 0);
    EXPECT_FALSE(e.weatherChanged());
    EXPECT_TRUE(tweet.calls.lines().empty());

    // A remark showing: asked, nothing picked.
    tweet.showing = true;
    e.setWeatherState(8);
    e.passTime(false, 1, 0, 0, 0);
    EXPECT_EQ(tweet.calls.lines(), (std::vector<std::string>{"requestWeatherTweet 8 0"}));
    tweet.showing = false;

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
