// The synthesis conditions.
#include "save/achievement/conditions_mix.h"

#include <bit>

#include "data/items/item_instance.h"
#include "data/items/recipe_table.h"
#include "save/achievement/conditions_common.h"
#include "save/achievement/conditions_item.h"
#include "save/state/clock_services.h"
#include "save/state/mix_state.h"

namespace {
// One bit for each of the 32 bits in work0 and work1.
constexpr std::int32_t kMixCategoryKindBits = 64;
}  // namespace

bool ACMixItemCount::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    if (product == nullptr) return false;
    return countIfKey(product->itemId, params()[0], 1);
}

bool ACMixCategoryCount::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    if (product == nullptr || !isItemInCategory(product->itemId, params()[0])) return false;
    addWork(1, 0);
    return true;
}

bool ACMixItemKind::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    return product != nullptr && matchKey(product->itemId);
}

bool ACMixEffectKind::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    if (product == nullptr) return false;
    bool changed = false;
    // matchKey stands to the left of || so that it runs for every effect. The other way round, the
    // first match would keep later effects of the same product from being recorded.
    for (const std::int16_t effect : product->effects) changed = matchKey(effect) || changed;
    return changed;
}

bool ACMixPotentialKind::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    if (product == nullptr) return false;
    bool changed = false;
    // Reads the three trait slots through getTrait, again calling matchKey for each one whatever
    // the earlier results.
    for (std::int32_t slot = 0; slot < 3; ++slot)
        changed = matchKey(product->getTrait(slot)) || changed;
    return changed;
}

bool ACMixEffectItem::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    const std::int32_t* prm = params();
    if (product == nullptr || product->itemId != prm[0]) return false;
    // All the given effects must be on this one product; they don't add up over several. Negative
    // entries are skipped, so with none given the item alone is enough.
    for (int i = 1; i < 5; ++i)
        if (prm[i] >= 0 && !product->hasEffect(prm[i])) return false;
    // Once set, the flag stays: a later product that fails returns before reaching this line.
    setWork(0, 1);
    return true;
}

bool ACMixPotentialItem::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    const std::int32_t* prm = params();
    if (product == nullptr || product->itemId != prm[0]) return false;
    // Stops before the fifth parameter, which plays no part here.
    for (int i = 1; i < 4; ++i)
        if (prm[i] >= 0 && !product->hasTrait(prm[i])) return false;
    setWork(0, 1);
    return true;
}

void ACMixGEMasterMixLv::progress(std::int32_t& current, std::int32_t& maximum) const {
    current = getMixLevel(0);
    maximum = params()[0];
}

void ACMixUPMasterMixLv::progress(std::int32_t& current, std::int32_t& maximum) const {
    // The current value is the level itself, not the gain, so the goal is a level too: base 10
    // with 45 to gain would be 55 and is held to 50.
    current = getWork(0);
    maximum = achievement_conditions::cappedGoal(baseValue(), params()[0], kMixLevelCap);
}

std::int32_t ACMixUPMasterMixLv::currentValue() const { return getMixLevel(0); }

bool ACMixUseSkillCount::onEvent(const AchievementEvent& event) {
    return countIfKey(event.i1(), params()[0], 1);
}

bool ACMixUseSkillTypeCount::onEvent(const AchievementEvent& event) {
    const std::int32_t type = clockWorldServices().mixSkillType(event.i1());
    // This must come before countIfKey: a row with type -1 accepts any key, so a skill without
    // data would otherwise count there.
    if (type < 0) return false;
    return countIfKey(type, params()[0], 1);
}

void ACMixCategoryKindCount::progress(std::int32_t& current, std::int32_t& maximum) const {
    // The counters are signed, while popcount takes unsigned types only. Two counters hold 64 bits
    // at most, so a goal has to be 64 or less.
    const std::int32_t bits = std::popcount(static_cast<std::uint32_t>(getWork(0))) +
                              std::popcount(static_cast<std::uint32_t>(getWork(1)));
    maximum = params()[1];
    current = bits > maximum ? maximum : bits;
}

bool ACMixCategoryKindCount::onEvent(const AchievementEvent& event) {
    const vantor::ItemInstance* product = event.item();
    const std::int32_t category = params()[0];
    if (category == -1 || product == nullptr || !isItemInCategory(product->itemId, category))
        return false;
    const std::int32_t recipe = vantor::recipeIndexOfItem(product->itemId);
    if (recipe < 0) return false;
    std::int32_t bit = 0;
    // The bit number is the count of earlier recipes whose product is in the category. Saved bits
    // therefore depend on recipe order and item categories; changing either gives them another
    // meaning. The loop also ends once the limit is reached.
    for (std::int32_t j = 0; j < recipe && bit < kMixCategoryKindBits; ++j)
        if (isItemInCategory(vantor::recipeProductItem(j), category)) ++bit;
    if (bit >= kMixCategoryKindBits) return false;
    const std::int32_t counter = bit < 32 ? 0 : 1;
    // Bit 33 becomes bit 1 of work1, and bit 63 its top bit. Setting a bit again changes nothing,
    // so repeats of a product aren't counted twice.
    const std::uint32_t mask = 1u << (bit % 32);
    setWork(counter,
            static_cast<std::int32_t>(static_cast<std::uint32_t>(getWork(counter)) | mask));
    return true;
}
