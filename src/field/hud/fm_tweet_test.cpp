// The remark log's weather remark: the first remark of the kind by a member whose situation's
// key is the weather goes to the pick, and nothing is asked while a remark shows.
#include "field/hud/fm_tweet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field/data/fm_data_tweet.h"

namespace fm_tweet_test {
namespace {

struct Case {
    std::vector<std::int32_t> members;
    std::int32_t weather;
    const char* picked;  // the pick's line
};

TEST(FMTweetWeather, TheFirstRemarkOfAMemberForTheWeatherGoesToThePick) {
    FMDataTweet remarks;
    remarks.load();
    // Situation 32 (kind 8) keys the thunder cloud (3): remarks 144.. by members 0, 1, 2 ...
    const Case cases[] = {
        {{2}, 3, "pickRandomTweet 1 146"},
        {{-1, 5, 2}, 3, "pickRandomTweet 1 146"},  // id order, not slot order
        {{11}, 3, "pickRandomTweet 1 155"},
        {{0}, 1, "pickRandomTweet 1 156"},  // situation 33 keys cloudy skies
        {{}, 3, "pickRandomTweet 0"},       // an empty formation
        {{2}, 0, "pickRandomTweet 0"},      // no remark keys clear skies
    };
    for (const Case& c : cases) {
        std::int32_t members[FMTweet::kFormationSlots];
        for (std::int32_t& m : members) m = -1;
        for (std::size_t i = 0; i < c.members.size(); ++i) members[i] = c.members[i];
        FMTweet tweet;
        EXPECT_FALSE(tweet.requestWeatherTweet(8, members, c.weather));
        EXPECT_EQ(tweet.calls.lines(),
                  (std::vector<std::string>{"requestWeatherTweet 8 " + std::to_string(c.weather),
                                            c.picked}))
            << c.picked;
    }

    std::int32_t members[FMTweet::kFormationSlots];
    for (std::int32_t& m : members) m = -1;
    members[0] = 2;
    FMTweet showing;
    showing.showing = true;
    EXPECT_FALSE(showing.requestWeatherTweet(8, members, 3));
    EXPECT_EQ(showing.calls.lines(), (std::vector<std::string>{"requestWeatherTweet 8 3"}));
}

}  // namespace
}  // namespace fm_tweet_test
