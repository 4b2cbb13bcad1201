// The read-only operations over the skill table, field effects, follow-up rows and common script
// names; every id is checked before a row is read.
#include "data/tables/skill_data.h"

#include <cstdint>
#include <vector>

#include "data/tables/skill_content.h"
#include "data/kinds/effect_kind_table.h"

namespace vantor {

namespace {

// Most per-skill accessors go through skillRecord, which checks the id and chooses between an
// installed test record and the built-in row, so each accessor only has to turn a null row into
// its neutral value. Field effects pass through fieldEffectRecord in the same way, and follow-up
// lookups scan one table from its start to its end row. The test overrides are plain variables
// shared by all threads, so set them only while no other thread is looking anything up.
const SkillFollowUp* gSkillFollowUpsForTest = nullptr;

const SkillFollowUp* skillDataFollowUpRows() {
    return gSkillFollowUpsForTest != nullptr ? gSkillFollowUpsForTest : skillContent().followUps;
}

// The first row with that kind of key and that key before the end row; null when none.
const SkillFollowUp* skillDataFollowUpFind(std::uint8_t forSkill, std::int32_t key) {
    // The end test comes before the match, so a negative search key finds nothing and rows after
    // the end row are out of reach. An installed table must have an end row, or the scan runs off
    // the array.
    for (const SkillFollowUp* row = skillDataFollowUpRows(); row->key >= 0; ++row) {
        // Items and skills share the table and may use the same number, so the key alone does not
        // identify a row. Among duplicates the earliest row wins.
        if (row->forSkill == forSkill && row->key == key) return row;
    }
    return nullptr;
}

}  // namespace

bool isSkillId(std::int32_t s) {
    // The cast folds both bounds into one comparison: -1 becomes 4294967295, which is not below
    // 725.
    return static_cast<std::uint32_t>(s) < static_cast<std::uint32_t>(kSkills);
}

namespace {

// A test's stand-in for one skill's record (-1 none).
std::int32_t gSkillRecordForTestId = -1;
const SkillRecord* gSkillRecordForTest = nullptr;

}  // namespace

const SkillRecord* skillRecord(std::int32_t s) {
    if (!isSkillId(s)) return nullptr;
    // Tested after the id check, so an installed record cannot make an invalid id valid.
    if (s == gSkillRecordForTestId && gSkillRecordForTest != nullptr) return gSkillRecordForTest;
    return &skillContent().skills[s];
}

void setSkillRecordForTest(std::int32_t s, const SkillRecord* record) {
    // There is one slot, so a second call replaces the first skill's record. The pointer is kept,
    // not a copy, so the record must outlive its installation.
    gSkillRecordForTestId = record != nullptr ? s : -1;
    gSkillRecordForTest = record;
}

const char* skillName(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->name : nullptr;
}

const char* skillLabel(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->label : nullptr;
}

const char* skillDescription(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->description : nullptr;
}

const char* skillScript(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->script : nullptr;
}

std::int32_t skillType(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->type : -1;
}

std::int32_t skillWaitTime(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    // An invalid id reads the same as a skill with wait time 0; use isSkillId to tell them apart.
    return r != nullptr ? r->waitTime : 0;
}

std::int32_t skillActionValue(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->actionValue : -1;
}

std::int32_t skillRange(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->range : -1;
}

std::int32_t skillSeId(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->seId : -1;
}

std::int32_t skillSummaryFlag(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    return r != nullptr ? r->summaryFlag : -1;
}

bool isSystemSkill(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    // Only the low byte counts: 0x100 gives false, 0x101 gives true.
    return r != nullptr && (r->systemSkill & 0xff) != 0;
}

void skillSummary(std::int32_t s, std::int32_t out[3]) {
    const SkillRecord* r = skillRecord(s);
    out[0] = r != nullptr ? r->type : -1;
    out[1] = r != nullptr ? r->range : -1;
    out[2] = r != nullptr ? r->summaryFlag : -1;
}

const char* skillScriptName(std::int32_t i) {
    if (static_cast<std::uint32_t>(i) >= static_cast<std::uint32_t>(kSkillScriptNames)) return "";
    return skillContent().scriptNames[i];
}

std::int32_t skillEffectParam(std::int32_t s, std::int32_t k, std::int32_t mode) {
    const SkillRecord* r = skillRecord(s);
    if (r == nullptr || (mode != 0 && mode != 1)) return 0;
    std::int32_t sum = 0;
    for (const ItemEffectEntry& entry : r->effects) {
        // Only matching entries are rolled, and a value with a real range may differ from one call
        // to the next.
        if (entry.kind == k) sum += entry.rollValue(mode);
    }
    return sum;
}

std::int32_t skillEffectParamFor(std::int32_t s, std::int32_t k, std::int32_t key) {
    const SkillRecord* r = skillRecord(s);
    if (r == nullptr || key < 0 || key > 3) return 0;
    std::int32_t sum = 0;
    for (const ItemEffectEntry& entry : r->effects) {
        // The second value is rolled only once the first has matched the key.
        if (entry.kind == k && entry.rollValue(0) == key) sum += entry.rollValue(1);
    }
    return sum;
}

void addSkillEffectToMap(ActionValueMap& map, std::int32_t s, std::int32_t k) {
    const SkillRecord* r = skillRecord(s);
    if (r == nullptr) return;
    for (const ItemEffectEntry& entry : r->effects) {
        if (entry.kind != k) continue;
        // Rolling the key in its own statement fixes the order of the two rolls; within a single
        // map expression the language rules would decide it.
        const std::int32_t key = entry.rollValue(0);
        map[key] += entry.rollValue(1);
    }
}

bool skillHasAction(std::int32_t s, std::int32_t k) {
    const SkillRecord* r = skillRecord(s);
    // Asking for -1 finds an empty entry in a valid skill, yet still gives false for an invalid
    // id.
    return r != nullptr && (r->effects[0].kind == k || r->effects[1].kind == k);
}

bool skillHasFlaggedAction(std::int32_t s) {
    const SkillRecord* r = skillRecord(s);
    if (r == nullptr) return false;
    for (const ItemEffectEntry& entry : r->effects) {
        // Empty entries hold -1, which must not reach the effect-kind lookup.
        if (entry.kind >= 0 && getEffectKindFlag(entry.kind, 8)) return true;
    }
    return false;
}

void collectSkillAttributes(std::int32_t s, std::vector<std::int32_t>& list) {
    const SkillRecord* r = skillRecord(s);
    if (r == nullptr) return;
    for (const ItemEffectEntry& entry : r->effects) {
        if (entry.attribute != -1) list.push_back(entry.attribute);
    }
}

void buildSkillEffects(std::int32_t s, std::vector<UseEffectRecord>& list) {
    const SkillRecord* r = skillRecord(s);
    if (r == nullptr) return;
    for (const ItemEffectEntry& entry : r->effects) list.push_back(useEffectRecordOf(entry, 0));
}

const FieldEffectRecord* fieldEffectRecord(std::int32_t f) {
    if (static_cast<std::uint32_t>(f) >= static_cast<std::uint32_t>(kFieldEffects)) return nullptr;
    return &skillContent().fieldEffects[f];
}

void fieldEffectSummary(std::int32_t f, std::int32_t out[3]) {
    if (fieldEffectRecord(f) == nullptr) return;
    out[0] = 2;
    out[1] = 3;
    out[2] = 0;
}

void buildFieldEffectEffects(std::int32_t f, std::vector<UseEffectRecord>& list) {
    const FieldEffectRecord* r = fieldEffectRecord(f);
    if (r == nullptr) return;
    for (std::int32_t i = 0; i < 2; ++i) {
        // Strength and side are changed on this local record, so the shared row stays as it is.
        UseEffectRecord record = useEffectRecordOf(r->effects[i], 0);
        record.strength = 50;
        record.side = r->sideFlags[i];
        list.push_back(record);
    }
}

const SkillFollowUp* findItemFollowUp(std::int32_t item) { return skillDataFollowUpFind(0, item); }

const SkillFollowUp* findSkillFollowUp(std::int32_t skill) {
    return skillDataFollowUpFind(1, skill);
}

const SkillFollowUp* nextSkillFollowUp(std::int32_t skill) {
    const SkillFollowUp* row = findSkillFollowUp(skill);
    // A found row is never the end row, so row[1] exists. The next row is taken by position and
    // may belong to an item or to another skill.
    if (row == nullptr || row[1].key < 0) return nullptr;
    return row + 1;
}

void setSkillFollowUpsForTest(const SkillFollowUp* rows) { gSkillFollowUpsForTest = rows; }

}  // namespace vantor
