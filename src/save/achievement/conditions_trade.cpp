// The quest, shop, money, rumor and party-parameter conditions.
#include "save/achievement/conditions_trade.h"

#include <cstdlib>

#include "data/items/item_instance.h"
#include "save/achievement/conditions_common.h"
#include "save/state/quest_state.h"
#include "save/state/user_data_money.h"

namespace {
constexpr std::int32_t kTradeRumorCount = 494;
constexpr std::int32_t kTradeLpParam = 2;

// The reputation as an int (0 for a value no int holds).
std::int32_t questPointAsInt() {
    const float point = getQuestPoint();
    // The test is written as a negation so that NaN, which fails every comparison, also gives 0.
    // The upper bound is 2147483648 because a float can't hold 2147483647 exactly. Casting a value
    // outside the range would be undefined behaviour.
    if (!(point > -2147483648.0f && point < 2147483648.0f)) return 0;
    return static_cast<std::int32_t>(point);
}
}  // namespace

bool ACQuestClearTotalCount::onEvent(const AchievementEvent& event) {
    // A non-zero i1 counts here and zero counts in ACQuestFailedTotalCount, so one event never
    // raises both.
    if (event.i1() == 0) return false;
    addWork(1, 0);
    return true;
}

bool ACQuestFailedTotalCount::onEvent(const AchievementEvent& event) {
    if (event.i1() != 0) return false;
    addWork(1, 0);
    return true;
}

bool ACQuestClearKind::onEvent(const AchievementEvent& event) { return matchKey(event.i2()); }

bool ACQuestGetMoneyCount::onEvent(const AchievementEvent& event) {
    if (event.i3() <= 0) return false;
    achievement_conditions::addToWork0(*this, event.i3());
    return true;
}

bool ACQuestVekPoint::onEvent(const AchievementEvent&) {
    const std::int32_t point = questPointAsInt();
    // The old value is read before it is overwritten, as the result tells whether the reputation
    // changed. Work0 holds the latest value, not a sum, so it can also fall.
    const std::int32_t old = getWork(0);
    setWork(0, point);
    return point != old;
}

bool ACShopBuyKind::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* item = event.item();
    return item != nullptr && matchKey(item->itemId);
}

bool ACShopBuyItemCount::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* item = event.item();
    // The quantity in i2 is added, not one per purchase.
    if (item == nullptr || !countIfKey(item->itemId, params()[0], event.i2())) return false;
    // The count is held to the goal: at 8 of 10, buying 5 gives 13, which is cut back to 10.
    if (getWork(0) > params()[1]) setWork(0, params()[1]);
    return true;
}

bool ACShopBoughtMoney::onEvent(const AchievementEvent& event) {
    achievement_conditions::addToWork0(*this, event.i3());
    return event.i3() > 0;
}

bool ACShopBoughtMoneyShopKind::onEvent(const AchievementEvent& event) {
    // The amount in i3 counts only when the shop value in i4 is the one asked for.
    if (event.i3() <= 0 || event.i4() != params()[0]) return false;
    achievement_conditions::addToWork0(*this, event.i3());
    return true;
}

bool ACShopSellKind::onEvent(const AchievementEvent& event) {
    const AchievementSoldItems* sold = event.soldItems();
    if (sold == nullptr || sold->items == nullptr) return false;
    bool changed = false;
    // Null entries are skipped, and matchKey runs for each remaining item even after a match, so
    // one sale can record several kinds.
    for (std::int32_t i = 0; i < sold->count; ++i)
        if (sold->items[i] != nullptr) changed = matchKey(sold->items[i]->itemId) || changed;
    return changed;
}

bool ACShopSellItemCount::onEvent(const AchievementEvent& event) {
    const AchievementSoldItems* sold = event.soldItems();
    if (sold == nullptr || sold->items == nullptr) return false;
    bool counted = false;
    // Each sold stack adds its own count, so stacks of 3 and 2 of the wanted item add 5. Unlike
    // ACShopBuyItemCount, the total isn't cut to the goal here.
    for (std::int32_t i = 0; i < sold->count; ++i) {
        const vantor::ItemInstance* item = sold->items[i];
        if (item != nullptr)
            counted = countIfKey(item->itemId, params()[0], item->count) || counted;
    }
    return counted;
}

bool ACShopSoldMoney::onEvent(const AchievementEvent& event) {
    achievement_conditions::addToWork0(*this, event.i2());
    return event.i2() > 0;
}

void ACMoneyValue::progress(std::int32_t& current, std::int32_t& maximum) const {
    // Money is read afresh on each call, and with a maximum of 1 the outcome rests on compare
    // alone.
    current = compare(getMoney(), params()[0]);
    maximum = 1;
}

void ACMoneyPlus::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t seen = getWork(0);
    // Subtracted in 64 bits so that the difference can't overflow.
    const std::int64_t gain = static_cast<std::int64_t>(seen) - baseValue();
    maximum = params()[0];
    // With a base of 5000, a seen value of 8000 gives 3000, while 4000 gives 0 rather than a
    // negative gain. Money at the cap counts as the goal reached, since a player who began close
    // to the cap could never gain the full amount.
    current = seen >= kMoneyCap ? maximum : static_cast<std::int32_t>(gain > 0 ? gain : 0);
}

std::int32_t ACMoneyPlus::currentValue() const { return getMoney(); }

bool ACRumorBoughtMoneyCount::onEvent(const AchievementEvent& event) {
    achievement_conditions::addToWork0(*this, event.i2());
    return true;
}

bool ACRumorBuyKind::onEvent(const AchievementEvent& event) {
    const std::int32_t rumor = event.i1();
    // Valid rumor ids run from 0 to 493; others are refused before matchKey sees them.
    if (rumor < 0 || rumor >= kTradeRumorCount) return false;
    return matchKey(rumor);
}

bool ACParamChangeLPUseCount::onEvent(const AchievementEvent& event) {
    if (event.i2() != kTradeLpParam || event.i1() != params()[0]) return false;
    // Two ints can lie further apart than an int can hold, so the difference is taken in 64 bits
    // and limited before it is narrowed. A change from 30 to 10 adds 20.
    const std::int64_t lost = std::llabs(static_cast<std::int64_t>(event.i3()) - event.i4());
    achievement_conditions::addToWork0(
        *this, lost > 2147483647 ? 2147483647 : static_cast<std::int32_t>(lost));
    return true;
}

bool ACParamChangeLPZeroCount::onEvent(const AchievementEvent& event) {
    if (event.i2() != kTradeLpParam || event.i1() != params()[0]) return false;
    // Here i3 is the value before and i4 the value after. A change from 5 to 0 counts, but 0 to 0
    // doesn't, so staying at zero isn't counted again.
    if (event.i4() >= 1 || event.i4() == event.i3()) return false;
    addWork(1, 0);
    return true;
}
