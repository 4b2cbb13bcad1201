// The event's game-state commands: work flags, executed marks and the store achievement, money,
// items, knowledge, the clock and the calendar. Each finishes at once.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/framework/item_templates.h"
#include "data/items/item_box.h"
#include "data/items/item_instance.h"
#include "event/script/event.h"
#include "event/script/event_command_groups.h"
#include "event/services/event_area_services.h"
#include "save/achievement/achievement_bridge.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/world_state.h"

namespace event_state_commands {
namespace {

// Flags, executed marks, achievement.
constexpr std::int32_t kSetFlag = 0x75000022;
constexpr std::int32_t kSetFlag2 = 0x77130004;
constexpr std::int32_t kAddFlag = 0x75000023;
constexpr std::int32_t kAddFlag2 = 0x77130002;
constexpr std::int32_t kSubtractFlag = 0x77130003;
constexpr std::int32_t kSetAllFlags = 0x77130001;
constexpr std::int32_t kMarkExecuted = 0x75000024;
constexpr std::int32_t kMarkExecuted2 = 0x77120001;
constexpr std::int32_t kUnlockAchievement = 0x75000026;
// Money.
constexpr std::int32_t kAddMoney = 0x75000029;
constexpr std::int32_t kAddMoney2 = 0x77100001;
constexpr std::int32_t kTakeMoney = 0x77100002;
constexpr std::int32_t kSetMoney = 0x77100003;
// Items.
constexpr std::int32_t kGiveTemplate = 0x75000045;
constexpr std::int32_t kGiveTemplate2 = 0x77100004;
constexpr std::int32_t kObtainTemplate = 0x7500005E;
constexpr std::int32_t kRemoveItems = 0x77100005;
constexpr std::int32_t kBasketCapacity = 0x77160006;
constexpr std::int32_t kEmptyBoxes = 0x77160011;
constexpr std::int32_t kRefillUses = 0x77160014;
// Knowledge.
constexpr std::int32_t kItemKnowledge = 0x77140001;
constexpr std::int32_t kBookKnowledge = 0x77140002;
constexpr std::int32_t kMapKnowledge = 0x77140003;
constexpr std::int32_t kAreaMapKnowledge = 0x77140004;
constexpr std::int32_t kRecipeKnowledge = 0x77140005;
constexpr std::int32_t kPointKnowledge = 0x77141001;
constexpr std::int32_t kRouteKnowledge = 0x77141002;
// Clock and calendar.
constexpr std::int32_t kCalendarHud = 0x75000053;
constexpr std::int32_t kAdvanceDays = 0x75000058;
constexpr std::int32_t kAdvanceDays2 = 0x77160004;
constexpr std::int32_t kAdvanceDaysStrict = 0x77160010;
constexpr std::int32_t kToDayOfMonth = 0x75000059;
constexpr std::int32_t kToDayOfMonth2 = 0x77160003;
constexpr std::int32_t kToDate = 0x77160005;
constexpr std::int32_t kAdvanceHours = 0x77160017;
constexpr std::int32_t kToTimeOfDay = 0x77160018;
constexpr std::int32_t kRumorsNewDay = 0x77160015;
constexpr std::int32_t kQuestsNewDay = 0x77160016;
constexpr std::int32_t kNoEffect = 0x77160007;

constexpr std::int32_t kBasketCapacityValue = 120;
constexpr std::int32_t kFieldMapEntries = 336;
constexpr std::int32_t kDaysInMonth = 30;
// What the day commands add to their days.
constexpr std::int32_t kDayStepHours = 5;
constexpr std::int32_t kDayStepMinutes = 0;

// The operand at word index, or the fallback when the command is shorter.
std::int32_t operand(const EventCommand& cmd, int index, std::int32_t fallback) {
    std::int32_t value = fallback;
    readArgInt(cmd, index, value);
    return value;
}

// Negation as a 32-bit word negates (the most negative value stays).
std::int32_t negateWord(std::int32_t value) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

std::int32_t clampToWord(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, INT32_MIN, static_cast<std::int64_t>(INT32_MAX)));
}

void advanceByEvent(std::int32_t days, std::int32_t hours, std::int32_t minutes) {
    advanceClock(days, hours, minutes, kClockEventCommand);
}

void advanceDaysAndStep(std::int32_t days) { advanceByEvent(days, kDayStepHours, kDayStepMinutes); }

