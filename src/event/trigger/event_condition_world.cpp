// The evaluator's world conditions.
#include "event/trigger/event_condition_families.h"

bool testWorldCondition(const EventTriggerParam&, const std::int32_t*, std::int32_t, std::int32_t,
                        bool&) {
    return false;
}
