// One of the nine party characters: level, experience, 108 parameter words (current HP, MP, LP,
// then the base, bonus and final blocks of 35 stats), four equipment and five battle-item
// slots, marks and counters, with the recalculation of its stats and its skill queries. The nine
// records live in the save data (partySaveServices().partyData). Game thread; only
// recalcParams takes the member's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "data/items/item_use_effects.h"
#include "system/lock/spin_lock.h"

namespace vantor {

constexpr std::int32_t kPartyStats = 35;
constexpr std::int32_t kPartyParams = 108;
constexpr std::int32_t kPartyItemSlots = 9;
// Parameter numbers of stat p in the three blocks.
constexpr std::int32_t partyBaseParam(std::int32_t p) { return 3 + p; }
constexpr std::int32_t partyBonusParam(std::int32_t p) { return 38 + p; }
constexpr std::int32_t partyFinalParam(std::int32_t p) { return 73 + p; }

class PartyMember {
public:
    // Level 1, exp 0, empty slots, the words and marks after the slots 0, a free lock.
    PartyMember();
    // Copies every field; the copy has a free lock of its own (previews work on copies).
    PartyMember(const PartyMember& other);
    PartyMember& operator=(const PartyMember& other);

    // Set-up: level 0, exp 0, the member's initial row, marks cleared, addExp, full HP/MP/LP,
    // recalcParams.
    void initMember(std::int32_t index);
    // Empties the nine item slots.
    void destroyItemSlots();

    // Parameters (n outside 0..107: get -1, set/add 0 without effect).
    std::int32_t getParam(std::int32_t n) const;
    // Write n, then clamp current HP/MP/LP for n 0..2; the final maximum for n 0..2, else v.
    std::int32_t setParam(std::int32_t n, std::int32_t v);
    std::int32_t addParam(std::int32_t n, std::int32_t v);
    // Only n 38..45: params[n] += v, no recalculation.
    void addBonusParam(std::int32_t n, std::int32_t v);
    void restoreAll();
    void healHp(std::int32_t v);
    void healMp(std::int32_t v);
    void healLp(std::int32_t v);
    void setHp(std::int32_t v);
    void setMp(std::int32_t v);
    void setLp(std::int32_t v);
    // HP changed by x percent of final HP (single precision), held in 1..final HP.
    void damageHpPercent(float x);
    bool isHpFull() const;
    bool isHpMpFull() const;
    void copyBaseToFinal();
    // The final block from base, bonus, equipment, player bonuses, passives, converts,
    // proportions and clamps.
    void recalcParams();

    // Level and experience.
    void gainExp(std::int32_t v);
    // Level := what the experience reaches; newSkills (may be null) receives the skills it
    // opens; returns the rise.
    std::int32_t addExp(std::vector<std::int32_t>* newSkills, bool uncapped);
    void applyLevelStats();
    void setLevel(std::int32_t level);
    void setExp(std::int32_t v);
    static std::int32_t expForLevel(std::int32_t level);
    std::int32_t expToNext() const;
    std::int32_t levelsGainedWith(std::int32_t v) const;
    bool canLevelUp() const;
    bool canLevelUpWith(std::int32_t v) const;
    bool atLevelCap() const;
    bool unlocksSkillWith(std::int32_t v) const;
    void collectNewSkills(std::vector<std::int32_t>& list, std::int32_t level) const;
    // Provisional least form: appends the skill ids of the available rows of the member's list,
    // in row order.
    void collectSkills(std::vector<std::int32_t>& list) const;

    // Items (slots 0..8; for index 0 also 9..13, the shared slots 0..4).
    ItemInstance* getItemSlot(std::int32_t s);
    const ItemInstance* getItemSlot(std::int32_t s) const;
    std::int32_t itemIdInSlot(std::int32_t s) const;
    bool hasItemInSlot(std::int32_t s) const;
    // Replaces slot s (null clears it) and recalculates; returns the old item. For index 0 and
    // s 9..13 swaps with the shared slot; otherwise returns newItem (or an empty record).
    ItemInstance setItemSlot(std::int32_t s, const ItemInstance* newItem);
    std::int32_t findItemSlot(std::int32_t itemId) const;
    bool hasItem(std::int32_t itemId) const;
    bool hasItemEffect(std::int32_t effect) const;
    void clearUsedUpItems();
    void recordEquipmentKnowledge() const;
    void accessoryEffectValues(std::int32_t kind, std::int32_t& out1, std::int32_t& out2) const;
    std::int32_t sumEquipLevels() const;
    std::int32_t sumEquipTraitLevels() const;

    // Marks and counters.
    bool setJoined(bool b);
    bool markJoined() { return setJoined(true); }
    void setNewMark(bool b) { newMark = b ? 1 : 0; }
    std::int32_t getFieldCounter() const { return fieldCounter; }
    void addFieldCounter(std::int32_t v);
    std::int32_t getIndex() const;
    std::int32_t rawIndex() const { return index; }

    // Skill queries over the member's list and equipment (party_member_skills.cpp).
    bool isSkillAvailable(std::int32_t row) const;
    std::int32_t skillIdAt(std::int32_t row) const;
    std::int32_t skillRowOf(std::int32_t skill) const;
    bool isSkillRowValid(std::int32_t row) const;
    static bool isCommandRow(std::int32_t row);
    std::int32_t skillMpCost(std::int32_t row) const;
    std::int32_t rowWaitTime(std::int32_t row) const;
    void skillInfo(std::int32_t row, std::int32_t out[3], std::int32_t skill) const;
    void skillEffects(std::int32_t row, std::vector<UseEffectRecord>& list,
                      std::int32_t skill) const;
    std::int32_t firstSkillWithAction(std::int32_t kind) const;
    std::int32_t firstSkillActionValue(std::int32_t kind, std::int32_t k) const;
    std::int32_t sumActionValue(std::int32_t kind, std::int32_t k) const;
    std::int32_t sumActionValueKeyed(std::int32_t kind, std::int32_t key) const;
    void collectActionMaps(ActionValueMap& maps, std::int32_t kind) const;
    std::int32_t sumTraitValue(std::int32_t kind) const;
    bool hasAction(std::int32_t kind) const;
    bool itemsHaveAction(std::int32_t kind) const;
    bool skillsHaveAction(std::int32_t kind) const;
    bool hasTrait(std::int32_t trait) const;
    bool itemsHaveTraitKind(std::int32_t kind) const;
    void collectAttackAttributes(std::vector<std::int32_t>& list) const;
    void collectDefenceAttributes(std::vector<std::int32_t>& list) const;
    void collectEquipGrantedEffects(std::vector<UseEffectRecord>& list) const;
    void collectTurnEffects(std::vector<std::int32_t>& list) const;
    static std::int32_t extraBattleValue() { return 0; }

    std::int32_t index = 0;
    std::int32_t level = 1;
    std::int32_t exp = 0;
    std::int32_t params[kPartyParams] = {};
    ItemInstance items[kPartyItemSlots];
    std::int32_t reserved = 0;
    std::int32_t levelsGained = 0;
    std::int32_t fieldCounter = 0;
    std::uint8_t newMark = 0;
    std::uint8_t joined = 0;
    SpinLock lock{10, 0};
};

// i for 0..8, else -1.
std::int32_t partyIndexOrNone(std::int32_t i);
// i when below 9 as unsigned, else -1.
std::int32_t partyIndexValid(std::int32_t i);

}  // namespace vantor
