// Provisional: the least field remark log (the remarks shown over the field). It records its
// calls; its entries and drawing come later. Made and deleted by the field world. Game thread
// only.
#pragma once

#include <array>
#include <cstdint>

#include "field/world/fm_call_log.h"

// The key a remark is asked for with: the asking character's id, the member slots (-1 empty) and
// zeros.
struct FMTweetKey {
    std::array<std::int32_t, 16> words{};
};

class FMTweet {
public:
    FMTweet() = default;
    FMTweet(const FMTweet&) = delete;
    FMTweet& operator=(const FMTweet&) = delete;

    void initialize();
    void update(float dt);
    void draw();
    void clear();
    // Whether a queued remark still has display time left: none is queued yet.
    bool isShowing() const { return false; }
    // Provisional: records "requestTweet <first key word> <distance>" (one decimal) and answers
    // false: no remark is picked yet.
    bool requestTweet(const FMTweetKey& key, float distance);

    FMCallLog calls;
};
