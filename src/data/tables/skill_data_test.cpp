// The skill tables: the facts every content set shares (counts, fixed rows and words), the
// neutral answers for invalid ids, the action-entry sums and maps, the use-effect records and
// the follow-up scan over the content and over small tables installed through the seam.
#include "data/tables/skill_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/items/item_use_effects.h"
#include "data/kinds/effect_kind_table.h"

namespace vantor {
namespace {

// Compares the skill operations with the rows they read, so most expected values come from the
// record itself, while chosen ids, names and totals are pinned as literals. Tests of rolled sums
// first search for an entry whose bounds are equal, because such a roll has one possible result
// and the sum can be stated exactly. Follow-up lookups run over the built-in rows and over small
// installed tables, and a fixture puts the built-in rows back after each test.
bool skillTestEqualBounds(const ItemEffectEntry& e) { return e.min == e.max && e.min2 == e.max2; }

// The first skill with an entry of the action whose ranges have equal bounds; -1 when none.
std::int32_t skillTestFind(std::int32_t action, bool (*accept)(const ItemEffectEntry&)) {
    // Returns the lowest matching id. Both ranges must have equal bounds before accept sees the
    // entry, so accept can treat min and min2 as the values a roll will give.
    for (std::int32_t s = 0; s < kSkills; ++s) {
        for (const ItemEffectEntry& e : skillRecord(s)->effects) {
            if (e.kind == action && skillTestEqualBounds(e) && accept(e)) return s;
        }
    }
    return -1;
}

// Covers the fields that do not come from the entry's kind, attribute or bounds;
// skillTestExpectEntry covers those. The w14 argument is the side expected: -1 for skills, the
// row's side flag for field effects.
void skillTestExpectDefaults(const UseEffectRecord& r, std::int32_t strength, std::int32_t w14) {
    EXPECT_EQ(r.strength, strength);
    EXPECT_EQ(r.hitResult, -1);
    EXPECT_EQ(r.curMin, 0);
    EXPECT_EQ(r.curMax, 0);
    EXPECT_EQ(r.curMin2, 0);
    EXPECT_EQ(r.curMax2, 0);
    EXPECT_EQ(r.rate, 1.0f);
    EXPECT_EQ(r.reserved2, 0);
    EXPECT_EQ(r.side, w14);
    EXPECT_EQ(r.bias, 0);
    EXPECT_EQ(r.spread, 0);
}

void skillTestExpectEntry(const UseEffectRecord& r, const ItemEffectEntry& e) {
    EXPECT_EQ(r.action, e.kind);
    EXPECT_EQ(r.attribute, e.attribute);
    EXPECT_EQ(r.min, e.min);
    EXPECT_EQ(r.max, e.max);
    EXPECT_EQ(r.min2, e.min2);
    EXPECT_EQ(r.max2, e.max2);
}

TEST(SkillData, TableFactsAndRowRanges) {
    std::int32_t unnamed = 0, undescribed = 0, unscripted = 0;
    for (std::int32_t s = 0; s < kSkills; ++s) {
        const SkillRecord* r = skillRecord(s);
        // The pointer checks are ASSERTs because the lines below dereference them. The range
        // checks are EXPECTs, so one run reports every bad row with its id.
        ASSERT_NE(r, nullptr) << s;
        ASSERT_NE(r->name, nullptr) << s;
        ASSERT_NE(r->label, nullptr) << s;
        ASSERT_NE(r->description, nullptr) << s;
        ASSERT_NE(r->script, nullptr) << s;
        // The comparison adds 1 or 0, which makes this a count of empty names.
        unnamed += r->name[0] == '\0';
        undescribed += r->description[0] == '\0';
        const std::string script = r->script;
        if (script.empty()) {
            ++unscripted;
        } else {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            EXPECT_EQ(script.rfind("skill/", 0), 0u) << s;
            // The prefix and suffix together take 10 characters, so a path needs at least 11,
            // meaning a name of one character or more between them.
            EXPECT_GT(script.size(), std::strlen("skill/.ebd")) << s;
            EXPECT_EQ(script.substr(script.size() - 4), ".ebd") << s;
        }
        EXPECT_GE(r->type, 0) << s;
        EXPECT_LE(r->type, 3) << s;
        EXPECT_GE(r->waitTime, 0) << s;
        EXPECT_LE(r->waitTime, 1000) << s;
        if (r->type == 0) {
            EXPECT_EQ(r->waitTime, 0) << s;
        }
        EXPECT_GE(r->actionValue, 0) << s;
        EXPECT_LE(r->actionValue, 500) << s;
        EXPECT_GE(r->range, 0) << s;
        EXPECT_LE(r->range, 5) << s;
        for (const ItemEffectEntry& e : r->effects) {
            EXPECT_TRUE(e.kind == -1 || isValidEffectKind(e.kind)) << s;
            // For this action the first range holds field effect ids. Valid ids are contiguous, so
            // if both bounds are valid, every value between them is too.
            if (e.kind == 200) {
                EXPECT_NE(fieldEffectRecord(e.min), nullptr) << s;
                EXPECT_NE(fieldEffectRecord(e.max), nullptr) << s;
            }
        }
    }
    // These totals pin the content: 725 - 450 leaves 275 skills with a description, and 725 - 326
    // leaves 399 with a script. Adding or emptying a text means updating them.
    EXPECT_EQ(unnamed, 2);
    EXPECT_EQ(undescribed, 450);
    EXPECT_EQ(unscripted, 326);
    EXPECT_STREQ(skillLabel(0), "Normal Attack");
    EXPECT_STREQ(skillLabel(1), "Normal Attack (Enemy)");

    // Each row is a skill id, then the lowest and highest value of its first entry: skill 34
    // covers 227 to 229.
    const std::int32_t timeCards[][3] = {{34, 227, 229}, {35, 230, 232}};
    for (const auto& t : timeCards) {
        EXPECT_TRUE(skillHasAction(t[0], 217)) << t[0];
        const ItemEffectEntry& e = skillRecord(t[0])->effects[0];
        EXPECT_EQ(e.kind, 217);
        EXPECT_EQ(e.min, t[1]);
        EXPECT_EQ(e.max, t[2]);
    }
}

// The party's passives have the parameter actions to work with.
TEST(SkillData, PassivesCarryTheParameterActions) {
    // Each action needs at least one skill of type 0 that carries it in either entry; the inner
    // loop stops at the first.
    for (std::int32_t action : {171, 172, 173, 174, 175, 176, 164, 196, 288}) {
        bool found = false;
        for (std::int32_t s = 0; s < kSkills && !found; ++s)
            found = skillType(s) == 0 && skillHasAction(s, action);
        EXPECT_TRUE(found) << action;
    }
}

TEST(SkillData, InvalidIdsGiveNeutralAnswers) {
    // 725 is the first id past the end, and the extremes show that the unsigned comparison holds
    // at both ends: INT_MIN turns into 2147483648, far above the limit.
    for (std::int32_t s : {kSkills, -1, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(isSkillId(s)) << s;
        EXPECT_EQ(skillRecord(s), nullptr);
        EXPECT_EQ(skillName(s), nullptr);
        EXPECT_EQ(skillLabel(s), nullptr);
        EXPECT_EQ(skillDescription(s), nullptr);
        EXPECT_EQ(skillScript(s), nullptr);
        EXPECT_EQ(skillType(s), -1);
        EXPECT_EQ(skillWaitTime(s), 0);
        EXPECT_EQ(skillActionValue(s), -1);
        EXPECT_EQ(skillRange(s), -1);
        EXPECT_EQ(skillSeId(s), -1);
        EXPECT_EQ(skillSummaryFlag(s), -1);
        EXPECT_FALSE(isSystemSkill(s));
        // The sevens prove that all three values are written for an invalid id, unlike
        // fieldEffectSummary, which leaves its output alone.
        std::int32_t out[3] = {7, 7, 7};
        skillSummary(s, out);
        EXPECT_EQ(out[0], -1);
        EXPECT_EQ(out[1], -1);
        EXPECT_EQ(out[2], -1);
        EXPECT_EQ(skillEffectParam(s, 0, 0), 0);
        EXPECT_EQ(skillEffectParamFor(s, 0, 0), 0);
        EXPECT_FALSE(skillHasAction(s, 0));
        // -1 is the kind of an empty entry, so this shows that an invalid id is not treated as a
        // skill with empty entries.
        EXPECT_FALSE(skillHasAction(s, -1));
        EXPECT_FALSE(skillHasFlaggedAction(s));
        // The map and the lists below start with content, so the test would notice both an
        // unwanted addition and a clearing.
        ActionValueMap map{{1, 2}};
        addSkillEffectToMap(map, s, 0);
        EXPECT_EQ(map, (ActionValueMap{{1, 2}}));
        std::vector<std::int32_t> attributes{9};
        collectSkillAttributes(s, attributes);
        EXPECT_EQ(attributes, std::vector<std::int32_t>{9});
        std::vector<UseEffectRecord> records(1);
        buildSkillEffects(s, records);
        EXPECT_EQ(records.size(), 1u);
    }
    EXPECT_TRUE(isSkillId(0));
    EXPECT_TRUE(isSkillId(kSkills - 1));
}

TEST(SkillData, ValidReadsAnswerTheRecord) {
    std::int32_t systemSkills = 0;
    for (std::int32_t s = 0; s < kSkills; ++s) {
        const SkillRecord* r = skillRecord(s);
        // This compares addresses, not text: the accessor must hand out the record's own string.
        EXPECT_EQ(skillName(s), r->name);
        EXPECT_EQ(skillType(s), r->type);
        EXPECT_EQ(skillWaitTime(s), r->waitTime);
        EXPECT_EQ(skillSeId(s), r->seId);
        std::int32_t out[3];
        skillSummary(s, out);
        EXPECT_EQ(out[0], r->type);
        EXPECT_EQ(out[1], r->range);
        EXPECT_EQ(out[2], r->summaryFlag);
        systemSkills += isSystemSkill(s);
    }
    EXPECT_GT(systemSkills, 0);
}

TEST(SkillData, EffectSumsByModeAndKey) {
    // Both entries of one action add up.
    std::int32_t twice = -1;
    // Looks for a skill with the same action in both entries. The kind >= 0 test keeps out skills
    // whose two entries are both empty, since -1 would equal -1.
    for (std::int32_t s = 0; s < kSkills && twice < 0; ++s) {
        const SkillRecord* r = skillRecord(s);
        if (r->effects[0].kind >= 0 && r->effects[0].kind == r->effects[1].kind &&
            skillTestEqualBounds(r->effects[0]) && skillTestEqualBounds(r->effects[1]))
            twice = s;
    }
    ASSERT_GE(twice, 0);
    const SkillRecord* r = skillRecord(twice);
    const std::int32_t k = r->effects[0].kind;
    // With bounds 10..10 and 5..5, mode 0 has to give 15. Mode 1 does the same with the second
    // pair of bounds.
    EXPECT_EQ(skillEffectParam(twice, k, 0), r->effects[0].min + r->effects[1].min);
    EXPECT_EQ(skillEffectParam(twice, k, 1), r->effects[0].min2 + r->effects[1].min2);
    EXPECT_EQ(skillEffectParam(twice, k, 2), 0);
    EXPECT_EQ(skillEffectParam(twice, k, -1), 0);
    // Both entries hold k, so k + 1 matches neither and the sum stays at its starting 0.
    EXPECT_EQ(skillEffectParam(twice, k + 1, 0), 0);

    // Keyed: an entry whose first value is 0..3 adds its second value under that key only.
    const std::int32_t keyed = skillTestFind(
        200, [](const ItemEffectEntry& e) { return e.min >= 0 && e.min <= 3 && e.min2 != 0; });
    ASSERT_GE(keyed, 0);
    // The search returns only the skill id, so the entry has to be picked out again here.
    const ItemEffectEntry& e = skillRecord(keyed)->effects[0].kind == 200
                                   ? skillRecord(keyed)->effects[0]
                                   : skillRecord(keyed)->effects[1];
    EXPECT_EQ(skillEffectParamFor(keyed, 200, e.min), e.min2);
    // The modulo keeps the other key within 0..3 (3 wraps to 0), so this zero comes from the key
    // mismatch. The keys 4 and -1 below exercise the range check instead.
    EXPECT_EQ(skillEffectParamFor(keyed, 200, (e.min + 1) % 4), 0);
    EXPECT_EQ(skillEffectParamFor(keyed, 200, 4), 0);
    EXPECT_EQ(skillEffectParamFor(keyed, 200, -1), 0);
    EXPECT_EQ(skillEffectParamFor(keyed, 201, e.min), 0);
}

TEST(SkillData, EffectMapAddsIntoExistingAndMissingKeys) {
    const std::int32_t s = skillTestFind(164, [](const ItemEffectEntry& e) { return e.min2 != 0; });
    ASSERT_GE(s, 0);
    const SkillRecord* r = skillRecord(s);
    const ItemEffectEntry& e = r->effects[0].kind == 164 ? r->effects[0] : r->effects[1];
    // With two different actions only one entry can add to the map, which is what the expected
    // maps below assume.
    ASSERT_NE(r->effects[0].kind, r->effects[1].kind);

    // The neighbouring key must keep its 4. For an entry with min 2 and min2 5, {2: 7, 3: 4}
    // becomes {2: 12, 3: 4}.
    ActionValueMap existing{{e.min, 7}, {e.min + 1, 4}};
    addSkillEffectToMap(existing, s, 164);
    EXPECT_EQ(existing, (ActionValueMap{{e.min, 7 + e.min2}, {e.min + 1, 4}}));

    ActionValueMap missing{{e.min + 1, 4}};
    addSkillEffectToMap(missing, s, 164);
    EXPECT_EQ(missing, (ActionValueMap{{e.min, e.min2}, {e.min + 1, 4}}));

    ActionValueMap other;
    // The skill found must have no entry of action 165; the lookup then may not leave even a zero
    // under a new key.
    addSkillEffectToMap(other, s, 165);
    EXPECT_TRUE(other.empty());
}

TEST(SkillData, FlaggedActionsFollowTheEffectKindTable) {
    std::int32_t flagged = 0, plain = 0;
    for (std::int32_t s = 0; s < kSkills; ++s) {
        // The expected answer is worked out from the entries and the effect-kind table, with the
        // same guard for empty entries.
        bool expected = false;
        for (const ItemEffectEntry& e : skillRecord(s)->effects)
            expected = expected || (e.kind >= 0 && getEffectKindFlag(e.kind, 8));
        EXPECT_EQ(skillHasFlaggedAction(s), expected) << s;
        (expected ? flagged : plain) += 1;
    }
    // Both groups must occur, otherwise the loop above would have compared only one of the two
    // answers.
    EXPECT_GT(flagged, 0);
    EXPECT_GT(plain, 0);
    // A plain attack (damage, flagged) and a heal (not flagged).
    EXPECT_TRUE(skillHasFlaggedAction(2));
    EXPECT_FALSE(
        skillHasFlaggedAction(skillTestFind(23, [](const ItemEffectEntry&) { return true; })));
}

TEST(SkillData, AttributesAndUseEffectRecordsAppend) {
    for (std::int32_t s = 0; s < kSkills; ++s) {
        const SkillRecord* r = skillRecord(s);
        // The leading -5 shows that attributes are appended after existing content and in entry
        // order.
        std::vector<std::int32_t> attributes{-5};
        collectSkillAttributes(s, attributes);
        std::vector<std::int32_t> expected{-5};
        for (const ItemEffectEntry& e : r->effects) {
            if (e.attribute != -1) expected.push_back(e.attribute);
        }
        EXPECT_EQ(attributes, expected) << s;

        std::vector<UseEffectRecord> records(1);
        // 99 marks the record that was there before. It must stay first, followed by one record
        // per entry, which makes three.
        records[0].action = 99;
        buildSkillEffects(s, records);
        ASSERT_EQ(records.size(), 3u) << s;
        EXPECT_EQ(records[0].action, 99);
        for (std::size_t i = 0; i < 2; ++i) {
            skillTestExpectEntry(records[i + 1], r->effects[i]);
            skillTestExpectDefaults(records[i + 1], 0, -1);
        }
    }
    // Both entries empty: still two records.
    std::int32_t empty = -1;
    // The loop stops at the first skill with two empty entries. The ASSERT after it matters
    // because -1 would be an invalid id and add no records.
    for (std::int32_t s = 0; s < kSkills && empty < 0; ++s)
        if (skillRecord(s)->effects[0].kind == -1 && skillRecord(s)->effects[1].kind == -1)
            empty = s;
    ASSERT_GE(empty, 0);
    std::vector<UseEffectRecord> records;
    buildSkillEffects(empty, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].action, -1);
    EXPECT_EQ(records[1].action, -1);
}

TEST(SkillData, FieldEffects) {
    EXPECT_STREQ(fieldEffectRecord(0)->name, "Powerless");
    EXPECT_STREQ(fieldEffectRecord(1)->name, "No Revive");
    EXPECT_STREQ(fieldEffectRecord(kFieldEffects - 1)->name, "Sacrifice");
    bool messageSeen = false;
    for (std::int32_t f = 0; f < kFieldEffects; ++f) {
        const FieldEffectRecord* r = fieldEffectRecord(f);
        ASSERT_NE(r, nullptr);
        // These fields have the same value in all 36 rows, so a row that differs points to content
        // that was changed or shifted.
        EXPECT_EQ(r->word1, 0);
        EXPECT_EQ(r->word2, 1);
        EXPECT_EQ(r->word3, 0);
        EXPECT_STREQ(r->text2, "");
        EXPECT_EQ(r->word4, -1);
        ASSERT_NE(r->message, nullptr);
        // strcmp needs a real string, hence the ASSERT on the message just before. One row with
        // this text is enough.
        messageSeen = messageSeen || std::strcmp(r->message, "Can't grow stronger!") == 0;

        std::int32_t out[3] = {9, 9, 9};
        fieldEffectSummary(f, out);
        EXPECT_EQ(out[0], 2);
        EXPECT_EQ(out[1], 3);
        EXPECT_EQ(out[2], 0);

        std::vector<UseEffectRecord> records(1);
        buildFieldEffectEffects(f, records);
        ASSERT_EQ(records.size(), 3u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(r->sideFlags[i] == 0 || r->sideFlags[i] == 1);
            skillTestExpectEntry(records[i + 1], r->effects[i]);
            // Compared with skill records, only two of these defaults differ: strength is 50, not
            // 0, and side comes from the row, not -1.
            skillTestExpectDefaults(records[i + 1], 50, r->sideFlags[i]);
        }
    }
    EXPECT_TRUE(messageSeen);

    for (std::int32_t f : {kFieldEffects, -1, INT_MIN}) {
        EXPECT_EQ(fieldEffectRecord(f), nullptr);
        // Three different values show that each position is left untouched and that none are
        // swapped.
        std::int32_t out[3] = {9, 8, 7};
        fieldEffectSummary(f, out);
        EXPECT_EQ(out[0], 9);
        EXPECT_EQ(out[1], 8);
        EXPECT_EQ(out[2], 7);
        std::vector<UseEffectRecord> records;
        buildFieldEffectEffects(f, records);
        EXPECT_TRUE(records.empty());
    }
}

TEST(SkillData, CommonScriptNames) {
    EXPECT_STREQ(skillScriptName(0), "SKILL_COMMON_ITEM_AT_CRAFT_BOMB_01");
    for (std::int32_t i = 0; i < kSkillScriptNames; ++i) {
        ASSERT_NE(skillScriptName(i), nullptr);
        EXPECT_EQ(std::string(skillScriptName(i)).rfind("SKILL_COMMON_", 0), 0u) << i;
        EXPECT_GT(std::strlen(skillScriptName(i)), std::strlen("SKILL_COMMON_")) << i;
    }
    // Unlike the skill text accessors, an invalid index gives an empty string here, so the result
    // can go straight into a std::string.
    for (std::int32_t i : {kSkillScriptNames, -1, INT_MIN}) {
        ASSERT_NE(skillScriptName(i), nullptr);
        EXPECT_STREQ(skillScriptName(i), "");
    }

    // The names the battle starts by index; the families keep every other index, all distinct.
    struct Fixed {
        std::int32_t index;
        const char* name;
    };
    const Fixed fixed[] = {
        {46, "SKILL_COMMON_SYSTEM_BATTLE_START_01_A"},
        {47, "SKILL_COMMON_SYSTEM_BATTLE_START_01_B"},
        {48, "SKILL_COMMON_SYSTEM_BATTLE_START_02_A"},
        {49, "SKILL_COMMON_SYSTEM_BATTLE_START_03_A"},
        {215, "SKILL_COMMON_SYSTEM_GOHOME_RUN"},
        {218, "SKILL_COMMON_SYSTEM_ESCAPE"},
        {220, "SKILL_COMMON_SYSTEM_ANNIHILATED"},
        {221, "SKILL_COMMON_SYSTEM_GOHOME_RUN_01"},
        {387, "SKILL_COMMON_SYSTEM_CHAIN_ATTACK_P3_CAM"},
    };
    // STREQ compares the text, since the literal and the table entry may sit at different
    // addresses.
    for (const Fixed& f : fixed) EXPECT_STREQ(skillScriptName(f.index), f.name) << f.index;
    std::set<std::string> distinct;
    std::int32_t system = 0;
    for (std::int32_t i = 0; i < kSkillScriptNames; ++i) {
        const std::string name = skillScriptName(i);
        distinct.insert(name);
        if (name.rfind("SKILL_COMMON_SYSTEM_", 0) == 0) ++system;
    }
    // A set drops repeats, so its size reaches 388 only if no name occurs twice.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kSkillScriptNames));
    // Nine is also the number of rows in the fixed list, so no other index may hold a name with
    // this prefix.
    EXPECT_EQ(system, 9);
    // Indices 45 and 50 lie on either side of the system names at 46..49. The numbering runs on
    // across the gap: 45 ends in 06 and 50 in 11, as if the four between had been counted. Index
    // 386 is the neighbour of the last system name.
    EXPECT_STREQ(skillScriptName(45), "SKILL_COMMON_ITEM_AT_FIRE_06");
    EXPECT_STREQ(skillScriptName(50), "SKILL_COMMON_ITEM_AT_FIRE_11");
    EXPECT_STREQ(skillScriptName(386), "SKILL_COMMON_BURST_11");

    // No attack item's follow-up plays one of the battle's own scripts.
    std::int32_t items = 0;
    // Scans the item keys 0..999; an item without a row is skipped and not counted.
    for (std::int32_t item = 0; item < 1000; ++item) {
        const SkillFollowUp* row = findItemFollowUp(item);
        if (row == nullptr) continue;
        ++items;
        EXPECT_EQ(std::string(row->script).find("SYSTEM"), std::string::npos) << item;
    }
    // Together with the 54 rows counted in the follow-up test, this leaves 34 rows keyed by
    // skills.
    EXPECT_EQ(items, 20);
}

class SkillFollowUpTest : public ::testing::Test {
protected:
    // The destructor also runs when an ASSERT ends a test early, so an installed table cannot
    // carry over into the next test.
    ~SkillFollowUpTest() override { setSkillFollowUpsForTest(nullptr); }
};

TEST_F(SkillFollowUpTest, ContentRowsEndWithTheEndRow) {
    // Every key found once: the rows reached form one run of 54 before the end row.
    std::int32_t count = 0;
    const SkillFollowUp* first = nullptr;
    const SkillFollowUp* last = nullptr;
    for (std::int32_t key = 0; key < 1000; ++key) {
        // The same number can be both a skill and an item, so each key is looked up both ways.
        for (const SkillFollowUp* found : {findSkillFollowUp(key), findItemFollowUp(key)}) {
            if (found == nullptr) continue;
            ++count;
            if (first == nullptr || found < first) first = found;
            if (last == nullptr || found > last) last = found;
        }
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(count, 54);
    // Different lookups reach different rows, so 54 hits within a span of 54 positions leave no
    // gap. A duplicate key would break this, because only its first row can be found.
    EXPECT_EQ(last - first, 53);
    EXPECT_LT(last[1].key, 0);
    for (const SkillFollowUp* r = first; r <= last; ++r) {
        EXPECT_GE(r->key, 0);
        EXPECT_TRUE(r->values[3] == -1 || (r->values[3] >= 194 && r->values[3] <= 227));
    }
    // The last two rows must be skill rows, because nextSkillFollowUp searches by skill id; for an
    // item row it would start from another row or from none.
    ASSERT_EQ(last->forSkill, 1);
    EXPECT_EQ(nextSkillFollowUp(last->key), nullptr);
    ASSERT_EQ(last[-1].forSkill, 1);
    // The pointers must be equal: the result is the following row in the table itself, not a copy.
    EXPECT_EQ(nextSkillFollowUp(last[-1].key), last);
}

TEST_F(SkillFollowUpTest, LookupsOverAnInstalledTable) {
    // The rows are static because the fixture's destructor resets the table only after the test
    // body has ended. Key 10 occurs twice for skills and once for an item, the end row is at index
    // 5, and the row after it must stay unreachable.
    static const SkillFollowUp rows[] = {
        {1, 10, "a", "", {0, 0, 0, -1}},      {0, 10, "b", "", {0, 0, 0, 194}},
        {1, 11, "", "c", {0, 0, 0, -1}},      {1, 10, "d", "", {0, 0, 0, -1}},
        {1, 12, "e", "f", {1, 2, 3, 227}},    {0, -1, "", "", {0, 0, 0, -1}},
        {1, 13, "beyond", "", {0, 0, 0, -1}},
    };
    setSkillFollowUpsForTest(rows);
    // rows[3] has the same kind and key, but the scan stops at the first match.
    EXPECT_EQ(findSkillFollowUp(10), &rows[0]);
    EXPECT_EQ(findItemFollowUp(10), &rows[1]);
    EXPECT_EQ(findSkillFollowUp(11), &rows[2]);
    EXPECT_EQ(findItemFollowUp(11), nullptr);
    // The following row counts even though it is keyed by an item: only the end row is refused.
    EXPECT_EQ(nextSkillFollowUp(10), &rows[1]);
    EXPECT_EQ(nextSkillFollowUp(11), &rows[3]);
    // Skill 12 is found at index 4, but the row after it is the end row.
    EXPECT_EQ(nextSkillFollowUp(12), nullptr);
    // Skill 13 exists only behind the end row, so neither lookup may reach it.
    EXPECT_EQ(findSkillFollowUp(13), nullptr);
    EXPECT_EQ(nextSkillFollowUp(13), nullptr);
    EXPECT_EQ(findSkillFollowUp(-1), nullptr);

    // This end row has forSkill 1, unlike the one above, which shows that the negative key alone
    // ends the table.
    static const SkillFollowUp endOnly[] = {{1, -1, "", "", {0, 0, 0, -1}}};
    setSkillFollowUpsForTest(endOnly);
    EXPECT_EQ(findSkillFollowUp(10), nullptr);
    EXPECT_EQ(findItemFollowUp(10), nullptr);
    EXPECT_EQ(nextSkillFollowUp(10), nullptr);

    setSkillFollowUpsForTest(nullptr);
    // Neither installed table has key 2, so a hit proves that the built-in rows are back.
    EXPECT_NE(findSkillFollowUp(2), nullptr);
}

}  // namespace
}  // namespace vantor
