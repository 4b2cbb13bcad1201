// The least field remark log: a record of its calls.
#include "field/hud/fm_tweet.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "field/data/fm_data_tweet.h"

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

bool FMTweet::requestWeatherTweet(std::int32_t kind, const std::int32_t (&members)[kFormationSlots],
                                  std::int32_t weather) {
    calls.add("requestWeatherTweet " + std::to_string(kind) + " " + std::to_string(weather));
    if (isShowing()) return false;
    std::vector<const FMDataTweetRemark*> candidates;
    const FMDataTweet* table = FMDataTweet::instance();
    const FMDataTweetRemarkList* remarks = table != nullptr ? table->findRemarks(kind) : nullptr;
    if (remarks != nullptr) {
        for (const FMDataTweetRemark* remark : *remarks) {
            if (remark == nullptr || remark->speaker < 0) continue;
            if (std::find(std::begin(members), std::end(members), remark->speaker) ==
                std::end(members))
                continue;
            const FMDataTweetSituation* situation = table->getSituation(remark->situation);
            if (situation == nullptr || situation->parameter != weather) continue;
            candidates.push_back(remark);
            break;
        }
    }
    return pickRandomTweet(candidates);
}

bool FMTweet::pickRandomTweet(const std::vector<const FMDataTweetRemark*>& candidates) {
    std::string line = "pickRandomTweet " + std::to_string(candidates.size());
    if (!candidates.empty()) line += " " + std::to_string(candidates.front()->id);
    calls.add(line);
    return false;
}

bool FMTweet::tweetMapEnter(const std::int32_t (&)[kFormationSlots], std::int32_t map) {
    calls.add("tweetMapEnter " + std::to_string(map));
    return answering.count("tweetMapEnter") != 0;
}

bool FMTweet::showRemarkByKey(std::int32_t kind, const std::int32_t (&)[kFormationSlots],
                              std::int32_t key) {
    calls.add("showRemarkByKey " + std::to_string(kind) + " " + std::to_string(key));
    return answering.count("showRemarkByKey") != 0;
}

bool FMTweet::tweetRumor(const std::int32_t (&)[kFormationSlots]) {
    calls.add("tweetRumor");
    return answering.count("tweetRumor") != 0;
}

bool FMTweet::tweetHealth(const std::int32_t (&)[kFormationSlots], float ratio) {
    char line[48];
    std::snprintf(line, sizeof line, "tweetHealth %.2f", static_cast<double>(ratio));
    calls.add(line);
    return answering.count("tweetHealth") != 0;
}

bool FMTweet::tweetEnemyAlert(const std::int32_t (&)[kFormationSlots]) {
    calls.add("tweetEnemyAlert");
    return answering.count("tweetEnemyAlert") != 0;
}

bool FMTweet::tweetGimmickUse(const std::int32_t (&)[kFormationSlots], std::int32_t actionType) {
    calls.add("tweetGimmickUse " + std::to_string(actionType));
    return answering.count("tweetGimmickUse") != 0;
}
