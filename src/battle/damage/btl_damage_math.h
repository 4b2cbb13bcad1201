// The damage layer's arithmetic: 64-bit products wrapped back to 32 bits as the battle's integers
// would wrap, truncations that saturate at the 32-bit bounds, and a character's values read as 0
// without a character. Private to the damage layer.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "battle/chara/btl_chara.h"

namespace btl_damage_math {

inline std::int32_t wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return wrap(std::int64_t{a} + std::int64_t{b});
}

// a x b / c in 64 bits, wrapped; c below 1 counts as 1.
inline std::int32_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    return wrap(a * b / (c < 1 ? 1 : c));
}

// int(x): towards zero, saturating at the 32-bit bounds; NaN gives 0.
inline std::int32_t truncate(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// int(x^e) for a non-negative base; 0 below.
inline std::int32_t powerTerm(std::int64_t x, double e) {
    return x > 0 ? truncate(std::pow(static_cast<double>(x), e)) : 0;
}

// int(v x rate) in single precision, saturating outside the 32-bit range.
inline std::int32_t scaled(std::int64_t v, float rate) {
    const float product = static_cast<float>(v) * rate;
    if (product != product) return 0;
    if (!(product > -2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    if (product >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(product);
}

inline std::int32_t param(const BtlChara* chara, std::int32_t index) {
    return chara != nullptr ? chara->getBattleParam(index) : 0;
}
inline std::int32_t act(const BtlChara* chara, std::int32_t tag, std::int32_t which = 0) {
    return chara != nullptr && chara->hasAct(tag) ? chara->actValue(tag, which) : 0;
}
inline std::int32_t status(const BtlChara* chara, std::int32_t kind) {
    return chara != nullptr && chara->hasStatusKind(kind) ? chara->statusValue(kind) : 0;
}

}  // namespace btl_damage_math
