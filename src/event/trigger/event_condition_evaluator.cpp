// The condition evaluator: the list walk and the trigger conditions.
#include "event/trigger/event_condition_evaluator.h"

#include <algorithm>

#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_condition_descriptors.h"
#include "event/trigger/event_condition_families.h"
#include "save/state/event_state.h"

namespace {

// Several opcodes share one test, so the switch in evaluateTrigger has one case per kind of test
// and triggerTestOf picks it. The box of FieldMapRect is relative to `words`: w2..w4 is one corner
// and w5..w7 the opposite one.
enum class TriggerTest {
    Never,
    Always,
    OneValue,        // w1 is the wildcard or equals value 0
    ExactValue,      // w1 equals value 0
    MapFromTo,       // the map-change operands
    DateOver,        // the new day is after the date w1..w3
    EventDaysOver,   // event w1 ran at least w2 days before the new day
    ProgramExec,     // value 0 is the candidate event
    FieldMap,        // w1 matches the field map in value 0
    FieldMapRect,    // that, and position 0 lies in the box w2..w7
    FieldAreaKind,   // the area kind of the map in value 0
    WorldMapPoint,   // a world-map mode runs on point w1
    WorldMapAny,     // a world-map mode runs
    WorldMapNoTown,  // a world-map mode runs on a point other than the first one
    WorldMapArea,    // a world-map mode runs on a point of area w1
};

// Opcodes not listed here, such as 0x700000A1, fall to Never. A trigger with an entry in the
// descriptor table therefore stays false until it is also given a test here.
TriggerTest triggerTestOf(std::int32_t opcode) {
    switch (opcode) {
        case 0x7000009A:
        case 0x7000009B:
            return TriggerTest::MapFromTo;
        case 0x700000A0:
        case 0x700000A2:
        case 0x700000A3:
        case 0x700000A4:
        case 0x700000A7:
        case 0x700000A8:
        case 0x700000A9:
        case 0x700000AA:
        case 0x700000AB:
        case 0x700000AC:
        case 0x700000B5:
        case 0x700000B6:
        case 0x700000B7:
        case 0x700000C7:
        case 0x700000C8:
            return TriggerTest::OneValue;
        case 0x700000A5:
        case 0x700000A6:
        case 0x700000B3:
        case 0x700000B4:
        case 0x700000B8:
        case 0x700000B9:
        case 0x700000BB:
        case 0x700000BD:
        case 0x700000BF:
        case 0x700000C9:
            return TriggerTest::Always;
        case 0x700000AD:
        case 0x700000AE:
        case 0x700000AF:
            return TriggerTest::DateOver;
        case 0x700000B0:
        case 0x700000B1:
        case 0x700000B2:
            return TriggerTest::EventDaysOver;
        case 0x700000BC:
            return TriggerTest::ProgramExec;
        case 0x700000C6:
            return TriggerTest::ExactValue;
        case 0x7000009C:
            return TriggerTest::FieldMap;
        case 0x7000009D:
            return TriggerTest::FieldMapRect;
        case 0x7000009E:
            return TriggerTest::FieldAreaKind;
        case 0x7000009F:
            return TriggerTest::WorldMapPoint;
        case 0x700000C0:
            return TriggerTest::WorldMapAny;
        case 0x700000C1:
            return TriggerTest::WorldMapNoTown;
        case 0x700000C2:
            return TriggerTest::WorldMapArea;
        default:
            return TriggerTest::Never;
    }
}

// A value the check did not pass reads as 0, so an operand of 0 matches it. Tests that must tell a
// missing value from a real 0 check `param.values.empty()` first.
std::int32_t valueOf(const EventTriggerParam& param, std::size_t index) {
    return index < param.values.size() ? param.values[index] : 0;
}

// Expects at least one word and a param whose group already matched; evaluateCondition checks both
// before it calls this.
bool evaluateTrigger(const EventTriggerParam& param, const std::int32_t* words,
                     std::int32_t wordCount, std::int32_t eventIndex) {
    const std::int32_t w1 = wordCount > 1 ? words[1] : 0;
    switch (triggerTestOf(words[0])) {
        case TriggerTest::Always:
            return true;
        case TriggerTest::OneValue:
            // The wildcard is tested first, so it holds even when the check passed no value.
            return w1 == kConditionAnyValue || w1 == valueOf(param, 0);
        case TriggerTest::ExactValue:
            // Here 0x60000002 is an ordinary number: it holds only when value 0 is that same
            // number.
            return w1 == valueOf(param, 0);
        case TriggerTest::MapFromTo:
            // Four operands, so the condition needs five words: kind and map id left, then kind
            // and map id entered. Mode 1 limits where the ordinary-map wildcard may stand.
            return matchTriggerOperands(param, words, wordCount, 4, 1);
        // The comparison is strict. For a date that counts as day 90, a new day of 91 holds and 90
        // does not.
        case TriggerTest::DateOver:
            // A date before the first day is day 0, as the calendar counts it.
            return wordCount >= 4 &&
                   param.newDay > std::max(0, eventCheckDayNumber(words[1], words[2], words[3]));
        case TriggerTest::EventDaysOver: {
            // An event that has not run fails here, before its date is read, however late the new
            // day is.
            if (wordCount < 3 || !isEventExecuted(words[1])) return false;
            // The sum is widened to 64 bits so that a large operand cannot overflow it. An event
            // run on day 100 with an operand of 3 is due on day 103; unlike the date test, the due
            // day itself already holds.
            const std::int64_t due =
                static_cast<std::int64_t>(getEventDate(words[1]).day) + words[2];
            return due <= param.newDay;
        }
        case TriggerTest::ProgramExec:
            return !param.values.empty() && param.values[0] == eventIndex;
        case TriggerTest::FieldMap:
            // The operand may be the wildcard, which matches without looking at the map, so a
            // check without a map has to be turned away first.
            return !param.values.empty() && matchFieldMapOperand(w1, param.values[0]);
        case TriggerTest::FieldMapRect: {
            // Eight words are the opcode, the map operand and six box bounds. Only the first
            // position is tested, and its w is not used.
            if (wordCount < 8 || param.values.empty() || param.positions.empty()) return false;
            const EventTriggerParam::Position& p = param.positions.front();
            return matchFieldMapOperand(w1, param.values[0]) &&
                   isPointInBox(p.x, p.y, p.z, words + 2);
        }
        case TriggerTest::FieldAreaKind: {
            if (param.values.empty()) return false;
            // Accepted before the service is asked, so the wildcard also matches a map that has no
            // area kind.
            if (w1 == kConditionAnyValue) return true;
            // An unknown map has no area kind to match.
            const std::int32_t kind = eventFieldServices().areaKindOfMap(param.values[0]);
            // Without the test for -1, an operand of -1 would match each map that has no kind.
            return kind != -1 && kind == w1;
        }
        case TriggerTest::WorldMapPoint:
            // The running mode is checked first in all the world-map tests, so the service is
            // asked about the current point only while a mode runs. The values of the param play
            // no part.
            return getRunningWorldMapMode() != nullptr &&
                   eventWorldMapServices().currentPointId() == w1;
        case TriggerTest::WorldMapAny:
            return getRunningWorldMapMode() != nullptr;
        case TriggerTest::WorldMapNoTown:
            return getRunningWorldMapMode() != nullptr &&
                   !eventWorldMapServices().isFirstWorldMapPoint(
                       eventWorldMapServices().currentPointId());
        case TriggerTest::WorldMapArea:
            return getRunningWorldMapMode() != nullptr &&
                   eventWorldMapServices().currentPointArea() == w1;
        case TriggerTest::Never:
            return false;
    }
    return false;
}

}  // namespace

