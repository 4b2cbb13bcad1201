// Reward bundles: the table, its load and the application of the entries.
#include "save/achievement/reward_bundles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"
#include "data/tables/tag_converters.h"
#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/reward_services.h"
#include "save/state/bonus_state.h"
#include "save/state/event_state.h"
#include "save/state/seam_call_log.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "system/files/data/xml_table.h"
#include "system/files/buffered_stream.h"
#include "system/files/file_faults.h"

namespace {

// Loads the reward table and applies its bundles to the save state, such as money, event flags,
// knowledge, party values and items. Loading reads every row as text and then turns entry names
// into kind numbers and parameters into integers; the row position is the bundle number.
// applyBonus logs the bundle, runs its entries in order through bonusApplyEntry and updates the
// player character after each. An entry can name further bundles, so the two functions call each
// other, and a flag per bundle stops cycles. The table has to be loaded first, otherwise a bundle
// is logged but changes nothing.
constexpr std::size_t kBonusKeptLog = 64;
// Read priority of plain table files.
constexpr int kBonusFilePriority = 2;
// Store achievements 0..44 exist.
constexpr std::int32_t kBonusStoreAchievements = 45;
// A recipe book listed by a gift becomes learned.
constexpr std::int32_t kBonusGiftBookLevel = 3;
// Base kinds that always go to the workshop container.
constexpr std::int32_t kBonusContainerBases[] = {0, 7, 8};

// The position in this list is the kind number, so the order must agree with the kind constants.
// The spelling must stay as the table file writes it, including EIRTH, because bonusEntryKindOf
// compares whole strings.
constexpr const char* kBonusEntryNames[kBonusEntryKinds] = {
    "BonusEntry_GetMoney",
    "BonusEntry_Event_Tag_On",
    "BonusEntry_Event_Tag_Off",
    "BonusEntry_Event_Flag_On",
    "BonusEntry_Event_Flag_Add",
    "BonusEntry_Get_Trophy",
    "BonusEntry_Get_Exp",
    "BonusEntry_Get_Mix_Exp",
    "BonusEntry_Get_Bonuses",
    "BonusEntry_Add_Basket",
    "BonusEntry_Add_Work_Point",
    "BonusEntry_Get_Adv_Exp_Rate",
    "BonusEntry_Add_Adv_Lv_Limit",
    "BonusEntry_Add_Friend_Point",
    "BonusEntry_Get_Mix_Exp_Rate",
    "BonusEntry_Get_Recipe",
    "BonusEntry_Get_Mix_Skill",
    "BonusEntry_Get_Mix_Bonus",
    "BonusEntry_Add_Mix_Skill_Level",
    "BonusEntry_Add_Status_ALL",
    "BonusEntry_Add_Status_HP",
    "BonusEntry_Add_Status_MP",
    "BonusEntry_Add_Status_ATK",
    "BonusEntry_Add_Status_DEF",
    "BonusEntry_Add_Status_SPD",
    "BonusEntry_Reduce_FIRE",
    "BonusEntry_Reduce_WATER",
    "BonusEntry_Reduce_WIND",
    "BonusEntry_Reduce_EIRTH",
    "BonusEntry_Reduce_CONDITION",
    "BonusEntry_Add_Power_Crct",
    "BonusEntry_Add_Ap_Crct",
    "BonusEntry_Reduce_Skill_Cost",
    "BonusEntry_Add_Critical_Rate",
    "BonusEntry_Add_Critical_Crct",
    "BonusEntry_Add_Avoid_Crct",
    "BonusEntry_Add_Act_Crct",
    "BonusEntry_Add_Reduct_Crct",
    "BonusEntry_Add_Fire_Dmg",
    "BonusEntry_Add_Water_Dmg",
    "BonusEntry_Add_Wind_Dmg",
    "BonusEntry_Add_Earth_Dmg",
    "BonusEntry_Add_Death_Avoid",
    "BonusEntry_Add_Probability_Crct",
    "BonusEntry_Add_Poison",
    "BonusEntry_Add_Death",
    "BonusEntry_Add_Darkness",
    "BonusEntry_Add_Weak",
    "BonusEntry_Add_Slow",
    "BonusEntry_Add_Exp_Rate",
    "BonusEntry_Add_Money_Rate",
    "BonusEntry_Add_Drop_Rate",
    "BonusEntry_Add_Item_Slot",
    "BonusEntry_Reduce_Collect_Time",
    "BonusEntry_Reduce_Move_Time",
    "BonusEntry_Refresh_Gimmick",
    "BonusEntry_Rec_Move_Fatigue",
    "BonusEntry_Add_Sell_Cost",
    "BonusEntry_Reduce_Buy_Cost",
    "BonusEntry_GetGift",
    "BonusEntry_Get_Explore_Equip",
    "BonusEntry_Init_Achievement",
};

// One row as the file holds it: every column as text.
struct BonusRowText {
    std::string name, text, message;
    std::string entry1, entry2, entry3, entry4, entry5;
    std::string p11, p12, p13, p21, p22, p23, p31, p32, p33, p41, p42, p43, p51, p52, p53;
};

using BonusTextColumn = std::string BonusRowText::*;
// Pointers to members let the loops reach the numbered text columns by entry and parameter index.
constexpr BonusTextColumn kBonusEntryColumns[kBonusBundleEntries] = {
    &BonusRowText::entry1, &BonusRowText::entry2, &BonusRowText::entry3, &BonusRowText::entry4,
    &BonusRowText::entry5};
constexpr BonusTextColumn kBonusParamColumns[kBonusBundleEntries][kBonusEntryParams] = {
    {&BonusRowText::p11, &BonusRowText::p12, &BonusRowText::p13},
    {&BonusRowText::p21, &BonusRowText::p22, &BonusRowText::p23},
    {&BonusRowText::p31, &BonusRowText::p32, &BonusRowText::p33},
    {&BonusRowText::p41, &BonusRowText::p42, &BonusRowText::p43},
    {&BonusRowText::p51, &BonusRowText::p52, &BonusRowText::p53}};

void bonusDeclareColumns(vantor::VNXMLTableReader<BonusRowText>& reader) {
    using vantor::XML_FIELD_STRING;
    auto& c = reader.fields;
    c.add<XML_FIELD_STRING>(&BonusRowText::name, "Name");
    c.add<XML_FIELD_STRING>(&BonusRowText::text, "Text");
    c.add<XML_FIELD_STRING>(&BonusRowText::message, "Message");
    char column[32];
    for (int e = 0; e < kBonusBundleEntries; ++e) {
        std::snprintf(column, sizeof column, "BonusEntry%d", e + 1);
        c.add<XML_FIELD_STRING>(kBonusEntryColumns[e], column);
        for (int p = 0; p < kBonusEntryParams; ++p) {
            // Indices count from 0 and column names from 1: e = 1 and p = 2 give Entry2Prm3, which
            // fills p23.
            std::snprintf(column, sizeof column, "Entry%dPrm%d", e + 1, p + 1);
            c.add<XML_FIELD_STRING>(kBonusParamColumns[e][p], column);
        }
    }
}

// Takes the row by reference and moves its three long texts out, so the source row must not be
// used for them afterwards. An entry whose name is empty or unknown gets kind -1 and later has no
// effect.
BonusRow bonusConvertRow(BonusRowText& text) {
    BonusRow row;
    row.name = std::move(text.name);
    row.text = std::move(text.text);
    row.message = std::move(text.message);
    for (int e = 0; e < kBonusBundleEntries; ++e) {
        BonusEntry& entry = row.entries[e];
        entry.kind = bonusEntryKindOf(text.*kBonusEntryColumns[e]);
        for (int p = 0; p < kBonusEntryParams; ++p)
            entry.prm[p] = vantor::tagValueFromString((text.*kBonusParamColumns[e][p]).c_str());
    }
    return row;
}

std::vector<std::int32_t>& bonusLog() {
    static std::vector<std::int32_t> log;
    return log;
}

// The bundles on the current chain of nested applications.
bool g_bonusApplying[kBonusBundles] = {};

// Running totals of the HP and MP entries within one bundle; a nested bundle starts its own from
// 0.
struct BonusHealSums {
    std::int32_t hp = 0;
    std::int32_t mp = 0;
};

// Two's-complement wrap, as a 32-bit word adds.
std::int32_t bonusWrapAdd(std::int32_t a, std::int32_t b) {
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++. For
    // example 2147483647 + 1 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// An index outside the value array is ignored; inside it the sum wraps on overflow and is not held
// to a limit.
void bonusAddValue(std::int32_t i, std::int32_t v) {
    if (i < 0 || i >= kBonusValues) return;
    std::int32_t& value = userDataPartyValues().bonus[i];
    value = bonusWrapAdd(value, v);
}

// The party level cap rose: members whose experience now reaches a higher level take it and
// recover fully.
void bonusLevelRoster() {
    std::vector<vantor::PartyMember*> members;
    vantor::collectRosterMembers(members);
    for (vantor::PartyMember* member : members) {
        // Members who gain no level are passed over, so that a raised cap alone does not restore
        // them.
        if (member == nullptr || !member->canLevelUp()) continue;
        member->addExp(nullptr, false);
        member->restoreAll();
    }
}

// Slot -1 means all slots, and any other slot outside the array is ignored. The amount is cut to
// its low byte and the sum wraps at 256: 200 + 100 becomes 44, and an amount of -1 is added as
// 255, which lowers 10 to 9.
void bonusReduceCollectTime(std::int32_t slot, std::int32_t amount) {
    const auto add = static_cast<std::uint8_t>(amount & 0xff);
    std::uint8_t* bytes = userDataBonus().collectTimeBonus;
    if (slot == -1) {
        for (std::int32_t i = 0; i < kCollectTimeBonuses; ++i)
            bytes[i] = static_cast<std::uint8_t>(bytes[i] + add);
    } else if (slot >= 0 && slot < kCollectTimeBonuses) {
        bytes[slot] = static_cast<std::uint8_t>(bytes[slot] + add);
    }
}

// Applies one entry. The long run of plain party values is handled by arithmetic on the kind, the
// rest by the switch. heal belongs to the calling applyBonus and collects HP and MP amounts for
// bonusHealPlayer.
void bonusApplyEntry(const BonusEntry& entry, BonusHealSums& heal) {
    const std::int32_t p1 = entry.prm[0];
    const std::int32_t p2 = entry.prm[1];
    const std::int32_t kind = entry.kind;
    if (kind >= kBonusAddStatusHp && kind <= kBonusAddDropRate) {
        // Kinds in this run lie in the same order as the party values, 16 apart: by its place in
        // the name list HP is kind 20 and lands in value 4, the drop rate is kind 51 and lands in
        // value 35. Inserting a kind in between would shift every later value.
        bonusAddValue(kind - 16, p1);
        if (kind == kBonusAddStatusHp) heal.hp = bonusWrapAdd(heal.hp, p1);
        if (kind == kBonusAddStatusMp) heal.mp = bonusWrapAdd(heal.mp, p1);
        return;
    }
    switch (kind) {
        case kBonusGetMoney:
            addMoney(p1, false);
            break;
        case kBonusEventTagOn:
        case kBonusEventTagOff:
            setEventExecuted(p1, kind == kBonusEventTagOn);
            break;
        case kBonusEventFlagOn:
            setEventFlag(p1, p2);
            break;
        case kBonusEventFlagAdd:
            addEventFlag(p1, p2);
            break;
        case kBonusGetTrophy:
            if (p1 >= 0 && p1 < kBonusStoreAchievements) AchievementBridge::unlock(p1);
            break;
        case kBonusGetExp:
            // A negative amount counts as 0, so an entry can never take experience away.
            addBattleExpBonus(std::max(p1, 0));
            break;
        case kBonusGetMixExp:
            addMixExpBonus(std::max(p1, 0));
            break;
        case kBonusGetBonuses:
            // All three parameters can name a bundle, and -1 marks an unused one. A nested bundle
            // runs to its end, with its own healing, before the next one starts.
            for (const std::int32_t nested : entry.prm) {
                if (nested != -1) applyBonus(nested);
            }
            break;
        case kBonusAddBasket:
            // A negative capacity would leave the basket unusable.
            if (p1 >= 0) vantor::itemBasket().setCapacity(p1);
            break;
        case kBonusGetAdvExpRate:
            bonusAddValue(1, p1);
            break;
        case kBonusAddAdvLvLimit:
            // The cap has to be raised before the roster is checked, since canLevelUp is asked
            // under the new cap.
            bonusAddValue(2, p1);
            bonusLevelRoster();
            break;
        case kBonusGetMixExpRate:
            bonusAddValue(3, p1);
            break;
        case kBonusGetRecipe:
            setBookKnowledge(p1, p2, false);
            break;
        case kBonusGetMixSkill:
            if (p1 == 0) raiseBonusSkill(0);
            break;
        case kBonusAddMixSkillLevel:
            // Past the skill's cap further raises change nothing.
            if (p1 == 0) {
                // A p2 of 0 or less raises nothing, and the bound keeps a very large p2 from
                // looping for long.
                for (std::int32_t n = 0; n < std::min(p2, kBonusSkillMax); ++n) raiseBonusSkill(0);
            }
            break;
        case kBonusAddStatusAll:
            // Values 4 to 13 are the ones that the ten single entries from HP to CONDITION write.
            // Unlike the single HP and MP entries, this one adds nothing to heal.
            for (std::int32_t i = 4; i <= 13; ++i) bonusAddValue(i, p1);
            break;
        case kBonusReduceCollectTime:
            bonusReduceCollectTime(p1, p2);
            break;
        case kBonusRefreshGimmick:
            rewardServices().refreshAllGimmicks();
            break;
        case kBonusRecMoveFatigue:
        case kBonusAddSellCost:
        case kBonusReduceBuyCost:
            // These three kinds also follow each other, but with an offset of 17: kind 56 lands in
            // value 39, 57 in 40 and 58 in 41.
            bonusAddValue(kind - 17, p1);
            break;
        case kBonusGetGift:
            giveGiftBundle(p1);
            break;
        case kBonusInitAchievement:
            // The range check comes first because the index is taken straight from the table text.
            if (p1 >= 0 && p1 < kAchievementCount) resetAchievementRecord(p1);
            break;
        // Kind -1 and kinds without a case of their own end here and change nothing.
        default:
            break;
    }
}

// After every entry the player character recomputes and heals by the sums so far.
void bonusHealPlayer(const BonusHealSums& heal) {
    vantor::PartyMember* player = getPartyData(getPlayerCharaId());
    if (player == nullptr) return;
    // The parameters are recomputed first so that healing works on the values the entry has just
    // changed. As the sums are kept for the whole bundle, an HP entry of 10 in first place calls
    // healHp(10) after each of the five entries.
    player->recalcParams();
    player->healHp(heal.hp);
    player->healMp(heal.mp);
}

}  // namespace

const char* bonusEntryKindName(std::int32_t kind) {
    return kind >= 0 && kind < kBonusEntryKinds ? kBonusEntryNames[kind] : nullptr;
}

std::int32_t bonusEntryKindOf(const std::string& name) {
    if (name.empty()) return -1;
    for (std::int32_t kind = 0; kind < kBonusEntryKinds; ++kind) {
        if (name == kBonusEntryNames[kind]) return kind;
    }
    return -1;
}

std::vector<BonusRow>& bonusTable() {
    static std::vector<BonusRow> table;
    return table;
}

bool loadBonusTableText(const char* text, std::size_t length) {
    std::vector<BonusRow>& table = bonusTable();
    // Clearing comes before parsing, so a failed load leaves an empty table and not the old one. A
    // null text also returns false.
    table.clear();
    vantor::VNXMLTableReader<BonusRowText> reader;
    bonusDeclareColumns(reader);
    std::vector<BonusRowText> texts;
    if (text == nullptr || !reader.parse(text, length, texts)) return false;
    table.reserve(texts.size());
    for (BonusRowText& row : texts) table.push_back(bonusConvertRow(row));
    return true;
}

bool loadBonusTable() {
    bonusTable().clear();
    std::string path("ROOT:");
    path += kBonusTableFile;
    vantor::VNBufferedFileInputStreamMemory stream;
    // The size and data are checked before the parse, so an empty file is reported in the same way
    // as one that cannot be opened.
    if (stream.open(path.c_str(), 0, kBonusFilePriority, 0) && stream.getData() != nullptr &&
        stream.getSize() != 0 &&
        loadBonusTableText(reinterpret_cast<const char*>(stream.getData()), stream.getSize()))
        return true;
    vantor::reportUnreadableFile("reward table", path.c_str(), vantor::FileFault::refused);
    return false;
}

void releaseBonusTable() {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<BonusRow>().swap(bonusTable());
    // The log lives in the same heap: it goes with the table at shut-down.
    clearAppliedBonuses();
}

// Numbers outside the bundle range are dropped before anything is logged. Bundles in range are
// logged even when the table has no such row or the bundle is already running, so the log shows
// requests, not completed rewards.
void applyBonus(std::int32_t bundle) {
    if (bundle < 0 || bundle >= kBonusBundles) return;
    std::vector<std::int32_t>& log = bonusLog();
    // The log keeps the newest 64 requests; the 65th pushes out the oldest.
    if (log.size() >= kBonusKeptLog) log.erase(log.begin());
    log.push_back(bundle);
    recordSeamCall("applyBonus", bundle);

    const std::vector<BonusRow>& table = bonusTable();
    // If bundle 5 names 6 and 6 names 5 again, the inner 5 is logged and then returns here, which
    // ends the cycle. The flag covers only the current chain, so the same bundle can be applied
    // again later.
    if (static_cast<std::size_t>(bundle) >= table.size() || g_bonusApplying[bundle]) return;
    g_bonusApplying[bundle] = true;
    // The loop works on a copy, so it does not depend on the table staying in place while the
    // entries run.
    BonusEntry entries[kBonusBundleEntries];
    std::copy(std::begin(table[static_cast<std::size_t>(bundle)].entries),
              std::end(table[static_cast<std::size_t>(bundle)].entries), entries);
    BonusHealSums heal;
    for (const BonusEntry& entry : entries) {
        bonusApplyEntry(entry, heal);
        bonusHealPlayer(heal);
    }
    // Without this the bundle would count as running for good and could not be applied a second
    // time.
    g_bonusApplying[bundle] = false;
}

// Expands a gift into items and recipe books through the reward services, and gives nothing when
// they return false.
void giveGiftBundle(std::int32_t gift) {
    std::vector<vantor::ItemInstance> items;
    std::vector<std::int32_t> books;
    if (!rewardServices().giveTemplateItem(gift, items, books)) return;
    vantor::ItemContainer& container = vantor::itemContainer();
    for (const vantor::ItemInstance& item : items) {
        const std::int32_t base = vantor::ItemData::getItemBase(item.itemId);
        const bool containerOnly =
            std::find(std::begin(kBonusContainerBases), std::end(kBonusContainerBases), base) !=
            std::end(kBonusContainerBases);
        // The free slots are asked again for each item, since an earlier one may have taken the
        // last slot. Base kinds 0, 7 and 8 go to the container even when none is free; other items
        // then go to the ghost box.
        if (containerOnly || container.freeSlots() > 0) {
            container.add(item, 1, true);
        } else {
            vantor::itemBoxGhost().add(item, 1, true);
        }
    }
    for (const std::int32_t book : books) setBookKnowledge(book, kBonusGiftBookLevel, false);
}

// Returns the live log, oldest request first, so its contents change with the next applyBonus;
// copy it to keep a snapshot.
const std::vector<std::int32_t>& appliedBonuses() { return bonusLog(); }

void clearAppliedBonuses() { std::vector<std::int32_t>().swap(bonusLog()); }
