// The event and clock conditions.
#include "save/achievement/conditions_event.h"

#include "save/achievement/conditions_common.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"

void ACEventExecKind::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t* prm = params();
    for (int i = 0; i < 5; ++i) {
        // Only -1 marks an empty slot; any other value raises the maximum.
        if (prm[i] == -1) continue;
        ++maximum;
        if (isEventExecuted(prm[i])) ++current;
    }
}

void ACEventFlagValue::progress(std::int32_t& current, std::int32_t& maximum) const {
    current = compare(getEventFlag(params()[0]), params()[1]);
    maximum = 1;
}

void ACEventFlagValueCount::progress(std::int32_t& current, std::int32_t& maximum) const {
    // Reads the copy in work0, so a flag change shows only after onEvent has stored it.
    current = getWork(0);
    maximum = params()[1];
}

bool ACEventFlagValueCount::onEvent(const AchievementEvent&) {
    // The event's contents are ignored; it only prompts a fresh read of the flag. The value
    // replaces work0, so a flag that falls lowers the count too.
    const std::int32_t value = getEventFlag(params()[0]);
    if (value == getWork(0)) return false;
    setWork(0, value);
    return true;
}

void ACEventClock::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t event = params()[0];
    maximum = params()[1];
    // An event last run on day 12 gives 3 on day 15. The date is read only once the event has run.
    current = isEventExecuted(event) ? getCalendarDay() - getEventDate(event).day : 0;
}

void ACManaClockMove::progress(std::int32_t& current, std::int32_t& maximum) const {
    // Days are reduced to done or not done: 4 of 10 days reports 0 of 1.
    current = getWork(0) >= params()[0] ? 1 : 0;
    maximum = 1;
}

bool ACManaClockMove::onEvent(const AchievementEvent& event) {
    achievement_conditions::addToWork0(*this, event.i1());
    return true;
}

void ACRecipeLearnCount::progress(std::int32_t& current, std::int32_t& maximum) const {
    current = clockWorldServices().learnedRecipeIdeaCount() >= params()[0] ? 1 : 0;
    maximum = 1;
}
