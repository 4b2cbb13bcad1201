// The system data record, its defaults, accessors and the merge of a playthrough's unlocks.
#include "save/image/system_data.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "save/image/system_data_services.h"
#include "save/state/event_state.h"
#include "save/state/mix_state.h"
#include "save/state/party_accessors.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/unlock_sets.h"
#include "save/state/user_data_knowledge.h"

// The merge below walks the playthrough's arrays with this record's counts, so each pair must be
// equal or a loop would run past one side or leave its tail unmerged.
static_assert(kSystemEventCount == kEventCount && kSystemEventFlagCount == kEventWorkFlags);
static_assert(kSystemItemCount == kKnowledgeItems && kSystemRecipeCount == kKnowledgeRecipes &&
              kSystemBookCount == kKnowledgeBooks && kSystemMonsterCount == kKnowledgeMonsters &&
              kSystemFieldMapCount == kKnowledgeFieldMaps &&
              kSystemTraitCount == kKnowledgeTraits && kSystemEffectCount == kKnowledgeEffects);
static_assert(kSystemIdeaGroupCount == kRecipeIdeaGroups &&
              kSystemIdeaRecipeCount == kRecipeIdeaRows &&
              kSystemIdeaBonusCount == kRecipeIdeaBonuses &&
              kSystemIdeaParamCount == kRecipeIdeaBonusParams);
// The per-recipe effects are merged row by row, so both the number of rows and the width of a row
// have to agree with the mix state.
static_assert(kSystemRecipeCount == kMixRecipes && kSystemRecipeEffectSlots == kRecipeEffectSlots);
static_assert(kSystemIpuBits == kUnlockPictureBits && kSystemBgmBits == kUnlockMusicBits &&
              kSystemMovieBits == kUnlockMovieBits && kSystemBucBits == kUnlockExtraBits);
// Each byte count is its bit count rounded up: 197 bits give (197 + 7) / 8 = 25 bytes. That leaves
// at least one used bit in the last byte, which sysDataMergeBits needs for its shift.
static_assert((kSystemIpuBits + 7) / 8 == kSystemIpuBytes &&
              (kSystemBgmBits + 7) / 8 == kSystemBgmBytes &&
              (kSystemMovieBits + 7) / 8 == kSystemMovieBytes &&
              (kSystemBucBits + 7) / 8 == kSystemBucBytes);

namespace {

// All zero until setSystemDataDefaults runs; the first SystemData kind triggers that through
// ensureSystemDataDefaults.
SystemDataRecord g_systemData{};
bool g_systemDataDefaultsDone = false;

// Raises each packed byte by the playthrough's bits below 'bits'.
bool sysDataMergeBits(std::uint8_t* into, const std::uint8_t* from, std::int32_t bytes,
                      std::int32_t bits) {
    bool changed = false;
    for (std::int32_t i = 0; i < bytes; ++i) {
        // The number of used bits in byte i, 1 to 8. For 197 bits, byte 24 has 197 - 192 = 5,
        // giving the mask 0x1F; every earlier byte gets 0xFF.
        const std::int32_t used = std::min(8, bits - i * 8);
        const auto mask = static_cast<std::uint8_t>((1u << used) - 1u);
        // The OR can add bits but not clear one, so a picture seen in an earlier playthrough stays
        // seen.
        const auto raised = static_cast<std::uint8_t>(into[i] | (from[i] & mask));
        // Comparing before storing keeps the result false when the playthrough brings nothing new.
        if (raised != into[i]) {
            into[i] = raised;
            changed = true;
        }
    }
    return changed;
}

// Raises each element to the larger of the two values. The element types are separate parameters
// because the record and the playthrough may hold the same value in different widths.
template <class T, class U>
bool sysDataMergeMax(T* into, const U* from, std::int32_t count) {
    bool changed = false;
    for (std::int32_t i = 0; i < count; ++i) {
        // Strictly greater, so equal values neither write nor count as a change.
        if (from[i] > into[i]) {
            into[i] = static_cast<T>(from[i]);
            changed = true;
        }
    }
    return changed;
}

bool sysDataSlotValid(std::int32_t slot) { return slot >= 0 && slot < kSystemCostumeSlotCount; }

// Turns any answer outside 0..7 into -1, so the slot accessors need just one range check: their
// getters then give 0 and their setters do nothing.
std::int32_t sysDataSlotOf(std::int32_t character) {
    const std::int32_t slot = systemDataServices().costumeSlotOf(character);
    return sysDataSlotValid(slot) ? slot : -1;
}

// A costume table record whose first field is 0 is owned from the start.
template <class Lookup>
std::uint8_t sysDataOwnedFromStart(Lookup lookup, std::int32_t index) {
    // Starts at -1 so that a lookup that reports success without filling the field does not pass
    // for an owned record.
    std::int32_t field = -1;
    // Both conditions are needed: a missing record is not owned, and an existing one whose first
    // field is, say, 3 is not either.
    return lookup(index, field) && field == 0 ? 1 : 0;
}

}  // namespace

SystemDataRecord& systemDataRecord() { return g_systemData; }

