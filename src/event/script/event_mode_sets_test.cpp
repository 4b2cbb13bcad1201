// The twelve event mode sets and the parts scripts' names, with their range edges.
#include "event/script/event_mode_sets.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Compares both lookups with tables written out by hand, including the indices just outside each
// range and the limits of int. The output vector starts with two stray values, so a set that
// failed to empty it would show, above all for the unknown sets that must yield nothing.
TEST(EventModeSets, EachSetOpensItsTypesInOrderAndOthersNone) {
    struct Case {
        std::int32_t set;
        std::vector<std::int32_t> types;
    };
    const Case cases[] = {
        {0, {2, 4, 5, 8, 9, 13, 10}},
        {1, {2}},
        {2, {2, 4}},
        {3, {2, 5}},
        {4, {2, 8}},
        {5, {2, 9}},
        {6, {2, 13}},
        {7, {2, 10}},
        {8, {2, 28}},
        {9, {2, 23}},
        {10, {2, 11}},
        {11, {2, 29}},
        {12, {}},
        {-1, {}},
        {INT_MIN, {}},
        {INT_MAX, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> out = {99, 98};  // emptied first
        getEventModeSet(c.set, out);
        EXPECT_EQ(out, c.types) << c.set;
    }
}

TEST(EventModeSets, PartsScriptNames) {
    struct Case {
        std::int32_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, "BSP_TEST"},
        {7, "BSP_POS_SHIFT_TEMP_MONSTER"},
        {12, "BSP_TIME_PLUS_1S"},
        {13, "BSP_EV_ADDTYPE_BUC"},
        {24, "BSP_EV_FADE_FLASH"},
        {25, ""},
        {-1, ""},
        {INT_MIN, ""},
    };
    // The name becomes a std::string so that characters and not addresses are compared; this also
    // relies on the lookup never answering null.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(getPartsScriptName(c.index)), c.name) << c.index;
}

}  // namespace
