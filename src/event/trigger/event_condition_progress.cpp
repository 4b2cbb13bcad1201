// The evaluator's progress conditions.
#include "event/trigger/event_condition_families.h"

bool testProgressCondition(const EventTriggerParam&, const std::int32_t*, std::int32_t,
                           std::int32_t, bool&) {
    return false;
}
