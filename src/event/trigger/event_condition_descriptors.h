// The condition descriptor table: for every condition and trigger opcode 0x70000000..0x700000C9
// its length in words (opcode included), its trigger group (-1 for a condition, 0..40 for a
// trigger) and its name (empty for the six unused opcodes, which are one word long). Constant
// data; any thread.
#pragma once

#include <cstdint>

struct EventConditionDescriptor {
    std::int32_t wordCount;
    std::int32_t triggerGroup;
    const char* name;
};

constexpr std::int32_t kFirstConditionOpcode = 0x70000000;
constexpr std::int32_t kLastConditionOpcode = 0x700000C9;
constexpr std::int32_t kFirstTriggerOpcode = 0x7000009A;
constexpr std::int32_t kTriggerGroupCount = 41;

// The descriptor of an opcode in 0x70000000..0x700000C9, else null.
const EventConditionDescriptor* getConditionDescriptor(std::int32_t opcode);
// The word lies in 0x7000009A..0x700000C9.
bool isTriggerCondition(std::int32_t word);
// True for a word that is no trigger opcode, and for a trigger opcode of the group (the group of
// the check that asks).
bool conditionAppliesToGroup(std::int32_t group, std::int32_t word);