// Brings a position to the scale of the box bounds divided by 100: 150.0 becomes 1.5.
float toConditionUnits(float value) { return value * 0.01f; }

// `box` must point to six words, x, y, z of one corner and then of the opposite one. Each axis
// takes the smaller and larger of its two bounds, so the corners may come in either order, and a
// point on an edge is inside.
bool isPointInBox(float x, float y, float z, const std::int32_t* box) {
    const float point[3] = {toConditionUnits(x), toConditionUnits(y), toConditionUnits(z)};
    for (int axis = 0; axis < 3; ++axis) {
        const double a = box[axis] / 100.0;
        const double b = box[axis + 3] / 100.0;
        if (point[axis] < std::min(a, b) || point[axis] > std::max(a, b)) return false;
    }
    return true;
}

// Both wildcards are tested before the plain comparison, so neither number can stand for a map id
// here.
bool matchFieldMapOperand(std::int32_t operand, std::int32_t mapId) {
    if (operand == kConditionAnyValue) return true;
    if (operand == kConditionOrdinaryFieldMap) return !isFieldMapKind19to21(mapId);
    return operand == mapId;
}

bool matchTriggerOperands(const EventTriggerParam& param, const std::int32_t* words,
                          std::int32_t wordCount, std::int32_t n, std::int32_t mode) {
    if (n < 0 || wordCount < n + 1) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        // Operand i sits one word further on because `words[0]` is the opcode.
        const std::int32_t operand = words[i + 1];
        const std::int32_t value = valueOf(param, static_cast<std::size_t>(i));
        if (operand == kConditionAnyValue) continue;
        if (operand == kConditionOrdinaryFieldMap && (mode == 1 || mode == 2)) {
            // `words[i]` is the operand just before this one, the kind of the map. In {opcode, 0,
            // 0x60000001, 0, 12} the wildcard is at i = 1 and `words[1]` is 0, so it may stand.
            // The parity test comes first, so at i = 0 the opcode is never taken for a kind. A
            // kind operand that is itself a wildcard is not 0 and fails too.
            if (mode == 1 && (i % 2 == 0 || words[i] != 0)) return false;
            if (isFieldMapKind19to21(value)) return false;
            continue;
        }
        // In modes other than 1 and 2 the ordinary-map wildcard arrives here and is compared as a
        // number.
        if (operand != value) return false;
    }
    return true;
}

