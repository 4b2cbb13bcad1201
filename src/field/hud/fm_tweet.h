// Provisional: the least field remark log (the remarks shown over the field). It records its
// calls; its entries and drawing come later. Made and deleted by the field world. Game thread
// only.
#pragma once

#include "field/world/fm_call_log.h"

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

    FMCallLog calls;
};
