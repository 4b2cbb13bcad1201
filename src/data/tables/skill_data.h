// The built-in skill table (725 skills), the 36 field effects, the follow-up table and the names
// of the common skill scripts, with their read-only operations. Ids are checked: an invalid one
// gives the neutral answer each operation names. Constant data; rolled values draw from the
// calling thread's random sequence.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_use_effects.h"
#include "data/kinds/effect_kind_table.h"

namespace vantor {

constexpr std::int32_t kSkills = 725;
constexpr std::int32_t kFieldEffects = 36;
constexpr std::int32_t kSkillScriptNames = 388;

struct SkillRecord {
    const char* name;
    const char* label;
    std::int32_t type;  // 0 passive, 1 support, 2 against opponents, 3 on the user
    std::int32_t reserved;
    std::int32_t waitTime;
    std::int32_t actionValue;
    std::int32_t range;  // RANGE_ 0..5
    std::int32_t seId;   // -1 none
    std::int32_t summaryFlag;
    std::int32_t systemSkill;
    ItemEffectEntry effects[2];
    const char* description;
    const char* script;
};

struct FieldEffectRecord {
    const char* name;
    std::int32_t word1, word2;
    std::int32_t sideFlags[2];
    ItemEffectEntry effects[2];
    std::int32_t word3;
    const char* message;
    const char* text2;
    std::int32_t word4;
};

struct SkillFollowUp {
    std::uint8_t forSkill;  // 1: key is a skill id, 0: an item id
    std::int32_t key;       // negative: the end row
    const char* script;
    const char* followScript;
    std::int32_t values[4];
};

bool isSkillId(std::int32_t s);
const SkillRecord* skillRecord(std::int32_t s);  // null
const char* skillName(std::int32_t s);           // null
const char* skillLabel(std::int32_t s);          // null
const char* skillDescription(std::int32_t s);    // null
const char* skillScript(std::int32_t s);         // null
std::int32_t skillType(std::int32_t s);          // -1
std::int32_t skillWaitTime(std::int32_t s);      // 0
std::int32_t skillActionValue(std::int32_t s);   // -1
std::int32_t skillRange(std::int32_t s);         // -1
std::int32_t skillSeId(std::int32_t s);          // -1
std::int32_t skillSummaryFlag(std::int32_t s);   // -1
bool isSystemSkill(std::int32_t s);              // false
// out = (type, range, summaryFlag); all -1 for an invalid id.
void skillSummary(std::int32_t s, std::int32_t out[3]);
// Common script name 0..387; the empty text otherwise (never null).
const char* skillScriptName(std::int32_t i);

// Mode 0 or 1: the sum of the values of the entries of action k; 0 otherwise.
std::int32_t skillEffectParam(std::int32_t s, std::int32_t k, std::int32_t mode);
// Key 0..3: the sum of the mode-1 values of the entries of action k whose mode-0 value is key.
std::int32_t skillEffectParamFor(std::int32_t s, std::int32_t k, std::int32_t key);
// map[mode-0 value] += mode-1 value for each entry of action k (a missing key starts at 0).
void addSkillEffectToMap(ActionValueMap& map, std::int32_t s, std::int32_t k);
bool skillHasAction(std::int32_t s, std::int32_t k);
// An entry's action has flag 8 of its effect-kind row.
bool skillHasFlaggedAction(std::int32_t s);
// Appends the entries' attributes that are not -1, in entry order.
void collectSkillAttributes(std::int32_t s, std::vector<std::int32_t>& list);
// Appends two use-effect records, one per entry (empty ones too), strength 0.
void buildSkillEffects(std::int32_t s, std::vector<UseEffectRecord>& list);

const FieldEffectRecord* fieldEffectRecord(std::int32_t f);  // null outside 0..35
// out = (2, 3, 0); untouched for an invalid f.
void fieldEffectSummary(std::int32_t f, std::int32_t out[3]);
// Appends two use-effect records: strength 50, word 14 the entry's side flag.
void buildFieldEffectEffects(std::int32_t f, std::vector<UseEffectRecord>& list);

const SkillFollowUp* findItemFollowUp(std::int32_t item);
const SkillFollowUp* findSkillFollowUp(std::int32_t skill);
// The row after the skill's row unless that is the end row; null otherwise.
const SkillFollowUp* nextSkillFollowUp(std::int32_t skill);

// Test seam: replaces the follow-up table (rows ended by a negative key); null restores it.
void setSkillFollowUpsForTest(const SkillFollowUp* rows);
// Tests: skill s answers with the record until it is set back to null.
void setSkillRecordForTest(std::int32_t s, const SkillRecord* record);

// Frees the built-in skill content (at the release of the game data); the next lookup builds it
// again.
void releaseSkillContent();

}  // namespace vantor
