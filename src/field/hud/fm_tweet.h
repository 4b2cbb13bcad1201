// Provisional: the least field remark log (the remarks shown over the field). It records its
// calls and picks the weather remark's candidate; its entries, the random pick and drawing come
// later. Made and deleted by the field world. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "field/world/fm_call_log.h"

// The key a remark is asked for with: the asking character's id, the member slots (-1 empty) and
// zeros.
struct FMTweetKey {
    std::array<std::int32_t, 16> words{};
};

struct FMDataTweetRemark;

class FMTweet {
public:
    static constexpr std::int32_t kFormationSlots = 12;

    FMTweet() = default;
    FMTweet(const FMTweet&) = delete;
    FMTweet& operator=(const FMTweet&) = delete;

    void initialize();
    void update(float dt);
    void draw();
    void clear();
    // Whether a queued remark still has display time left: none is queued yet, so it answers
    // what tests set in `showing`.
    bool isShowing() const { return showing; }
    // Provisional: records "requestTweet <first key word> <distance>" (one decimal) and answers
    // false: no remark is picked yet.
    bool requestTweet(const FMTweetKey& key, float distance);
    // A remark on the new weather: nothing while one shows; otherwise the first remark of the
    // kind by one of the members (formation slots, -1 empty) whose situation's key is the
    // weather goes to the random pick. Records "requestWeatherTweet <kind> <weather>".
    bool requestWeatherTweet(std::int32_t kind, const std::int32_t (&members)[kFormationSlots],
                             std::int32_t weather);
    // Provisional: records "pickRandomTweet <count>" (and the first remark's id) and queues
    // nothing (false).
    bool pickRandomTweet(const std::vector<const FMDataTweetRemark*>& candidates);

    // Provisional: the remarks a map change tries, with the formation's members (-1 empty). Each
    // records its call ("tweetMapEnter <map>", "showRemarkByKey <kind> <key>", "tweetRumor",
    // "tweetHealth <ratio, two decimals>", "tweetEnemyAlert") and answers whether its name is in
    // `answering` (tests); no remark is queued yet.
    bool tweetMapEnter(const std::int32_t (&members)[kFormationSlots], std::int32_t map);
    bool showRemarkByKey(std::int32_t kind, const std::int32_t (&members)[kFormationSlots],
                         std::int32_t key);
    bool tweetRumor(const std::int32_t (&members)[kFormationSlots]);
    bool tweetHealth(const std::int32_t (&members)[kFormationSlots], float ratio);
    bool tweetEnemyAlert(const std::int32_t (&members)[kFormationSlots]);
    // Provisional: the remark after a gimmick's use; records "tweetGimmickUse <action type>" and
    // answers as the others.
    bool tweetGimmickUse(const std::int32_t (&members)[kFormationSlots], std::int32_t actionType);

    FMCallLog calls;
    bool showing = false;
    std::set<std::string> answering;
};
