// The condition tests of the evaluator, by family: each answers true, with the result, when the
// opcode is one of its own. Internal to the evaluator; game thread only.
#pragma once

#include <cstdint>

#include "event/trigger/event_condition_evaluator.h"

// A position coordinate as the box tests compare it (its hundredth; box operands are divided by
// 100 alike).
float toConditionUnits(float value);
// Whether (x, y, z) lies in the box of six operands x1, y1, z1, x2, y2, z2 (hundredths), both
// corners inclusive.
bool isPointInBox(float x, float y, float z, const std::int32_t* box);
// Whether a field map matches a map operand: the wildcard any map, the ordinary-map wildcard a
// map not of area kind 19..21, any other operand that map.
bool matchFieldMapOperand(std::int32_t operand, std::int32_t mapId);

// Events and flags, knowledge and progress, player values, money, quests and shops, the calendar,
// the platform, and the conditions that are always false.
bool testProgressCondition(const EventTriggerParam& param, const std::int32_t* words,
                           std::int32_t wordCount, std::int32_t eventIndex, bool& result);
// Maps and places, items, characters and the party.
bool testWorldCondition(const EventTriggerParam& param, const std::int32_t* words,
                        std::int32_t wordCount, std::int32_t eventIndex, bool& result);
