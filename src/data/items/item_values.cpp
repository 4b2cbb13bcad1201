// Quality factors, prices, rank, category values and the effect and trait sums of an item.
#include "data/items/item_values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_numbers.h"
#include "data/items/item_queries.h"
#include "data/kinds/effect_kind_table.h"

namespace vantor {

namespace {

using namespace item_numbers;

// Turns an item's quality, size, traits and effects into prices, a rank, category values and
// effect sums. The free functions handle one number or one table row, and the ItemInstance members
// walk the item's slots and add up the parts. A price runs from the cost through the quality
// factor to a truncated base, then takes the trait level percentage and the trait terms. Integer
// sums are kept in 64 bits and clamped to 32 on return, and float results saturate when truncated.
// No result is stored, so a call reads the ItemData tables afresh.
constexpr float kItemValueSizeFactors[9] = {0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f};

// Truncates toward zero; NaN gives 0 and values past the 32-bit range saturate.
std::int32_t itemValueTruncate(float x) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(x)) return 0;
    // The bound is 2^31, which a float holds exactly; INT_MAX itself would round up to it, so the
    // test has to be >= and not >.
    if (x >= 2147483648.0f) return INT_MAX;
    if (x <= -2147483648.0f) return INT_MIN;
    return static_cast<std::int32_t>(x);
}

std::int32_t itemValueClamp(std::int64_t x) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT_MIN, INT_MAX));
}

// sqrt((q - 100) x 10), the root taken in double and rounded to single.
float itemValueRootAbove100(float quality) {
    // Callers come here only with quality above 100, since a negative product would make the root
    // NaN. Quality 110 gives 10 x 10 = 100 and a root of 10.
    const float scaled = (quality - 100.0f) * 10.0f;
    return static_cast<float>(std::sqrt(static_cast<double>(scaled)));
}

}  // namespace

float qualityFactor(float quality) {
    // The two branches meet at 100, where both formulas give 1.25. NaN fails the comparison and
    // stays NaN through the linear branch.
    if (quality > 100.0f) return (itemValueRootAbove100(quality) + 125.0f) / 100.0f;
    return quality / 200.0f + 0.75f;
}

float qualityFactor(std::int32_t /*itemId*/, float quality) { return qualityFactor(quality); }

float qualityPriceFactor(float quality) {
    if (quality > 100.0f) return itemValueRootAbove100(quality) / 100.0f + 1.0f;
    return quality / 200.0f + 0.5f;
}

std::int32_t qualityPriceValue(std::int32_t value, float quality) {
    return itemValueTruncate(static_cast<float>(value) * qualityPriceFactor(quality));
}

float itemSizeFactor(std::int32_t size) { return kItemValueSizeFactors[std::clamp(size, 0, 8)]; }

std::int32_t effectActionSum(std::int32_t effect, std::int32_t action, std::int32_t mode) {
    const ItemEffectRecord* record = ItemData::getEffect(effect);
    if (record == nullptr) return 0;
    std::int64_t sum = 0;
    for (std::int32_t n = 0; n < 2; ++n) {
        const ItemEffectEntry entry = record->line(n);
        // Only a matching entry is rolled, so entries of other actions use up no random draws.
        if (entry.kind == action) sum += entry.rollValue(mode);
    }
    return itemValueClamp(sum);
}

std::int32_t effectActionSelectSum(std::int32_t effect, std::int32_t action,
                                   std::int32_t selector) {
    if (selector < 0 || selector > 3) return 0;
    const ItemEffectRecord* record = ItemData::getEffect(effect);
    if (record == nullptr) return 0;
    std::int64_t sum = 0;
    for (std::int32_t n = 0; n < 2; ++n) {
        const ItemEffectEntry entry = record->line(n);
        if (entry.kind != action) continue;
        // Mode 0 is rolled first and mode 1 only on a match, so an entry with a ranged selector
        // can count in one call and not in the next.
        if (entry.rollValue(0) == selector) sum += entry.rollValue(1);
    }
    return itemValueClamp(sum);
}

std::int32_t effectActionSelectSum(const ItemInstance& item, std::int32_t action,
                                   std::int32_t selector) {
    std::int64_t sum = 0;
    for (std::int16_t effect : item.effects) {
        if (effect >= 0) sum += effectActionSelectSum(effect, action, selector);
    }
    return itemValueClamp(sum);
}

std::int32_t traitPriceTerm(std::int32_t trait, std::int32_t base) {
    const ItemTraitRecord* record = ItemData::getTrait(trait);
    if (record == nullptr) return 0;
    const std::int32_t kinds[2] = {record->PotBase, record->PotBase2};
    const std::int32_t maxima[2] = {record->max, record->max2};
    std::int64_t sum = 0;
    for (std::int32_t n = 0; n < 2; ++n) {
        if (kinds[n] == kSubItmAddPrice) {
            // Widening before the multiplication prevents overflow, and the division truncates:
            // base 75 with max 50 gives 3750 / 100 = 37.
            sum += static_cast<std::int64_t>(base) * maxima[n] / 100;
        } else if (kinds[n] == kSubItmAddPriceReal) {
            sum += maxima[n];
        }
    }
    return itemValueClamp(sum);
}