// The items of the template, each into the basket (target 0) or the container with its stack
// count, reported as obtained.
void giveTemplate(std::int32_t templateId, std::int32_t target) {
    std::vector<FMCollectEntry> entries;
    vantor::giveTemplateItem(templateId, entries);
    vantor::ItemBox& box = target == 0 ? static_cast<vantor::ItemBox&>(vantor::itemBasket())
                                       : static_cast<vantor::ItemBox&>(vantor::itemContainer());
    for (const FMCollectEntry& entry : entries) box.add(entry.item, entry.item.count, true);
}

// The obtained-items box holds the template's items alone afterwards.
void obtainTemplate(std::int32_t templateId) {
    vantor::ItemBoxGhost& obtained = vantor::itemBoxGhost();
    obtained.clear();
    std::vector<FMCollectEntry> entries;
    vantor::giveTemplateItem(templateId, entries);
    for (const FMCollectEntry& entry : entries) obtained.add(entry.item, entry.count, false);
}

// The first count stacks of the item id the container's lists name, each removed from the
// basket when an equal stack is there, else from the container. The stacks are copied first:
// a removal moves the slots the later references point at.
void removeItems(std::int32_t itemId, std::int32_t count) {
    std::vector<vantor::ItemRef> refs;
    vantor::itemContainer().collectItemId(itemId, refs);
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<vantor::ItemInstance> stacks;
    for (std::size_t i = 0; i < refs.size() && i < wanted; ++i) {
        if (refs[i].item != nullptr) stacks.push_back(*refs[i].item);
    }
    for (const vantor::ItemInstance& stack : stacks) vantor::removeFromBasketOrContainer(stack);
}

void emptyBoxes() {
    vantor::itemBasket().clearKeepCapacity();
    vantor::itemContainer().clearWithMaterial();
}

// Every field map of the area kind; a map without a record has no area kind.
void setAreaMapKnowledge(std::int32_t area, std::int32_t level) {
    EventFieldServices& field = eventFieldServices();
    for (std::int32_t map = 0; map < kFieldMapEntries; ++map) {
        const std::int32_t kind = field.areaKindOfMap(map);
        if (kind >= 0 && kind == area) setFieldMapKnowledge(map, level, false);
    }
}

// To the given day of the month (1..30): the days until it comes (none when it is today's),
// plus the day step.
void advanceToDayOfMonth(std::int32_t day) {
    const std::int64_t d =
        static_cast<std::int64_t>(day) - static_cast<std::int64_t>(getCalendarDay() % kDaysInMonth);
    const std::int64_t days = d - 1 < 0 ? d + kDaysInMonth - 1 : d - 1;
    advanceDaysAndStep(clampToWord(days));
}

// Only forwards: a date not later than today moves nothing.
void advanceToDate(std::int32_t year, std::int32_t month, std::int32_t dayOfMonth) {
    GameDate target;
    target.setFromYmd(year, month, dayOfMonth, true);
    const std::int32_t today = getCalendarDay();
    if (target.day > today) advanceByEvent(target.day - today, 0, 0);
}

// To the next time h:m; a full day when it is that time now.
void advanceToTimeOfDay(std::int32_t hour, std::int32_t minute) {
    const TimeOfDay now = getClockTime();
    std::int64_t dh = static_cast<std::int64_t>(hour) - now.hour;
    std::int64_t dm = static_cast<std::int64_t>(minute) - now.minute;
    if (dm < 0) {
        dh -= 1;
        dm += 60;
    }
    if (dh < 0) dh += 24;
    if (dh == 0 && dm == 0) dh = 24;
    advanceByEvent(0, clampToWord(dh), clampToWord(dm));
}

bool executeFlagCommand(const EventCommand& cmd) {
    switch (cmd[0]) {
        case kSetFlag:
        case kSetFlag2:
            setEventFlag(operand(cmd, 1, -1), operand(cmd, 2, 0));
            return true;
        case kAddFlag:
        case kAddFlag2:
            addEventFlag(operand(cmd, 1, -1), operand(cmd, 2, 0));
            return true;
        case kSubtractFlag:
            addEventFlag(operand(cmd, 1, -1), negateWord(operand(cmd, 2, 0)));
            return true;
        case kSetAllFlags: {
            const std::int32_t value = operand(cmd, 1, 0);
            for (std::int32_t flag = 0; flag < kEventWorkFlags; ++flag) setEventFlag(flag, value);
            return true;
        }
        case kMarkExecuted:
            setEventExecuted(operand(cmd, 1, -1), operand(cmd, 2, 0) != 0);
            return true;
        case kMarkExecuted2:
            setEventExecuted(operand(cmd, 1, -1), operand(cmd, 2, 1) != 0);
            return true;
        case kUnlockAchievement:
            AchievementBridge::unlock(operand(cmd, 1, 0));
            return true;
        default:
            return false;
    }
}

