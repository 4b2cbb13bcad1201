// The condition evaluator's list walk and trigger conditions.
#include "event/trigger/event_condition_evaluator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "save/state/event_state.h"
#include "save/state/game_clock.h"

namespace event_condition_evaluator_test {

using Words = std::vector<std::int32_t>;

constexpr std::int32_t kEventEnd = 0x700000A7;        // group 11, 2 words
constexpr std::int32_t kMapBefore = 0x7000009A;       // group 0, 5 words
constexpr std::int32_t kSleepOver = 0x700000AD;       // group 17, 4 words
constexpr std::int32_t kSleepEventOver = 0x700000B0;  // group 17, 3 words
constexpr std::int32_t kProgramExec = 0x700000BC;     // group 29, 1 word
constexpr std::int32_t kLifetask = 0x700000C6;        // group 37, 2 words
constexpr std::int32_t kHpEmpty = 0x700000A5;         // group 9, always
constexpr std::int32_t kEnemyKill = 0x700000A1;       // group 5, never
constexpr std::int32_t kAny = kConditionAnyValue;
constexpr std::int32_t kOrdinary = kConditionOrdinaryFieldMap;

EventTriggerParam param(std::int32_t group, Words values = {}, std::int32_t newDay = 0) {
    EventTriggerParam p;
    p.group = group;
    p.values = std::move(values);
    p.newDay = newDay;
    return p;
}

TEST(ConditionEvaluator, TriggerConditionsHoldOnlyInTheirGroupAndAgainstTheirValues) {
    resetEventProgress();
    setEventExecutedAt(40, true, GameDate{100, 0}, 0, -1);
    struct Case {
        const char* name;
        EventTriggerParam param;
        Words words;
        std::int32_t event;
        bool holds;
    };
    const Case cases[] = {
        {"event end of event 1", param(11, {1}), {kEventEnd, 1}, 5, true},
        {"event end of another", param(11, {2}), {kEventEnd, 1}, 5, false},
        {"event end, any event", param(11, {2}), {kEventEnd, kAny}, 5, true},
        {"its trigger in another group's check", param(12, {1}), {kEventEnd, 1}, 5, false},
        {"always", param(9), {kHpEmpty}, 5, true},
        {"always, other group", param(10), {kHpEmpty}, 5, false},
        {"never", param(5), {kEnemyKill}, 5, false},
        {"lifetask: no wildcard", param(37, {kAny}), {kLifetask, kAny}, 5, true},
        {"lifetask: value", param(37, {3}), {kLifetask, kAny}, 5, false},
        {"program: the candidate", param(29, {7, 0}), {kProgramExec}, 7, true},
        {"program: another event", param(29, {7, 0}), {kProgramExec}, 8, false},
        {"program: no value", param(29), {kProgramExec}, 7, false},
        // Year 1, month 4, day 1 is day 90.
        {"slept past the date", param(17, {}, 91), {kSleepOver, 1, 4, 1}, 5, true},
        {"slept to the date", param(17, {}, 90), {kSleepOver, 1, 4, 1}, 5, false},
        // Event 40 ran on day 100.
        {"event days over", param(17, {}, 103), {kSleepEventOver, 40, 3}, 5, true},
        {"event days not over", param(17, {}, 102), {kSleepEventOver, 40, 3}, 5, false},
        {"event not run", param(17, {}, 1000), {kSleepEventOver, 41, 3}, 5, false},
        {"outside the opcodes", param(11, {1}), {0x700000CA, 1}, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evaluateConditionList(c.param, c.words, c.event), c.holds);
    }
    resetEventProgress();
}

TEST(ConditionEvaluator, AListHoldsWhenEveryConditionDoesAndFailsWhenCutShort) {
    const EventTriggerParam p = param(11, {1});
    EXPECT_TRUE(evaluateConditionList(p, Words{}, 0));
    EXPECT_TRUE(evaluateConditionList(p, Words{kEventEnd, 1, kEventEnd, kAny}, 0));
    EXPECT_FALSE(evaluateConditionList(p, Words{kEventEnd, 1, kEventEnd, 2}, 0));
    // The second condition lacks its operand.
    EXPECT_FALSE(evaluateConditionList(p, Words{kEventEnd, 1, kEventEnd}, 0));
    EXPECT_FALSE(evaluateConditionList(p, Words{kMapBefore, 0, 1}, 0));
}

TEST(ConditionEvaluator, MapChangeOperands) {
    const EventTriggerParam toTwelve = param(0, {1, 33, 0, 12});
    struct Case {
        Words words;
        bool holds;
    };
    const Case cases[] = {
        {{kMapBefore, 1, kAny, 0, 12}, true},  // from any world-map point to field map 12
        {{kMapBefore, 1, 33, 0, 12}, true},
        {{kMapBefore, 1, 34, 0, 12}, false},
        {{kMapBefore, kAny, kAny, kAny, kAny}, true},
        // The ordinary-map wildcard stands only for a map id after kind 0.
        {{kMapBefore, kOrdinary, 33, 0, 12}, false},
        {{kMapBefore, 1, 33, kOrdinary, 12}, false},
        {{kMapBefore, 1, kOrdinary, 0, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(evaluateConditionList(toTwelve, c.words, 0), c.holds);
    }
    // Too few words for the four operands, and other modes compare plainly.
    const Words short3 = {kMapBefore, 1, 33, 0};
    EXPECT_FALSE(matchTriggerOperands(toTwelve, short3.data(), 4, 4, 1));
    const Words exact = {kMapBefore, 1, 33, 0, 12};
    EXPECT_TRUE(matchTriggerOperands(toTwelve, exact.data(), 5, 4, 0));
    const Words ordinary = {kMapBefore, 1, 33, 0, kOrdinary};
    EXPECT_FALSE(matchTriggerOperands(toTwelve, ordinary.data(), 5, 4, 0));
}

}  // namespace event_condition_evaluator_test
