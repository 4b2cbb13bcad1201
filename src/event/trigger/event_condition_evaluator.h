// The condition evaluator: whether a condition list of the event check table holds now, for the
// trigger check that asks (its group, values, position and new day) and the candidate event. A
// list holds when every condition holds; a condition is an opcode 0x70000000..0x700000C9 and its
// operands, its length coming from the descriptor table. No side effects. Game thread only.
//
// The field, its environment, the world map and the shops answer through the event area's
// services (event/services/event_area_services.h); a condition that needs a running field or
// world-map mode, a field world or an environment the services lack is false.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// What a trigger check passes to the evaluator.
struct EventTriggerParam {
    struct Position {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;
    };
    // 0..40; -1 in a fresh record.
    std::int32_t group = -1;
    std::vector<std::int32_t> values;
    // The player's position (group 2); empty otherwise.
    std::vector<Position> positions;
    // The day number (and its weekday) reached by the time that passed (groups 17 to 19).
    std::int32_t newDay = 0;
    std::int32_t newWeekday = 0;
};

// The wildcard operand: any value.
constexpr std::int32_t kConditionAnyValue = 0x60000002;
// Any field map not of area kind 19, 20 or 21.
constexpr std::int32_t kConditionOrdinaryFieldMap = 0x60000001;

// True when every condition of the list holds (an empty list holds); false when the last
// condition is cut short.
bool evaluateConditionList(const EventTriggerParam& param, std::span<const std::int32_t> words,
                           std::int32_t eventIndex);
// One condition of wordCount words (its opcode first).
bool evaluateCondition(const EventTriggerParam& param, const std::int32_t* words,
                       std::int32_t wordCount, std::int32_t eventIndex);
// The map-change triggers' operand match: operands 1..n against the param's values 0..n-1. The
// wildcard matches any value; 0x60000001 matches a map not of area kind 19..21, in mode 1 only at
// a map id after kind 0 (elsewhere the match fails), in mode 2 at any position; other modes
// compare it as a value.
bool matchTriggerOperands(const EventTriggerParam& param, const std::int32_t* words,
                          std::int32_t wordCount, std::int32_t n, std::int32_t mode);
