// The trait kinds of every party parameter, appended in order to what the list holds.
#include "data/kinds/trait_kinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using TraitKindList = std::vector<std::int32_t>;

// The list starts empty, so the result holds just what one call appended, in the order it was
// appended.
TraitKindList traitKindsOf(std::int32_t parameter) {
    TraitKindList list;
    vantor::traitKindsForParam(parameter, list);
    return list;
}

// The range runs past both ends of 0..30, so parameters that append nothing are checked too.
TEST(TraitKinds, EveryParameter) {
    for (std::int32_t p = -2; p <= 40; ++p) {
        TraitKindList expected;
        if (p >= 0 && p <= 5) {
            // Indexed by the parameter itself: parameter 2 takes 40 and expects {40, 15, 7, 36}.
            const std::int32_t own[] = {10, 11, 40, 12, 13, 14};
            expected = {own[p], 15, 7, 36};
        } else if (p == 8) {
            expected = {16, 7};
        } else if (p == 11) {
            expected = {20, 7};
        } else if (p == 13) {
            expected = {19, 7};
        } else if (p == 9 || p == 10 || p == 12 || (p >= 14 && p <= 30)) {
            // Parameters 6 and 7 match no branch, like those outside 0..30, and keep the empty
            // list.
            expected = {7};
        }
        EXPECT_EQ(traitKindsOf(p), expected) << "parameter " << p;
    }
}

TEST(TraitKinds, AppendsToWhatTheListHolds) {
    // The 99 shows that earlier content is kept; 31 and 7 then add nothing after the 19 and 7 of
    // parameter 13.
    TraitKindList list{99};
    vantor::traitKindsForParam(13, list);
    vantor::traitKindsForParam(31, list);
    vantor::traitKindsForParam(7, list);
    EXPECT_EQ(list, (TraitKindList{99, 19, 7}));
}

}  // namespace
