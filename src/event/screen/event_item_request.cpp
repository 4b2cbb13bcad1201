// The event item selection's request records.
#include "event/screen/event_item_request.h"

namespace {

// Keeps the records in a constant table and hands out pointers into it, which stay valid for the
// whole run.
constexpr EventItemRequest kEventItemRequests[kEventItemRequestCount] = {
    {0, 1, {0, -1, -1}, -1},
    {0, 0, {0, 0, 0}, 0},
    {0, 0, {0, 0, 0}, 0},
};

}  // namespace

const EventItemRequest* getEventItemRequest(std::int32_t index) {
    if (index < 0 || index >= kEventItemRequestCount) return nullptr;
    return &kEventItemRequests[index];
}
