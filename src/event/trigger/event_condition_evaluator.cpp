// The condition evaluator: the list walk and the trigger conditions.
#include "event/trigger/event_condition_evaluator.h"

#include <algorithm>

#include "event/trigger/event_check_table.h"
#include "event/trigger/event_condition_descriptors.h"
#include "event/trigger/event_condition_families.h"
#include "save/state/event_state.h"

namespace {

enum class TriggerTest {
    Never,
    Always,
    OneValue,       // w1 is the wildcard or equals value 0
    ExactValue,     // w1 equals value 0
    MapFromTo,      // the map-change operands
    DateOver,       // the new day is after the date w1..w3
    EventDaysOver,  // event w1 ran at least w2 days before the new day
    ProgramExec,    // value 0 is the candidate event
    Unreachable,    // asks the field or the world map, which no mode offers yet
};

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
        case 0x7000009D:
        case 0x7000009E:
        case 0x7000009F:
        case 0x700000C0:
        case 0x700000C1:
        case 0x700000C2:
            return TriggerTest::Unreachable;
        default:
            return TriggerTest::Never;
    }
}

std::int32_t valueOf(const EventTriggerParam& param, std::size_t index) {
    return index < param.values.size() ? param.values[index] : 0;
}

bool evaluateTrigger(const EventTriggerParam& param, const std::int32_t* words,
                     std::int32_t wordCount, std::int32_t eventIndex) {
    const std::int32_t w1 = wordCount > 1 ? words[1] : 0;
    switch (triggerTestOf(words[0])) {
        case TriggerTest::Always:
            return true;
        case TriggerTest::OneValue:
            return w1 == kConditionAnyValue || w1 == valueOf(param, 0);
        case TriggerTest::ExactValue:
            return w1 == valueOf(param, 0);
        case TriggerTest::MapFromTo:
            return matchTriggerOperands(param, words, wordCount, 4, 1);
        case TriggerTest::DateOver:
            // A date before the first day is day 0, as the calendar counts it.
            return wordCount >= 4 &&
                   param.newDay > std::max(0, eventCheckDayNumber(words[1], words[2], words[3]));
        case TriggerTest::EventDaysOver: {
            if (wordCount < 3 || !isEventExecuted(words[1])) return false;
            const std::int64_t due =
                static_cast<std::int64_t>(getEventDate(words[1]).day) + words[2];
            return due <= param.newDay;
        }
        case TriggerTest::ProgramExec:
            return !param.values.empty() && param.values[0] == eventIndex;
        case TriggerTest::Never:
        case TriggerTest::Unreachable:
            return false;
    }
    return false;
}

}  // namespace

bool matchTriggerOperands(const EventTriggerParam& param, const std::int32_t* words,
                          std::int32_t wordCount, std::int32_t n, std::int32_t mode) {
    if (n < 0 || wordCount < n + 1) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t operand = words[i + 1];
        const std::int32_t value = valueOf(param, static_cast<std::size_t>(i));
        if (operand == kConditionAnyValue) continue;
        if (operand == kConditionOrdinaryFieldMap && (mode == 1 || mode == 2)) {
            if (mode == 1 && (i % 2 == 0 || words[i] != 0)) return false;
            // Whether the map is of area kind 19..21 is the field's to say; no field answers
            // yet, so the map is not known to be an ordinary one.
            return false;
        }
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
        if (descriptor->triggerGroup != param.group) return false;
        return evaluateTrigger(param, words, wordCount, eventIndex);
    }
    bool result = false;
    if (testProgressCondition(param, words, wordCount, eventIndex, result)) return result;
    if (testWorldCondition(param, words, wordCount, eventIndex, result)) return result;
    return false;
}

bool evaluateConditionList(const EventTriggerParam& param, std::span<const std::int32_t> words,
                           std::int32_t eventIndex) {
    std::size_t index = 0;
    while (index < words.size()) {
        const EventConditionDescriptor* descriptor = getConditionDescriptor(words[index]);
        const std::int32_t count = descriptor != nullptr ? descriptor->wordCount : 1;
        if (index + static_cast<std::size_t>(count) > words.size()) return false;
        if (!evaluateCondition(param, words.data() + index, count, eventIndex)) return false;
        index += static_cast<std::size_t>(count);
    }
    return true;
}
