// Provisional: the least field remark log (the remarks shown over the field). It records its
// calls and picks the weather remark's candidate; its entries, the random pick and drawing come
// later. Made and deleted by the field world. Game thread only.
#pragma once

#include <array>
#include <cstdint>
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

    FMCallLog calls;
    bool showing = false;
};
