// The event item selection's request records: which items a request offers and what a pick must
// fit. Constant data; any thread.
#pragma once

#include <cstdint>

struct EventItemRequest {
    // 0: any pick fits; 1: picks must have the item id `value`; 2: picks must have a quality of
    // at least `value`.
    std::int32_t kind;
    // The most entries the player may select, and the fitting items needed for the top grade.
    std::int32_t count;
    // Up to three item ids whose stacks are offered; -1 none.
    std::int32_t itemIds[3];
    std::int32_t value;
};

constexpr std::int32_t kEventItemRequestCount = 3;

// Record 0..2; null for any other index.
const EventItemRequest* getEventItemRequest(std::int32_t index);