bool evaluateCondition(const EventTriggerParam& param, const std::int32_t* words,
                       std::int32_t wordCount, std::int32_t eventIndex) {
    if (words == nullptr || wordCount < 1) return false;
    const EventConditionDescriptor* descriptor = getConditionDescriptor(words[0]);
    if (descriptor == nullptr) return false;
    if (isTriggerCondition(words[0])) {
        // Only trigger conditions are tied to a group; the progress and world conditions below are
        // evaluated whichever check asks.
        if (descriptor->triggerGroup != param.group) return false;
        return evaluateTrigger(param, words, wordCount, eventIndex);
    }
    bool result = false;
    // The return value tells whether the family decided the condition, and `result` carries the
    // answer. A false return passes the condition on to the next family, and one that neither
    // decides is false.
    if (testProgressCondition(param, words, wordCount, eventIndex, result)) return result;
    if (testWorldCondition(param, words, wordCount, eventIndex, result)) return result;
    return false;
}

bool evaluateConditionList(const EventTriggerParam& param, std::span<const std::int32_t> words,
                           std::int32_t eventIndex) {
    std::size_t index = 0;
    while (index < words.size()) {
        const EventConditionDescriptor* descriptor = getConditionDescriptor(words[index]);
        // An unknown opcode counts as one word so that it reaches evaluateCondition, which rejects
        // it and ends the walk.
        const std::int32_t count = descriptor != nullptr ? descriptor->wordCount : 1;
        // Must come before the evaluation, which reads `count` words from `index`. With
        // {0x700000A7, 1, 0x700000A7} the second condition needs words 2 and 3 of a list of three,
        // so the list fails although its first condition may hold.
        if (index + static_cast<std::size_t>(count) > words.size()) return false;
        // The first false condition ends the walk. A count of 0 is rejected in here as well, so
        // the loop cannot stand still.
        if (!evaluateCondition(param, words.data() + index, count, eventIndex)) return false;
        index += static_cast<std::size_t>(count);
    }
    return true;
}
