// The field table of the remark situations and remark lines.
#include "field/data/fm_data_tweet.h"

void FMDataTweet::load() {}
