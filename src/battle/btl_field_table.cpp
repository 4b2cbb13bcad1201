// The battle field table: number n stands on field map 100 + n.
#include "battle/btl_field_table.h"

#include <array>

namespace {

// The rows are filled in at compile time, differing only in their map index, and the lookup hands
// out pointers into that constant array, which stay valid for the whole run.
constexpr std::int32_t kBtlFieldFirstMap = 100;
constexpr std::int32_t kBtlFieldFirstValue = 273;
constexpr std::int32_t kBtlFieldSecondValue = 173;

constexpr std::array<BtlFieldRow, kBtlFieldCount> kBtlFieldRows = [] {
    std::array<BtlFieldRow, kBtlFieldCount> rows{};
    for (std::int32_t n = 0; n < kBtlFieldCount; ++n)
        rows[static_cast<std::size_t>(n)] = {kBtlFieldFirstMap + n, kBtlFieldFirstValue,
                                             kBtlFieldSecondValue};
    return rows;
}();

}  // namespace

const BtlFieldRow* btlFieldRow(std::int32_t number) {
    // Tested before the cast, because a negative number would turn into a huge unsigned index.
    if (number < 0 || number >= kBtlFieldCount) return nullptr;
    return &kBtlFieldRows[static_cast<std::size_t>(number)];
}
