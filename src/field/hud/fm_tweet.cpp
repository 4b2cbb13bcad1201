// The least field remark log: a record of its calls.
#include "field/hud/fm_tweet.h"

void FMTweet::initialize() { calls.add("initialize"); }

void FMTweet::update(float /*dt*/) { calls.add("update"); }

void FMTweet::draw() { calls.add("draw"); }

void FMTweet::clear() { calls.add("clear"); }