std::int32_t addPercent(std::int32_t a, std::int32_t b) {
    // b is widened before 100 is added, so a b near INT_MAX cannot overflow either.
    return itemValueClamp(static_cast<std::int64_t>(a) * (static_cast<std::int64_t>(b) + 100) /
                          100);
}

std::int32_t ItemInstance::sumTraitLevelsAbs() const {
    std::int64_t sum = 0;
    for (std::int16_t trait : traits) sum += ItemData::getTraitLevel(trait);
    return itemValueClamp(sum);
}

std::int32_t ItemInstance::computePrice() const {
    if (itemId < 0 || itemId >= ItemData::kItems) return 0;
    const std::int32_t cost = ItemData::getItemCost(itemId);
    // A cost of zero or less leaves before the floor of 1 below can apply: 0 stays 0, and a
    // negative cost is returned as it is, which price() turns into 0.
    if (cost <= 0) return cost;
    const std::int32_t base = qualityPriceValue(cost, quality);
    // The level percentage scales the base alone, and the trait terms are then taken from the
    // unscaled base. Base 75 with level 10 gives 82; terms of 37 and 20 bring it to 139.
    std::int64_t value = static_cast<std::int64_t>(base) *
                         (static_cast<std::int64_t>(sumTraitLevelsAbs()) + 100) / 100;
    for (std::int16_t trait : traits) value += traitPriceTerm(trait, base);
    return value <= 0 ? 1 : itemValueClamp(value);
}

std::int32_t ItemInstance::price() const {
    const std::int32_t value = computePrice();
    return value > 0 ? value : 0;
}

std::int32_t ItemInstance::rank() const {
    // The exponent is the single-precision 0.9 widened to double; a double literal could move a
    // result across a whole number. A negative quality makes the power NaN, which truncates to 0.
    const double power = std::pow(static_cast<double>(quality), static_cast<double>(0.9f));
    const std::int32_t x = itemValueTruncate(static_cast<float>(power));
    // Starting at 0 means negative levels cannot lower the rank. Unlike the price, the rank takes
    // the signed level and only the highest one.
    std::int32_t best = 0;
    for (std::int16_t trait : traits) {
        const ItemTraitRecord* record = ItemData::getTrait(trait);
        if (record != nullptr) best = std::max(best, record->potLv);
    }
    const std::int64_t v = static_cast<std::int64_t>(x) + best;
    // The bounds are inclusive: 20 is still rank 0, 21 is rank 1, and anything above 100 is rank
    // 5.
    const std::int64_t bounds[5] = {20, 40, 60, 80, 100};
    std::int32_t result = 0;
    while (result < 5 && v > bounds[result]) ++result;
    return result;
}

std::int32_t ItemInstance::categoryValue(std::int32_t category) const {
    std::int64_t sum = 0;
    if (const ItemRecord* record = ItemData::getItem(itemId)) {
        for (std::int32_t n = 0; n < 4; ++n) {
            if (record->category(n) == category) sum += record->reasonable(n);
        }
    }
    for (std::int16_t effect : effects) {
        if (effect == -1) continue;
        const ItemEffectRecord* record = ItemData::getEffect(effect);
        if (record == nullptr) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            const ItemEffectEntry entry = record->line(n);
            const bool adds =
                entry.kind == kActMixAddCategory || entry.kind == kActMixPlusCategoryValue;
            // max names the category and max2 the amount. Both are read without a roll, so
            // repeated calls agree.
            if (adds && entry.max == category) sum += entry.max2;
        }
    }
    // The factor applies once to the whole sum, so the fraction is dropped once: 21 x 0.9 = 18.9
    // becomes 18.
    const float factor = itemSizeFactor(getSize());
    return itemValueTruncate(static_cast<float>(itemValueClamp(sum)) * factor);
}

std::int32_t ItemInstance::sumEffectParam(std::int32_t action, std::int32_t mode) const {
    std::int64_t sum = 0;
    for (std::int16_t effect : effects) {
        if (effect >= 0) sum += effectActionSum(effect, action, mode);
    }
    for (std::int16_t trait : traits) {
        // The placeholders -1 and -2 are skipped here; other ids outside the table are left to
        // traitHasParam.
        if (trait == -1 || trait == -2) continue;
        for (std::int32_t n = 0; n < 2; ++n) {
            if (!ItemData::traitHasParam(trait, kSubBtlAddUseEffect, n)) continue;
            const std::int32_t granted = traitGrantedEffect(trait, n);
            if (granted != -1) sum += effectActionSum(granted, action, mode);
        }
    }
    return itemValueClamp(sum);
}

}  // namespace vantor
