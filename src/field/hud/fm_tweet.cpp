// The least field remark log: a record of its calls.
#include "field/hud/fm_tweet.h"

#include <cstdio>
#include <string>

void FMTweet::initialize() { calls.add("initialize"); }

void FMTweet::update(float /*dt*/) { calls.add("update"); }

void FMTweet::draw() { calls.add("draw"); }

void FMTweet::clear() { calls.add("clear"); }

bool FMTweet::requestTweet(const FMTweetKey& key, float distance) {
    char line[64];
    std::snprintf(line, sizeof line, "requestTweet %d %.1f", static_cast<int>(key.words[0]),
                  static_cast<double>(distance));
    calls.add(line);
    return false;
}
