// The condition tests of the evaluator, by family: each answers true, with the result, when the
// opcode is one of its own. Internal to the evaluator; game thread only.
#pragma once

#include <cstdint>

#include "event/trigger/event_condition_evaluator.h"

// Events and flags, knowledge and progress, player values, money, quests and shops, the calendar,
// the platform, and the conditions that are always false.
bool testProgressCondition(const EventTriggerParam& param, const std::int32_t* words,
                           std::int32_t wordCount, std::int32_t eventIndex, bool& result);
// Maps and places, items, characters and the party.
bool testWorldCondition(const EventTriggerParam& param, const std::int32_t* words,
                        std::int32_t wordCount, std::int32_t eventIndex, bool& result);
