// The compiled-in tables of the nine party characters: initial rows, base stats by level, skill
// lists, battle reaction lists and names. Static, read-only; an index outside 0..8 gives the
// neutral answer each operation names. Any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace vantor {

class PartyMember;
struct UseEffectRecord;

// One row of a member's skill list.
struct PartySkillRow {
    std::int32_t skill;  // -1 ends the list
    std::int32_t kind;   // 2 command with MP cost, 1 ability, 0 basic or passive, -1 unlisted
    std::int8_t slot;
    std::int8_t learnLevel;  // -1: open by events
    std::int8_t mpCost;
    std::uint8_t spare;
    std::int32_t eventRun;     // -1 none
    std::int32_t eventNotRun;  // -1 none
};

// One battle reaction entry (word 0 -1 ends the list).
struct PartyReaction {
    std::int32_t words[7];
};

// The 24-word initial row.
struct PartyInitialRow {
    std::int32_t words[24];
};

class PartyDataManager {
public:
    virtual ~PartyDataManager() = default;

    static bool isPartyIndex(std::int32_t i);
    static std::int32_t groupFlag(std::int32_t i);                     // -1
    static void copyInitialRow(std::int32_t i, PartyInitialRow& out);  // the default row
    // Base stats 0..10, other words 0, full HP/MP/LP, the nine starting items (quality 50, a
    // fresh serial, the recipe's first effects) and the starting experience; nothing outside.
    static void loadInitialRow(std::int32_t i, PartyMember& member);
    // Level-stat value of parameter number n 3..10 at level 0..99; 0 outside.
    static std::int32_t levelStat(std::int32_t i, std::int32_t level, std::int32_t n);
    static const PartySkillRow* skillList(std::int32_t i);                 // null
    static const PartySkillRow* skillRow(std::int32_t i, std::int32_t r);  // null past the end
    static std::int32_t skillRowCount(std::int32_t i);                     // 0
    static std::int32_t skillIdAt(std::int32_t i, std::int32_t r);         // -1
    // The row rule: learnLevel reached, or (learnLevel -1) eventRun run and eventNotRun not.
    static bool skillRowOpen(std::int32_t i, std::int32_t r, std::int32_t level);
    static std::int32_t skillRowMpCost(std::int32_t i, std::int32_t r);  // 0
    // The row's skill's summary, use effects, summary flag and wait time (skill -1 past the end).
    static void skillRowInfo(std::int32_t i, std::int32_t r, std::int32_t out[3]);
    static void skillRowEffects(std::int32_t i, std::int32_t r, std::vector<UseEffectRecord>& list);
    static std::int32_t skillRowSummaryFlag(std::int32_t i, std::int32_t r);
    static std::int32_t skillRowWaitTime(std::int32_t i, std::int32_t r);
    static const PartyReaction* reactionList(std::int32_t i);  // an empty list outside
    static const char* partyDisplayName(std::int32_t i);       // "MissingNumber"
    static const char* partyDisplayNameJp(std::int32_t i);
    static const char* partyTag(std::int32_t i);
};

// Test seam: replace member i's (0..8) skill list by rows ended by a skill of -1 that outlive
// their use; null restores the content list.
void setPartySkillListForTest(std::int32_t i, const PartySkillRow* rows);

}  // namespace vantor
