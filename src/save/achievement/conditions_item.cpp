// The item conditions.
#include "save/achievement/conditions_item.h"

#include <utility>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "save/achievement/conditions_common.h"

namespace {

// A target list runs until -1, and a null list holds nobody, so a use sent without targets fails a
// character filter but still passes when that filter is -1.
bool targetsInclude(const std::int32_t* targets, std::int32_t chara) {
    if (targets == nullptr) return false;
    for (const std::int32_t* t = targets; *t != -1; ++t)
        if (*t == chara) return true;
    return false;
}

// The filters of the item-use conditions; the third is an item id, or a category when
// byCategory is set.
bool itemUsePasses(const AchievementEvent& event, const std::int32_t* prm, bool byCategory) {
    const vantor::ItemInstance* item = event.item();
    // Without an item nothing counts, even for a row whose four filters are all -1.
    if (item == nullptr) return false;
    if (prm[0] != -1 && !item->hasEffect(prm[0])) return false;
    if (prm[1] != -1 && !item->hasTrait(prm[1])) return false;
    if (prm[2] != -1) {
        // Only -1 skips this filter. In category mode another negative value rejects every item,
        // because isItemInCategory is false for it.
        if (byCategory ? !isItemInCategory(item->itemId, prm[2]) : item->itemId != prm[2])
            return false;
    }
    if (prm[3] != -1 && !targetsInclude(event.targets(), prm[3])) return false;
    return true;
}

// One item may lie in several stacks, so their counts are added, in 64 bits so that a long list
// can't overflow the sum.
std::int64_t sumItemStacks(vantor::ItemBox& box, std::int32_t item) {
    std::vector<vantor::ItemRef> list;
    box.collectItemId(item, list);
    std::int64_t sum = 0;
    for (const vantor::ItemRef& ref : list)
        if (ref.item != nullptr) sum += ref.item->count;
    return sum;
}

std::int64_t sumCategoryCounts(vantor::ItemBox& box, std::int32_t category) {
    std::vector<std::pair<std::int32_t, std::int32_t>> list;
    box.sumByCategory(category, list);
    std::int64_t sum = 0;
    // The second value of each pair is the quantity; the first isn't needed for the total.
    for (const auto& entry : list) sum += entry.second;
    return sum;
}

}  // namespace

bool isItemInCategory(std::int32_t item, std::int32_t category) {
    std::int32_t slot = 0;
    // The sign test comes first so that a negative category never reaches the lookup. The slot it
    // fills in is dropped, as only membership matters here.
    return category >= 0 && vantor::ItemData::findItemCategory(item, category, slot);
}

bool ACItemUseItemExCount::onEvent(const AchievementEvent& event) {
    if (!itemUsePasses(event, params(), false)) return false;
    // A use adds one however many targets it had.
    addWork(1, 0);
    return true;
}

bool ACItemUseCategoryExCount::onEvent(const AchievementEvent& event) {
    if (!itemUsePasses(event, params(), true)) return false;
    addWork(1, 0);
    return true;
}

bool ACItemGetItemCount::onEvent(const AchievementEvent& event) {
    // Zero and negative quantities are turned away, so losing items never lowers the count:
    // changes of 3, 0 and -4 leave it at 3.
    if (event.i2() <= 0 || event.i1() != params()[0]) return false;
    achievement_conditions::addToWork0(*this, event.i2());
    return true;
}

bool ACItemGetCategoryCount::onEvent(const AchievementEvent& event) {
    if (event.i2() <= 0 || !isItemInCategory(event.i1(), params()[0])) return false;
    achievement_conditions::addToWork0(*this, event.i2());
    return true;
}

void ACItemHaveCheck::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t item = params()[0];
    // Nothing is stored by this class: both boxes are read on each call, so the measured quantity
    // falls again when items leave them. Stacks of 3 in the container and 2 in the basket give 5.
    current = achievement_conditions::saturatingSum(sumItemStacks(vantor::itemContainer(), item),
                                                    sumItemStacks(vantor::itemBasket(), item));
    maximum = params()[1];
}

void ACItemCategoryHaveCheck::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t category = params()[0];
    current =
        achievement_conditions::saturatingSum(sumCategoryCounts(vantor::itemContainer(), category),
                                              sumCategoryCounts(vantor::itemBasket(), category));
    maximum = params()[1];
}