bool executeMoneyOrItemCommand(const EventCommand& cmd) {
    switch (cmd[0]) {
        case kAddMoney:
        case kAddMoney2:
            addMoney(operand(cmd, 1, 0), false);
            return true;
        case kTakeMoney:
            addMoney(negateWord(operand(cmd, 1, 0)), false);
            return true;
        case kSetMoney:
            setMoney(operand(cmd, 1, getMoney()));
            return true;
        case kGiveTemplate:
        case kGiveTemplate2:
            giveTemplate(operand(cmd, 1, -1), operand(cmd, 2, 0));
            return true;
        case kObtainTemplate:
            obtainTemplate(operand(cmd, 1, -1));
            return true;
        case kRemoveItems:
            removeItems(operand(cmd, 1, -1), operand(cmd, 2, 0));
            return true;
        case kBasketCapacity:
            vantor::itemBasket().setCapacity(kBasketCapacityValue);
            return true;
        case kEmptyBoxes:
            emptyBoxes();
            return true;
        case kRefillUses:
            refillEquippedItemUses();
            return true;
        default:
            return false;
    }
}

bool executeKnowledgeCommand(const EventCommand& cmd) {
    const std::int32_t target = operand(cmd, 1, -1);
    const std::int32_t level = operand(cmd, 2, 0);
    switch (cmd[0]) {
        case kItemKnowledge:
            setItemKnowledge(target, level, false);
            return true;
        case kBookKnowledge:
            setBookKnowledge(target, level, false);
            return true;
        case kMapKnowledge:
            setFieldMapKnowledge(target, level, true);
            return true;
        case kAreaMapKnowledge:
            setAreaMapKnowledge(target, level);
            return true;
        case kRecipeKnowledge:
            setRecipeKnowledgeOfItem(target, level, false);
            return true;
        case kPointKnowledge:
            setWorldPointerKnowledge(target, level);
            return true;
        case kRouteKnowledge:
            setRouteKnowledge(target, level);
            return true;
        default:
            return false;
    }
}

bool executeClockCommand(const EventCommand& cmd) {
    std::int32_t days = 0;
    switch (cmd[0]) {
        case kCalendarHud:
            eventMenuServices().setCalendarHudShown(operand(cmd, 1, 1) != 0);
            return true;
        case kAdvanceDays:
        case kAdvanceDays2:
            advanceDaysAndStep(operand(cmd, 1, 0));
            return true;
        case kAdvanceDaysStrict:
            if (readArgInt(cmd, 1, days)) advanceDaysAndStep(days);
            return true;
        case kToDayOfMonth:
        case kToDayOfMonth2:
            advanceToDayOfMonth(operand(cmd, 1, 0));
            return true;
        case kToDate:
            advanceToDate(operand(cmd, 1, 0), operand(cmd, 2, 0), operand(cmd, 3, 0));
            return true;
        case kAdvanceHours:
            advanceByEvent(0, operand(cmd, 1, 0), 0);
            return true;
        case kToTimeOfDay:
            advanceToTimeOfDay(operand(cmd, 1, 0), operand(cmd, 2, 0));
            return true;
        case kRumorsNewDay:
            eventQuestServices().updateRumorsForNewDay();
            return true;
        case kQuestsNewDay:
            eventQuestServices().refreshQuestBoardForNewDay();
            return true;
        case kNoEffect:
            return true;
        default:
            return false;
    }
}

}  // namespace
}  // namespace event_state_commands

bool executeStateCommand(Event&, const EventCommand& cmd) {
    using namespace event_state_commands;
    if (cmd.empty()) return false;
    return executeFlagCommand(cmd) || executeMoneyOrItemCommand(cmd) ||
           executeKnowledgeCommand(cmd) || executeClockCommand(cmd);
}
