// Reward bundles: named rows of up to five reward entries (money, event marks and flags, bonus
// experience, store achievements, gifts, the basket size and the permanent bonus values), read
// once at start-up from the plain XML table "Saves/bonus/Bonus.xml" and applied when an
// achievement unlocks. A bundle's number is its row; numbers 0..92 can be applied. An entry of
// kind 8 applies further bundles, each completely before the next entry; a bundle already being
// applied further up that chain is not applied again. The table is filled on the loading thread
// before any game mode runs; afterwards only the game thread applies bundles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::int32_t kBonusBundles = 93;
constexpr std::int32_t kBonusBundleEntries = 5;
constexpr std::int32_t kBonusEntryParams = 3;
constexpr std::int32_t kBonusEntryKinds = 62;

// Entry kinds, in the order of their names in the file.
enum BonusEntryKind : std::int32_t {
    kBonusGetMoney,
    kBonusEventTagOn,
    kBonusEventTagOff,
    kBonusEventFlagOn,
    kBonusEventFlagAdd,
    kBonusGetTrophy,
    kBonusGetExp,
    kBonusGetMixExp,
    kBonusGetBonuses,
    kBonusAddBasket,
    kBonusAddWorkPoint,
    kBonusGetAdvExpRate,
    kBonusAddAdvLvLimit,
    kBonusAddFriendPoint,
    kBonusGetMixExpRate,
    kBonusGetRecipe,
    kBonusGetMixSkill,
    kBonusGetMixBonus,
    kBonusAddMixSkillLevel,
    kBonusAddStatusAll,
    kBonusAddStatusHp,
    kBonusAddStatusMp,
    kBonusAddStatusAtk,
    kBonusAddStatusDef,
    kBonusAddStatusSpd,
    kBonusReduceFire,
    kBonusReduceWater,
    kBonusReduceWind,
    kBonusReduceEarth,
    kBonusReduceCondition,
    kBonusAddPowerCrct,
    kBonusAddApCrct,
    kBonusReduceSkillCost,
    kBonusAddCriticalRate,
    kBonusAddCriticalCrct,
    kBonusAddAvoidCrct,
    kBonusAddActCrct,
    kBonusAddReductCrct,
    kBonusAddFireDmg,
    kBonusAddWaterDmg,
    kBonusAddWindDmg,
    kBonusAddEarthDmg,
    kBonusAddDeathAvoid,
    kBonusAddProbabilityCrct,
    kBonusAddPoison,
    kBonusAddDeath,
    kBonusAddDarkness,
    kBonusAddWeak,
    kBonusAddSlow,
    kBonusAddExpRate,
    kBonusAddMoneyRate,
    kBonusAddDropRate,
    kBonusAddItemSlot,
    kBonusReduceCollectTime,
    kBonusReduceMoveTime,
    kBonusRefreshGimmick,
    kBonusRecMoveFatigue,
    kBonusAddSellCost,
    kBonusReduceBuyCost,
    kBonusGetGift,
    kBonusGetExploreEquip,
    kBonusInitAchievement,
};

struct BonusEntry {
    std::int32_t kind = -1;  // -1: no entry
    std::int32_t prm[kBonusEntryParams] = {-1, -1, -1};
};

struct BonusRow {
    std::string name;
    BonusEntry entries[kBonusBundleEntries];
    std::string text;     // shown with the bundle
    std::string message;  // shown with the bundle
};

// The file's name under "ROOT:".
constexpr const char* kBonusTableFile = "Saves/bonus/Bonus.xml";

// The entry kind's name in the file ("BonusEntry_GetMoney" ...); null outside 0..61.
const char* bonusEntryKindName(std::int32_t kind);
// The kind of an exact name; -1 for an empty name or one not in the list.
std::int32_t bonusEntryKindOf(const std::string& name);

// The bundle rows in file order, empty until loaded.
std::vector<BonusRow>& bonusTable();
// Empties the table, then reads the file and converts every row (entry names to kinds, parameter
// texts through the tag converter); false, the table empty, when the file cannot be read or
// parsed. The start-up loader's step.
bool loadBonusTable();
// Parses XML text as the file's content into the table, as loadBonusTable (tests, fuzzing).
bool loadBonusTableText(const char* text, std::size_t length);
// Empties the table and frees its rows, and the log of applied bundles below.
void releaseBonusTable();

// Applies bundle 0..92; other numbers, and numbers the table has no row for, do nothing.
void applyBonus(std::int32_t bundle);
// The gift of gift template g: its items go to the workshop container (the overflow box when an
// item that may go elsewhere finds the container full), its recipe books become known.
void giveGiftBundle(std::int32_t gift);

// The bundle numbers 0..92 asked for, nested ones included, oldest first (the last 64), for
// tests; each is also noted in the seam call log. Clearing frees the log's storage.
const std::vector<std::int32_t>& appliedBonuses();
void clearAppliedBonuses();
