// The numbers derived from an item record and the static tables: quality factors, prices, rank,
// category values and the sums of effect and trait values (the ItemInstance members are declared
// with the record). Pure except where a value is rolled in its range: each call rolls anew through
// the program's random generator. Single precision as the rules give it.
#pragma once

#include <cstdint>

namespace vantor {

struct ItemInstance;

// Effect strength: q / 200 + 0.75 up to 100, (sqrt((q - 100) x 10) + 125) / 100 above.
float qualityFactor(float quality);
float qualityFactor(std::int32_t itemId, float quality);  // the id is ignored
// Price: q / 200 + 0.5 up to 100, sqrt((q - 100) x 10) / 100 + 1 above.
float qualityPriceFactor(float quality);
// value x the price factor, truncated.
std::int32_t qualityPriceValue(std::int32_t value, float quality);

// The size factor of size 0..8 (0.8 .. 1.6, clamped into the table).
float itemSizeFactor(std::int32_t size);

// Over the effect's (0..1480) entries of the action, the sum of their rolled values in the mode.
std::int32_t effectActionSum(std::int32_t effect, std::int32_t action, std::int32_t mode);
// Selector 0..3 (else 0): over the effect's entries of the action whose mode-0 value equals the
// selector, the sum of their mode-1 values.
std::int32_t effectActionSelectSum(std::int32_t effect, std::int32_t action, std::int32_t selector);
// The same over the item's four effect slots.
std::int32_t effectActionSelectSum(const ItemInstance& item, std::int32_t action,
                                   std::int32_t selector);

// The trait's (0..732) price term on the base: kind 8 adds base x max / 100, kind 9 adds max.
std::int32_t traitPriceTerm(std::int32_t trait, std::int32_t base);

// a x (b + 100) / 100 in integers.
std::int32_t addPercent(std::int32_t a, std::int32_t b);

}  // namespace vantor