void setSystemDataDefaults() {
    // Clears the whole record, padding included, so everything not set below is 0, even values
    // left by an earlier read or merge.
    std::memset(&g_systemData, 0, sizeof(g_systemData));
    g_systemData.party[0] = 1;

    // The services are asked at this moment. Ones installed after the defaults have run do not
    // change the record unless this function is called again.
    SystemDataServices& services = systemDataServices();
    // Just the first three costume records are asked; flags from index 3 on stay 0 whatever their
    // records hold.
    for (std::int32_t i = 0; i < 3; ++i) {
        g_systemData.costumeFlag[i] = sysDataOwnedFromStart(
            [&](std::int32_t n, std::int32_t& f) { return services.costumeRecordField(n, f); }, i);
    }
    g_systemData.accHeadFlag[0] = sysDataOwnedFromStart(
        [&](std::int32_t n, std::int32_t& f) { return services.headAccessoryRecordField(n, f); },
        0);
    g_systemData.accFaceFlag[0] = sysDataOwnedFromStart(
        [&](std::int32_t n, std::int32_t& f) { return services.faceAccessoryRecordField(n, f); },
        0);

    // The defaults go straight into slot 0; the record's character field is not consulted and
    // costumeSlotOf is not asked.
    CharaCostumeDefaults chara;
    // Without the record, slot 0 keeps the zeros of the memset.
    if (services.charaCostumeRecord(0, chara)) {
        g_systemData.currentCostume[0] = chara.costume;
        g_systemData.currentAccHead[0] = chara.accHead;
        g_systemData.currentAccFace[0] = chara.accFace;
    }
}

void ensureSystemDataDefaults() {
    if (g_systemDataDefaultsDone) return;
    // Set before the defaults are built, so a call that came back here from within the services
    // would return at once instead of recursing.
    g_systemDataDefaultsDone = true;
    setSystemDataDefaults();
}

bool isClearDataSaved() { return g_systemData.clearDataSaved != 0; }
void setClearDataSaved(bool saved) { g_systemData.clearDataSaved = saved ? 1 : 0; }

bool wasEventEverExecuted(std::int32_t event) {
    // The gate comes first: the merge records events before any clear data exists, but they answer
    // false here until the flag is set.
    if (g_systemData.clearDataSaved == 0) return false;
    if (event < 0 || event >= kSystemEventCount) return false;
    return g_systemData.eventData[event] != 0;
}

bool isPortraitKindSeen(std::int32_t kind) {
    if (kind < 0 || kind >= kSystemBucBits) return false;
    // The shift binds tighter than the mask, so this takes the byte, moves the wanted bit down to
    // bit 0 and tests it. The range check above must come first, since a negative kind would index
    // before the array.
    return (g_systemData.buc[kind / 8] >> (kind % 8) & 1u) != 0;
}

void setPortraitKindSeen(std::int32_t kind) {
    if (kind < 0 || kind >= kSystemBucBits) return;
    std::uint8_t& byte = g_systemData.buc[kind / 8];
    // Only adds the bit; there is no way to take a seen kind back through this function.
    byte = static_cast<std::uint8_t>(byte | 1u << (kind % 8));
}

// The flag accessors pass the stored byte through as it is, so a value such as 9 comes back as 9
// and is not reduced to 0 or 1.
std::uint8_t getCostumeFlag(std::int32_t index) {
    return index >= 0 && index < kSystemCostumeCount ? g_systemData.costumeFlag[index] : 0;
}
void setCostumeFlag(std::int32_t index, std::uint8_t value) {
    if (index >= 0 && index < kSystemCostumeCount) g_systemData.costumeFlag[index] = value;
}
std::uint8_t getAccHeadFlag(std::int32_t index) {
    return index >= 0 && index < kSystemAccHeadCount ? g_systemData.accHeadFlag[index] : 0;
}
void setAccHeadFlag(std::int32_t index, std::uint8_t value) {
    if (index >= 0 && index < kSystemAccHeadCount) g_systemData.accHeadFlag[index] = value;
}
std::uint8_t getAccFaceFlag(std::int32_t index) {
    return index >= 0 && index < kSystemAccFaceCount ? g_systemData.accFaceFlag[index] : 0;
}
void setAccFaceFlag(std::int32_t index, std::uint8_t value) {
    if (index >= 0 && index < kSystemAccFaceCount) g_systemData.accFaceFlag[index] = value;
}

// The 0 for an invalid slot cannot be told apart from a slot that really holds 0.
std::int32_t getSlotCostume(std::int32_t slot) {
    return sysDataSlotValid(slot) ? g_systemData.currentCostume[slot] : 0;
}
void setSlotCostume(std::int32_t slot, std::int32_t value) {
    if (sysDataSlotValid(slot)) g_systemData.currentCostume[slot] = value;
}
std::int32_t getSlotAccHead(std::int32_t slot) {
    return sysDataSlotValid(slot) ? g_systemData.currentAccHead[slot] : 0;
}
void setSlotAccHead(std::int32_t slot, std::int32_t value) {
    if (sysDataSlotValid(slot)) g_systemData.currentAccHead[slot] = value;
}
std::int32_t getSlotAccFace(std::int32_t slot) {
    return sysDataSlotValid(slot) ? g_systemData.currentAccFace[slot] : 0;
}
void setSlotAccFace(std::int32_t slot, std::int32_t value) {
    if (sysDataSlotValid(slot)) g_systemData.currentAccFace[slot] = value;
}

