// Growth: the growth table read from "Saves/grow/GrowData.xml" and the operations that earn,
// spend, apply and undo growth on the save data's growth words (party_services.h). Over-cap
// experience and levels beyond 20 become growth points; entries raise stats, open or replace
// skills, or mark events. The table is read once on the loading thread; the rest runs on the game
// thread. Operations without growth words (no save services) refuse with neutral results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

struct GrowEntry {
    std::string name;
    std::int32_t kind = -1;      // GROW_BASE_ 0..5
    std::int32_t position = -1;  // 0..479
    std::int32_t member = -1;    // party index 0..8
    std::int32_t openLevel = 0;
    std::int32_t prm1 = 0, prm2 = 0;
    std::int32_t usePoints = 0;
    std::int32_t maxLevel = 0;
    std::int32_t icon = 0;
    std::string description;
};

struct GrowthTable {
    std::vector<GrowEntry> entries;
    // Per party index, the indices into entries of that member's rows, in file order.
    std::vector<std::int32_t> memberEntries[9];
};

// The table, made empty on first use; lives for the run.
GrowthTable& getGrowthTable();
// Reads "ROOT:Saves/grow/GrowData.xml" (coded); on success replaces the table (rows whose party
// tag names no member join no member list) and answers true; false leaves it as it was.
bool loadGrowthTable();

// Growth experience: the sum formed in full width; earned points += sum / 2500, the rest stays.
void addGrowthExp(std::int32_t member, std::int32_t v);
void addGrowthPoints(std::int32_t member, std::int32_t n);
// Moves whole 2500s of the accumulator into points; returns the points added.
std::int32_t flushGrowthExp(std::int32_t member);
void setGrowthExp(std::int32_t member, std::int32_t v);
std::int32_t addUsedPoints(std::int32_t member, std::int32_t n);
void setEarnedPoints(std::int32_t member, std::int32_t v);
std::int32_t growthValueAt(std::int32_t member);
// (used, earned); (0, 0) outside.
void growthPointsEntry(std::int32_t member, std::int32_t& used, std::int32_t& earned);
std::int32_t freeGrowthPoints(std::int32_t member);
std::int32_t growthPointsAt(std::int32_t position);
void setGrowthLevel(std::int32_t position, std::int32_t v);
// The mark byte becomes 1 for false and 0 for true; growthEntryMark is "the byte is 0".
void setGrowthEntryMark(std::int32_t position, bool b);
bool growthEntryMark(std::int32_t position);
const std::vector<std::int32_t>& growthMemberEntries(std::int32_t member);
std::int32_t growthEntryCount();

// Entries by reference or by table number (a number past the end, or an entry whose member is
// not 0..8, is refused: false).
bool growthAffordable(const GrowEntry& entry);
bool growthAffordableAt(std::int32_t n);
bool growthBuy(const GrowEntry& entry);
bool growthApply(const GrowEntry& entry);
bool growthUndo(const GrowEntry& entry);
bool growthBuyAt(std::int32_t n);
bool growthApplyAt(std::int32_t n);
bool growthUndoAt(std::int32_t n);
// Over the member's taken entries in order: 1 when a kind-3 entry closes the skill, 0 when a
// kind-3 entry replaces it by this one or a kind-4 entry opens it; -1 when none decides.
std::int32_t growthSkillState(std::int32_t member, std::int32_t skill);

}  // namespace vantor
