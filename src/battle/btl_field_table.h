// The battle field table: for each battle field number 0..31 the field map it stands on and the
// two values its field keeps. Compiled in; no state.
#pragma once

#include <cstdint>

struct BtlFieldRow {
    std::int32_t mapIndex;  // row of the field-map information table
    std::int32_t first;
    std::int32_t second;
};

inline constexpr std::int32_t kBtlFieldCount = 32;

// The row of number 0..31; null outside.
const BtlFieldRow* btlFieldRow(std::int32_t number);
