// The evaluator's progress conditions: events and flags, knowledge, player values, money, quests,
// the calendar, the platform, and the conditions that never hold.
#include <cstdint>
#include <limits>

#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_condition_descriptors.h"
#include "event/trigger/event_condition_families.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/mix_state.h"
#include "save/state/quest_state.h"
#include "save/state/shop_state.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"

namespace event_condition_progress {

// The three comparisons of an _MT / _LT / _EQ family, in opcode order; both bounds inclusive.
enum class Compare { AtLeast, AtMost, Equal };

template <typename T>
bool compareWith(T value, T operand, Compare how) {
    switch (how) {
        case Compare::AtLeast:
            return value >= operand;
        case Compare::AtMost:
            return value <= operand;
        case Compare::Equal:
            return value == operand;
    }
    return false;
}

// The comparison of opcode in the family that begins at first.
Compare compareOf(std::int32_t opcode, std::int32_t first) {
    return static_cast<Compare>(opcode - first);
}

bool inFamily(std::int32_t opcode, std::int32_t first) {
    return opcode >= first && opcode < first + 3;
}

bool within(std::int32_t index, std::int32_t count) { return index >= 0 && index < count; }

// The day number of a (year, month, day) operand triple; a date before the first day is day 0.
std::int64_t dayOf(const std::int32_t* triple) {
    const std::int32_t day = eventCheckDayNumber(triple[0], triple[1], triple[2]);
    return day < 0 ? 0 : day;
}

// lo <= value <= hi, where a range with lo above hi wraps round a cycle of the given length.
bool inCyclicRange(std::int64_t value, std::int64_t lo, std::int64_t hi, std::int64_t cycle) {
    if (lo > hi) {
        value += cycle;
        hi += cycle;
    }
    return lo <= value && value <= hi;
}

std::int32_t synthesisLevelsAtTen() {
    std::int32_t count = 0;
    for (std::int32_t recipe = 0; recipe < kKnowledgeRecipes; ++recipe) {
        if (userDataKnowledge().recipe[recipe] == 10) ++count;
    }
    return count;
}

// A knowledge family's value of index w1; false when w1 lies outside its table.
bool knowledgeValue(std::int32_t opcode, std::int32_t index, std::int32_t& value) {
    if (inFamily(opcode, 0x7000002B)) {
        if (!within(index, kKnowledgeItems)) return false;
        value = getItemKnowledge(index);
    } else if (inFamily(opcode, 0x7000002E)) {
        if (!within(index, kKnowledgeItems)) return false;
        value = getRecipeKnowledgeOfItem(index);
    } else if (inFamily(opcode, 0x70000031)) {
        if (!within(index, kKnowledgeFieldMaps)) return false;
        value = getFieldMapKnowledge(index);
    } else if (inFamily(opcode, 0x70000034)) {
        if (!within(index, kKnowledgeAreas)) return false;
        value = getAreaKnowledgeMax(index);
    } else {
        if (!within(index, kKnowledgeMonsters)) return false;
        value = getMonsterKnowledge(index);
    }
    return true;
}

std::int32_t playerParam(std::int32_t kind) {
    if (kind == 0) return getMoney();
    if (kind == 1) return getMixLevel(0);
    return std::numeric_limits<std::int32_t>::min();
}

bool neverHolds(std::int32_t opcode) {
    switch (opcode) {
        case 0x70000041:
        case 0x70000042:
        case 0x70000043:
        case 0x70000044:
        case 0x70000045:
        case 0x7000004C:
        case 0x70000069:
        case 0x70000074:
        case 0x70000075:
        case 0x70000076:
        case 0x70000077:
        case 0x70000078:
        case 0x70000089:
        case 0x7000008A:
        case 0x7000008B:
        case 0x70000096:
        case 0x70000097:
        case 0x70000098:
            return true;
        default:
            break;
    }
    return (opcode >= 0x7000004F && opcode <= 0x70000062) ||
           (opcode >= 0x70000065 && opcode <= 0x70000067) ||
           (opcode >= 0x7000007C && opcode <= 0x7000007E) ||
           (opcode >= 0x70000083 && opcode <= 0x70000088) ||
           (opcode >= 0x7000008C && opcode <= 0x7000008E);
}

// The test of a progress opcode whose operands are all present.
bool evaluate(const std::int32_t* w, std::int32_t eventIndex) {
    const std::int32_t opcode = w[0];
    const std::int64_t today = getCalendarDay();

    if (inFamily(opcode, 0x70000022)) {
        if (!isEventExecuted(w[1])) return false;
        std::int64_t apart =
            static_cast<std::int64_t>(getBattleCount()) - getEventBattleStamp(w[1]);
        if (apart < 0) apart = -apart;
        return compareWith<std::int64_t>(apart, w[2], compareOf(opcode, 0x70000022));
    }
    if (inFamily(opcode, 0x70000025)) {
        if (!isEventExecuted(w[1])) return false;
        return compareWith<std::int64_t>(today - getEventDate(w[1]).day, w[2],
                                         compareOf(opcode, 0x70000025));
    }
    if (inFamily(opcode, 0x70000028))
        return compareWith(getEventFlag(w[1]), w[2], compareOf(opcode, 0x70000028));
    if (opcode >= 0x7000002B && opcode <= 0x70000039) {
        const std::int32_t first = 0x7000002B + (opcode - 0x7000002B) / 3 * 3;
        std::int32_t value = 0;
        if (!knowledgeValue(opcode, w[1], value)) return false;
        return compareWith(value, w[2], compareOf(opcode, first));
    }
    if (inFamily(opcode, 0x7000003A))
        return compareWith(playerParam(w[1]), w[2], compareOf(opcode, 0x7000003A));
    if (inFamily(opcode, 0x70000046))
        return compareWith(getQuestPoint(), static_cast<float>(w[1]),
                           compareOf(opcode, 0x70000046));
    if (inFamily(opcode, 0x70000049))
        return compareWith(getNumOfTickets(), w[1], compareOf(opcode, 0x70000049));
    if (inFamily(opcode, 0x70000079)) {
        if (!within(w[1], kBonusValues)) return false;
        return compareWith(getBonusValue(w[1]), w[2], compareOf(opcode, 0x70000079));
    }
    if (inFamily(opcode, 0x70000080))
        return compareWith<std::int64_t>(today, w[1], compareOf(opcode, 0x70000080));

    switch (opcode) {
        case 0x70000020:
            return isEventExecuted(w[1]);
        case 0x70000021:
            return !isEventExecuted(w[1]);
        case 0x70000063:
            return eventScriptFileExists(w[1]);
        case 0x70000064:
            return !eventScriptFileExists(w[1]);
        case 0x70000068:
            return eventIndex == -1;
        case 0x70000094:
            return learnedRecipeIdeaCount() >= w[1];
        case 0x70000095:
            return synthesisLevelsAtTen() >= w[1];
        case 0x7000006A:
            return getMoney() >= w[1];
        case 0x7000006B:
            return getMoney() <= w[1];
        case 0x7000006D: {
            // The saved total of the shop's kind; an unknown shop or a kind the save has no
            // record for holds nothing.
            const std::int32_t kind = eventShopServices().shopKind(w[1]);
            return within(kind, kShops) && getShopSavedValue(kind) >= w[2];
        }
        case 0x7000003D:
            return today == dayOf(w + 1);
        case 0x7000003E:
            return dayOf(w + 1) <= today && today <= dayOf(w + 4);
        case 0x7000003F:
            return today <= dayOf(w + 1);
        case 0x70000040:
            return today >= dayOf(w + 1);
        case 0x70000092:
            return inCyclicRange(getTimeZone(), w[1], w[2], kTimeZones);
        case 0x70000093:
            return inCyclicRange(getCalendarDate().weekday, w[1], w[2], 5);
        case 0x70000099:
            return true;
        default:
            return false;
    }
}

// The opcodes of these families; the map, item and character conditions among them (0x4D,
// 0x4E, 0x6C, 0x73, 0x8F..0x91) are the world family's, and 0x7F is unused.
bool isProgressOpcode(std::int32_t opcode) {
    if (opcode == 0x7000004D || opcode == 0x7000004E || opcode == 0x7000007F) return false;
    return (opcode >= 0x70000020 && opcode <= 0x7000006B) || opcode == 0x7000006D ||
           (opcode >= 0x70000074 && opcode <= 0x7000008E) ||
           (opcode >= 0x70000092 && opcode <= 0x70000099);
}

}  // namespace event_condition_progress

bool testProgressCondition(const EventTriggerParam&, const std::int32_t* words,
                           std::int32_t wordCount, std::int32_t eventIndex, bool& result) {
    if (words == nullptr || wordCount < 1) return false;
    const std::int32_t opcode = words[0];
    if (!event_condition_progress::isProgressOpcode(opcode)) return false;
    const EventConditionDescriptor* descriptor = getConditionDescriptor(opcode);
    if (descriptor == nullptr) return false;
    // A condition cut short reads nothing and does not hold.
    result = wordCount >= descriptor->wordCount && !event_condition_progress::neverHolds(opcode) &&
             event_condition_progress::evaluate(words, eventIndex);
    return true;
}
