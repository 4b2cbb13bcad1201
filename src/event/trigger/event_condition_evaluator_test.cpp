// The condition evaluator's list walk and trigger conditions, the field and world-map ones against
// fake services with and without their running modes.
#include "event/trigger/event_condition_evaluator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "event/services/event_area_services.h"
#include "event/services/running_mode_test_support.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"

namespace event_condition_evaluator_test {

using Words = std::vector<std::int32_t>;

// The group noted beside each opcode is the one a test must give to `param` for the trigger to be
// evaluated at all. The word count includes the opcode.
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

// Leaves the positions empty and the weekday at 0. Tests that need a position add it to the
// returned record.
EventTriggerParam param(std::int32_t group, Words values = {}, std::int32_t newDay = 0) {
    EventTriggerParam p;
    p.group = group;
    p.values = std::move(values);
    p.newDay = newDay;
    return p;
}

// Field maps 12 and 13 are of area kind 5, maps 30 and 31 of kind 20, map 40 of kind 19 and map
// 41 of kind 21; others have none.
class AreaKinds : public EventFieldServices {
public:
    // Kinds 19, 20 and 21 each have a map, so both ends and the middle of the excluded range can
    // be tested. The default of -1 gives the tests a map without a kind.
    std::int32_t areaKindOfMap(std::int32_t map) override {
        switch (map) {
            case 12:
            case 13:
                return 5;
            case 30:
            case 31:
                return 20;
            case 40:
                return 19;
            case 41:
                return 21;
            default:
                return -1;
        }
    }
};

// The world-map mode's point 7 (the first of the point table when first is set) of area 3.
class WorldMapPoint : public EventWorldMapServices {
public:
    // The point and its area are fixed and differ, 7 and 3, so a trigger that compared its operand
    // with the wrong one would fail its row.
    std::int32_t currentPointId() override { return 7; }
    std::int32_t currentPointArea() override { return 3; }
    bool isFirstWorldMapPoint(std::int32_t point) override { return first && point == 7; }
    // Public so that a test can change it while the fake is already installed.
    bool first = false;
};

TEST(ConditionEvaluator, TriggerConditionsHoldOnlyInTheirGroupAndAgainstTheirValues) {
    // Event progress is shared state outside the test. It is cleared before use and again at the
    // end, so that event 40 does not stay executed for other tests.
    resetEventProgress();
    // Day 100 is the base of the event-days rows: with an operand of 3 they change from false to
    // true between new days 102 and 103.
    setEventExecutedAt(40, true, GameDate{100, 0}, 0, -1);
    struct Case {
        const char* name;
        EventTriggerParam param;
        Words words;
        std::int32_t event;
        bool holds;
    };
    // Most rows come in pairs that differ in one input, such as the group, the value or the day.
    // The two lifetask rows show that 0x60000002 is no wildcard there: it holds against a value of
    // the same number and fails against 3. The last opcode, 0x700000CA, is one past the end of the
    // range.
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
        // Going through the list function also covers the descriptor lookup and the group test,
        // not just the comparison of operands.
        EXPECT_EQ(evaluateConditionList(c.param, c.words, c.event), c.holds);
    }
    resetEventProgress();
}

TEST(ConditionEvaluator, AListHoldsWhenEveryConditionDoesAndFailsWhenCutShort) {
    const EventTriggerParam p = param(11, {1});
    EXPECT_TRUE(evaluateConditionList(p, Words{}, 0));
    // Four words make two conditions of two words each, so this holds only if the walk steps by
    // the length of the first condition.
    EXPECT_TRUE(evaluateConditionList(p, Words{kEventEnd, 1, kEventEnd, kAny}, 0));
    // The first condition holds and the second does not, which shows that one true condition is
    // not enough.
    EXPECT_FALSE(evaluateConditionList(p, Words{kEventEnd, 1, kEventEnd, 2}, 0));
    // The second condition lacks its operand.
    EXPECT_FALSE(evaluateConditionList(p, Words{kEventEnd, 1, kEventEnd}, 0));
    EXPECT_FALSE(evaluateConditionList(p, Words{kMapBefore, 0, 1}, 0));
}

TEST(ConditionEvaluator, MapChangeOperands) {
    // A change from kind 1, id 33 to kind 0, id 12. No field service is installed in this test, so
    // its ordinary-map rows are ones that fail on position or kind, before the area kind of a map
    // matters.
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
        // The rows have no names, so the words themselves identify a failing one.
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(evaluateConditionList(toTwelve, c.words, 0), c.holds);
    }
    // Too few words for the four operands, and other modes compare plainly.
    const Words short3 = {kMapBefore, 1, 33, 0};
    // Four operands need five words and only four are passed. The call goes to the matcher
    // directly because the list walk would already stop at the short condition.
    EXPECT_FALSE(matchTriggerOperands(toTwelve, short3.data(), 4, 4, 1));
    const Words exact = {kMapBefore, 1, 33, 0, 12};
    // Mode 0 with four equal operands holds, so the failure below comes from the wildcard alone.
    EXPECT_TRUE(matchTriggerOperands(toTwelve, exact.data(), 5, 4, 0));
    const Words ordinary = {kMapBefore, 1, 33, 0, kOrdinary};
    // In mode 0 the last operand is compared as the number 0x60000001 with 12.
    EXPECT_FALSE(matchTriggerOperands(toTwelve, ordinary.data(), 5, 4, 0));
}

}  // namespace event_condition_evaluator_test

