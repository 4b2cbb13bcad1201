// The effect-kind property table (kinds 0..340, compiled in) and the roll of an effect entry's
// value ranges. Constant data and stateless functions; any thread (a roll draws from the calling
// thread's random sequence).
#pragma once

#include <cstdint>

namespace vantor {

// One effect entry of the item and skill data rows. Bounds of a range may stand in either order.
struct ItemEffectEntry {
    std::int32_t kind = -1;  // effect action; -1: empty entry
    std::int32_t attribute = -1;
    std::int32_t min = -1, max = -1;    // first range
    std::int32_t min2 = -1, max2 = -1;  // second range

    // 0 for an empty entry; mode 0 a random value in the first range, mode 1 in the second
    // (vantor::randomIntRange: equal bounds draw nothing); any other mode 0.
    std::int32_t rollValue(std::int32_t mode) const;
};

// The properties of one effect kind: nine flags (0 or 1), a cap (0, 100 or 9999) and a value
// (0..5).
struct EffectKindRow {
    std::uint8_t flags[9];
    std::int32_t cap;
    std::int32_t value;
};

constexpr std::int32_t kEffectKinds = 341;

// True for kinds 0..340.
bool isValidEffectKind(std::int32_t kind);
// The kind's row; null outside 0..340.
const EffectKindRow* getEffectKindRow(std::int32_t kind);
// Flag 0..8 of the kind's row; false outside 0..340 or for another flag.
bool getEffectKindFlag(std::int32_t kind, std::int32_t flag);
// The kind's cap; 9999 outside 0..340.
std::int32_t getEffectKindCap(std::int32_t kind);
// The kind's value; 0 outside 0..340.
std::int32_t getEffectKindValue(std::int32_t kind);

}  // namespace vantor