// Goes character to slot to value. A character without a slot becomes slot -1, which
// getSlotCostume answers with 0; the five accessors that follow work the same way.
std::int32_t getCurrentCostume(std::int32_t character) {
    return getSlotCostume(sysDataSlotOf(character));
}
void setCurrentCostume(std::int32_t character, std::int32_t value) {
    setSlotCostume(sysDataSlotOf(character), value);
}
std::int32_t getCurrentAccHead(std::int32_t character) {
    return getSlotAccHead(sysDataSlotOf(character));
}
void setCurrentAccHead(std::int32_t character, std::int32_t value) {
    setSlotAccHead(sysDataSlotOf(character), value);
}
std::int32_t getCurrentAccFace(std::int32_t character) {
    return getSlotAccFace(sysDataSlotOf(character));
}
void setCurrentAccFace(std::int32_t character, std::int32_t value) {
    setSlotAccFace(sysDataSlotOf(character), value);
}

std::uint8_t getNewCostumeFlag() { return g_systemData.newCostumeFlag; }
std::uint8_t isCostumeOpen() { return g_systemData.openCostume; }
void setCostumeOpen(std::uint8_t value) { g_systemData.openCostume = value; }

// Goes through all groups in turn and collects whether any of them changed. A second call with the
// same playthrough returns false.
bool mergeUnlocksIntoSystemData() {
    SystemDataRecord& d = g_systemData;
    bool changed = false;

    const UnlockSetsBlock& sets = unlockSetsBlock();
    // The results are joined with |= and not with a short-circuiting ||, so every group is merged
    // even after an earlier one has reported a change.
    changed |= sysDataMergeBits(d.ipu, sets.ipu, kSystemIpuBytes, kSystemIpuBits);
    changed |= sysDataMergeBits(d.bgm, sets.bgm, kSystemBgmBytes, kSystemBgmBits);
    changed |= sysDataMergeBits(d.movie, sets.movie, kSystemMovieBytes, kSystemMovieBits);
    changed |= sysDataMergeBits(d.buc, sets.buc, kSystemBucBytes, kSystemBucBits);

    for (std::int32_t e = 0; e < kSystemEventCount; ++e) {
        // Stores a plain 1, and asks the playthrough just for events not recorded yet.
        if (d.eventData[e] == 0 && isEventExecuted(e)) {
            d.eventData[e] = 1;
            changed = true;
        }
    }
    for (std::int32_t f = 0; f < kSystemEventFlagCount; ++f) {
        const std::int32_t value = getEventFlag(f);
        // Event flags are numbers, not switches, so the highest value reached is kept: 6 stays 6
        // when the playthrough has 2.
        if (value > d.eventFlag[f]) {
            d.eventFlag[f] = value;
            changed = true;
        }
    }

    const KnowledgeBlock& k = userDataKnowledge();
    changed |= sysDataMergeMax(d.item, k.item, kSystemItemCount);
    changed |= sysDataMergeMax(d.recipe, k.recipe, kSystemRecipeCount);
    changed |= sysDataMergeMax(d.book, k.book, kSystemBookCount);
    changed |= sysDataMergeMax(d.monster, k.monster, kSystemMonsterCount);
    changed |= sysDataMergeMax(d.fieldMap, k.fieldMap, kSystemFieldMapCount);
    changed |= sysDataMergeMax(d.potential, k.potential, kSystemTraitCount);
    changed |= sysDataMergeMax(d.eff, k.eff, kSystemEffectCount);

    const RecipeIdeaCopy& ideas = userDataRecipeIdea();
    changed |= sysDataMergeMax(d.ideaGroupState, ideas.groupStates, kSystemIdeaGroupCount);
    changed |= sysDataMergeMax(d.ideaRecipeState, ideas.ideaStates, kSystemIdeaRecipeCount);
    changed |= sysDataMergeMax(d.ideaBonusState, ideas.bonusStates, kSystemIdeaBonusCount);
    changed |= sysDataMergeMax(d.ideaBonusParam, ideas.bonusParam, kSystemIdeaParamCount);

    for (std::int32_t m = 0; m < kSystemPartyCount; ++m) {
        // Membership is remembered once gained; a member who has since left the party keeps the 1.
        if (d.party[m] < 1 && isMemberInParty(m)) {
            d.party[m] = 1;
            changed = true;
        }
    }

    const MixStateBlock& mix = userDataMix();
    // The effects form a two-dimensional array, so each recipe's row of 10 slots is merged as its
    // own array.
    for (std::int32_t r = 0; r < kSystemRecipeCount; ++r)
        changed |= sysDataMergeMax(d.recipeEffectFound[r], mix.recipeEffectFound[r],
                                   kSystemRecipeEffectSlots);
    return changed;
}