namespace event_condition_evaluator_test {

constexpr std::int32_t kFieldMapBe = 0x7000009C;    // group 2, 2 words
// The eight words are the opcode, the map and two corners of three coordinates each.
constexpr std::int32_t kFieldMapRect = 0x7000009D;  // group 2, 8 words
constexpr std::int32_t kFieldAreaBe = 0x7000009E;   // group 2, 2 words
constexpr std::int32_t kPointerBe = 0x7000009F;     // group 3, 2 words
constexpr std::int32_t kAnywhere = 0x700000C0;      // group 33, 1 word
constexpr std::int32_t kNoTown = 0x700000C1;        // group 33, 1 word
constexpr std::int32_t kPointArea = 0x700000C2;     // group 33, 2 words

TEST(ConditionEvaluator, TheOrdinaryMapWildcardAsksTheMapsAreaKind) {
    AreaKinds kinds;
    // The fake is declared before the scope that installs it. Locals are destroyed in reverse
    // order, so the fake outlives its installation.
    ScopedEventFieldServices scoped(&kinds);
    // The operands leave out the opcode because each row runs under two of them.
    struct Case {
        const char* name;
        Words values;
        Words operands;
        bool holds;
    };
    // The first seven rows vary the area kind at the two places where the wildcard may stand. "The
    // rest still compared" shows that a matched wildcard only moves on to the next operand: map 12
    // passes, then 14 fails against 13. The last three rows put the wildcard after kind 1 or in
    // place of a kind, where mode 1 refuses it although map 12 is ordinary.
    const Case cases[] = {
        {"from an ordinary map", {0, 12, 0, 30}, {0, kOrdinary, 0, 30}, true},
        {"from a map of kind 20", {0, 30, 0, 12}, {0, kOrdinary, 0, 12}, false},
        {"to an ordinary map", {1, 5, 0, 13}, {1, 5, 0, kOrdinary}, true},
        {"to a map of kind 20", {1, 5, 0, 31}, {1, 5, 0, kOrdinary}, false},
        {"to a map of kind 19", {1, 5, 0, 40}, {1, 5, 0, kOrdinary}, false},
        {"to a map of kind 21", {1, 5, 0, 41}, {1, 5, 0, kOrdinary}, false},
        {"both ordinary", {0, 12, 0, 13}, {0, kOrdinary, 0, kOrdinary}, true},
        {"the rest still compared", {0, 12, 0, 13}, {0, kOrdinary, 0, 14}, false},
        {"after kind 1", {1, 12, 0, 13}, {1, kOrdinary, 0, 13}, false},
        {"at position 0", {0, 12, 0, 13}, {kOrdinary, 12, 0, 13}, false},
        {"at position 2", {0, 12, 0, 13}, {0, 12, kOrdinary, 13}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Words words = {kMapBefore};
        words.insert(words.end(), c.operands.begin(), c.operands.end());
        EXPECT_EQ(evaluateConditionList(param(0, c.values), words, 0), c.holds);
        // The second map-change opcode takes the same operands but belongs to group 1, so only the
        // first word and the group change and each result must stay the same.
        words[0] = 0x7000009B;
        EXPECT_EQ(evaluateConditionList(param(1, c.values), words, 0), c.holds);
    }
    // Mode 2 takes the wildcard at any position, after any kind; other modes compare it.
    const EventTriggerParam anyKind = param(0, {12, 12, 30, 13});
    const Words everywhere = {kMapBefore, kOrdinary, kOrdinary, kAny, kOrdinary};
    // Holds because index 2, where the value is 30, has the any-value wildcard; the other three
    // operands ask for ordinary maps and get them.
    EXPECT_TRUE(matchTriggerOperands(anyKind, everywhere.data(), 5, 4, 2));
    // Fails at the first operand, since mode 1 does not take the wildcard at an even index.
    EXPECT_FALSE(matchTriggerOperands(anyKind, everywhere.data(), 5, 4, 1));
    EXPECT_FALSE(matchTriggerOperands(anyKind, everywhere.data(), 5, 4, 0));
    const Words kindTwenty = {kMapBefore, kOrdinary, kOrdinary, kOrdinary, kOrdinary};
    // With the ordinary-map wildcard at index 2 as well, map 30 is now tested and its kind 20
    // fails the match.
    EXPECT_FALSE(matchTriggerOperands(anyKind, kindTwenty.data(), 5, 4, 2));
}

TEST(ConditionEvaluator, TheFieldTriggersMatchTheMapAndThePositionOfTheCheck) {
    AreaKinds kinds;
    ScopedEventFieldServices scoped(&kinds);
    // Builds the param of a group 2 check: the map as value 0 and one position. Passing false for
    // `withPosition` leaves the positions empty, which the box trigger must turn down.
    const auto field = [](std::int32_t map, bool withPosition = true) {
        EventTriggerParam p = param(2, {map});
        if (withPosition) p.positions.push_back({150.0f, -50.0f, 250.0f, 1.0f});
        return p;
    };
    // A box with (150, -50, 250) on its upper x, lower y and upper z edges.
    const auto rect = [](std::int32_t map, std::int32_t maxX) {
        // The corners are (100, -100, 200) and (maxX, -50, 250). With maxX 150 the point's x of
        // 150 lies on the edge, 1.5 against 1.5, and is inside; with 149 the bound is 1.49 and the
        // point is out.
        return Words{kFieldMapRect, map, 100, -100, 200, maxX, -50, 250};
    };
    struct Case {
        const char* name;
        EventTriggerParam param;
        Words words;
        bool holds;
    };
    // Three rows guard the order of the tests. The wildcard does not make up for a missing map
    // value. It does match the area kind of map 99, which has none. An operand of -1 must not
    // match that same map, although the service answers -1 for it.
    const Case cases[] = {
        {"map 12", field(12), {kFieldMapBe, 12}, true},
        {"map 13", field(12), {kFieldMapBe, 13}, false},
        {"any map", field(30), {kFieldMapBe, kAny}, true},
        {"an ordinary map", field(12), {kFieldMapBe, kOrdinary}, true},
        {"a map of kind 20 is not ordinary", field(30), {kFieldMapBe, kOrdinary}, false},
        {"in another group's check", param(3, {12}), {kFieldMapBe, 12}, false},
        {"no map value", param(2), {kFieldMapBe, kAny}, false},
        {"in the box, on its edges", field(12), rect(12, 150), true},
        {"in the box on an ordinary map", field(13), rect(kOrdinary, 150), true},
        {"in the box on a map of kind 20", field(30), rect(kOrdinary, 150), false},
        {"in the box on another map", field(13), rect(12, 150), false},
        {"past the box", field(12), rect(12, 149), false},
        {"no position", field(12, false), rect(12, 150), false},
        {"area kind 5", field(12), {kFieldAreaBe, 5}, true},
        {"area kind 20", field(12), {kFieldAreaBe, 20}, false},
        {"area kind 20 of map 30", field(30), {kFieldAreaBe, 20}, true},
        {"any area kind", field(99), {kFieldAreaBe, kAny}, true},
        {"a map without a kind", field(99), {kFieldAreaBe, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evaluateConditionList(c.param, c.words, 0), c.holds);
    }
}

TEST(ConditionEvaluator, TheWorldMapTriggersNeedARunningWorldMapMode) {
    WorldMapPoint point;
    ScopedEventWorldMapServices scoped(&point);
    // `holds` is the result while a world-map mode runs; expectAll turns it into the expected
    // result for the state under test.
    struct Case {
        const char* name;
        EventTriggerParam param;
        Words words;
        bool holds;
    };
    // The point trigger reads the mode, not the check's value.
    const Case cases[] = {
        {"on point 7", param(3, {8}), {kPointerBe, 7}, true},
        {"not on point 8", param(3, {8}), {kPointerBe, 8}, false},
        {"anywhere", param(33), {kAnywhere}, true},
        {"point 7 is no town", param(33), {kNoTown}, true},
        {"area 3", param(33), {kPointArea, 3}, true},
        {"area 4", param(33), {kPointArea, 4}, false},
        {"in another group's check", param(3), {kAnywhere}, false},
    };
    const auto expectAll = [&](bool modeRuns) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Without a world-map mode each row must be false, including those that hold
            // otherwise, so one table serves all three states.
            EXPECT_EQ(evaluateConditionList(c.param, c.words, 0), c.holds && modeRuns);
        }
    };
    {
        SCOPED_TRACE("no world-map mode");
        expectAll(false);
    }
    {
        SCOPED_TRACE("a world-map mode");
        // The mode lasts until the end of this block, so the block after it starts without a
        // world-map mode.
        const ScopedRunningMode mode(kSlotWorldMap);
        expectAll(true);
        // Set only after expectAll, whose table expects point 7 not to be the first point. The
        // next two checks show that the change affects the no-town trigger and leaves the anywhere
        // trigger true.
        point.first = true;
        EXPECT_FALSE(evaluateConditionList(param(33), Words{kNoTown}, 0));
        EXPECT_TRUE(evaluateConditionList(param(33), Words{kAnywhere}, 0));
    }
    {
        SCOPED_TRACE("a field mode is not a world-map mode");
        // A mode is running here, but in the field slot, so the triggers must look for the
        // world-map mode in particular and not for just any running mode.
        const ScopedRunningMode mode(kSlotFieldMode);
        expectAll(false);
    }
}

}  // namespace event_condition_evaluator_test
