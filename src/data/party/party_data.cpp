// The party table lookups: index checks over the content rows, the initial set-up of a member and
// the skill-row forwards to the skill table.
#include "data/party/party_data.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "data/items/item_instance.h"
#include "data/items/item_use_effects.h"
#include "data/party/party_content.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "data/tables/skill_data.h"

namespace vantor {

namespace {

constexpr const char* kPartyMissingName = "MissingNumber";

// Word positions of the initial row.
constexpr std::int32_t kPartyRowFlag = 0;
constexpr std::int32_t kPartyRowExp = 2;
constexpr std::int32_t kPartyRowStats = 3;
constexpr std::int32_t kPartyRowItems = 14;
constexpr std::int32_t kPartyRowReactions = 23;
constexpr std::int32_t kPartyRowStatCount = 11;

// Starts as all null, so each member uses its content list until a test sets an entry. The rows
// are not owned here and no lock guards the array.
const PartySkillRow* g_skillListOverrides[kPartyMembers] = {};

// Every row lookup below goes through this function, so an override changes count, ids, costs and
// the open rule together. The index test comes first because it guards the array read; an outside
// index falls through to the content call, which answers null.
const PartySkillRow* skillListOf(std::int32_t i) {
    if (PartyDataManager::isPartyIndex(i) && g_skillListOverrides[i] != nullptr)
        return g_skillListOverrides[i];
    return partySkillListContent(i);
}

// Turns the null of an outside index into a fixed text, so the three name calls never return null.
const char* partyDataName(PartyNameTable table, std::int32_t i) {
    const char* text = partyNameContent(table, i);
    return text != nullptr ? text : kPartyMissingName;
}

}  // namespace

// The cast turns a negative index into a huge unsigned value, so one comparison rejects both ends:
// -1 becomes 4294967295.
bool PartyDataManager::isPartyIndex(std::int32_t i) { return static_cast<std::uint32_t>(i) < 9u; }

std::int32_t PartyDataManager::groupFlag(std::int32_t i) {
    const PartyInitialRow* row = partyInitialRowContent(i);
    return row != nullptr ? row->words[kPartyRowFlag] : -1;
}

void PartyDataManager::copyInitialRow(std::int32_t i, PartyInitialRow& out) {
    if (const PartyInitialRow* row = partyInitialRowContent(i)) {
        out = *row;
        return;
    }
    // The full reset matters because the caller's row may hold old values; words not set below,
    // such as the experience, read 0.
    out = PartyInitialRow{};
    out.words[0] = 1;
    out.words[1] = 1;
    out.words[kPartyRowStats + 0] = 30;
    out.words[kPartyRowStats + 1] = 10;
    out.words[kPartyRowStats + 2] = 10;
    out.words[kPartyRowStats + 3] = 10;
    // Covers words 14..17 only; words 18..22 keep the 0 of the reset.
    std::fill(out.words + kPartyRowItems, out.words + kPartyRowItems + 4, -1);
    out.words[kPartyRowReactions] = -1;
}

void PartyDataManager::loadInitialRow(std::int32_t i, PartyMember& member) {
    const PartyInitialRow* row = partyInitialRowContent(i);
    // Leaves before the first write, so an outside index keeps the member's old params, items and
    // experience.
    if (row == nullptr) return;
    std::fill(std::begin(member.params), std::end(member.params), 0);
    for (std::int32_t p = 0; p < kPartyRowStatCount; ++p) {
        member.params[partyBaseParam(p)] = row->words[kPartyRowStats + p];
    }
    // Must follow the loop above, or it would copy the zeroes of the fill. Member 5 gets 93, 25
    // and 40 here.
    for (std::int32_t n = 0; n < 3; ++n) member.params[n] = member.params[partyBaseParam(n)];
    for (std::int32_t s = 0; s < kPartyItemSlots; ++s) {
        const std::int32_t id = row->words[kPartyRowItems + s];
        // An empty starting slot stays an empty record and draws no serial.
        if (id < 0) {
            // Assigning the empty record also drops an item the slot held before the load.
            member.items[s] = ItemInstance();
            continue;
        }
        ItemInstance item(id);
        item.quality = 50.0f;
        // Runs on the local item before it is stored, so the slot receives a finished record.
        // Slots go in ascending order: with the counter at 40, slot 0 takes 40 and slot 1 takes
        // 41.
        item.assignSerial();
        item.setRecipeEffects();
        member.items[s] = item;
    }
    // Only the experience is taken over; the row's level (word 1) is not written to the member
    // here.
    member.exp = row->words[kPartyRowExp];
}

std::int32_t PartyDataManager::levelStat(std::int32_t i, std::int32_t level, std::int32_t n) {
    // Parameters 3..10 map to level stats 0..7. The row's last three stats, parameters 11..13,
    // have no level table and give 0. Member 0's parameter 5 at level 20 is stat 2, so 58.
    if (n < 3 || n > 10) return 0;
    return partyLevelStatContent(i, level, n - 3);
}

const PartySkillRow* PartyDataManager::skillList(std::int32_t i) { return skillListOf(i); }

std::int32_t PartyDataManager::skillRowCount(std::int32_t i) {
    const PartySkillRow* list = skillListOf(i);
    if (list == nullptr) return 0;
    // Recounted on each call up to the -1 row, so a list without that end row would be read past
    // its end.
    std::int32_t count = 0;
    while (list[count].skill != -1) ++count;
    return count;
}

const PartySkillRow* PartyDataManager::skillRow(std::int32_t i, std::int32_t r) {
    // An outside index has a count of 0, so this test rejects each r before the null list could be
    // indexed.
    if (r < 0 || r >= skillRowCount(i)) return nullptr;
    return &skillListOf(i)[r];
}

std::int32_t PartyDataManager::skillIdAt(std::int32_t i, std::int32_t r) {
    const PartySkillRow* row = skillRow(i, r);
    return row != nullptr ? row->skill : -1;
}

bool PartyDataManager::skillRowOpen(std::int32_t i, std::int32_t r, std::int32_t level) {
    const PartySkillRow* row = skillRow(i, r);
    if (row == nullptr) return false;
    // A learn level decides alone and the events are not looked at; the save services are fetched
    // only for rows with -1.
    if (row->learnLevel != -1) return level >= row->learnLevel;
    PartySaveServices& save = partySaveServices();
    // A row with neither a learn level nor an eventRun can never open, since run stays false.
    const bool run = row->eventRun != -1 && save.isEventExecuted(row->eventRun);
    const bool notRun = row->eventNotRun != -1 && save.isEventExecuted(row->eventNotRun);
    return run && !notRun;
}

std::int32_t PartyDataManager::skillRowMpCost(std::int32_t i, std::int32_t r) {
    const PartySkillRow* row = skillRow(i, r);
    return row != nullptr ? row->mpCost : 0;
}

void PartyDataManager::skillRowInfo(std::int32_t i, std::int32_t r, std::int32_t out[3]) {
    skillSummary(skillIdAt(i, r), out);
}

void PartyDataManager::skillRowEffects(std::int32_t i, std::int32_t r,
                                       std::vector<UseEffectRecord>& list) {
    buildSkillEffects(skillIdAt(i, r), list);
}

std::int32_t PartyDataManager::skillRowSummaryFlag(std::int32_t i, std::int32_t r) {
    return skillSummaryFlag(skillIdAt(i, r));
}

std::int32_t PartyDataManager::skillRowWaitTime(std::int32_t i, std::int32_t r) {
    return skillWaitTime(skillIdAt(i, r));
}

const PartyReaction* PartyDataManager::reactionList(std::int32_t i) {
    // The index is tested here because the content call takes none.
    return isPartyIndex(i) ? partyReactionContent() : partyEmptyReactionContent();
}

const char* PartyDataManager::partyDisplayName(std::int32_t i) {
    return partyDataName(PartyNameTable::Display, i);
}

const char* PartyDataManager::partyDisplayNameJp(std::int32_t i) {
    return partyDataName(PartyNameTable::DisplayJp, i);
}

const char* PartyDataManager::partyTag(std::int32_t i) {
    return partyDataName(PartyNameTable::Tag, i);
}

void setPartySkillListForTest(std::int32_t i, const PartySkillRow* rows) {
    if (PartyDataManager::isPartyIndex(i)) g_skillListOverrides[i] = rows;
}

}  // namespace vantor
