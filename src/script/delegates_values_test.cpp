// Default-delegate methods of values: allocation failure at every point of a script that uses
// the methods that make strings and slots.
#include <gtest/gtest.h>

#include <string>

#include "vm_test_support.h"

namespace {

class DelegatesValuesTest : public sq_test::VmFixture {};

TEST_F(DelegatesValuesTest, AllocationFailureAtEveryPointIsOutOfMemory) {
    // The long string takes the case mapping past its stack buffer.
    const std::string script = R"(
        local s = "Hello World"
        local long = ""
        for (local i = 0; i < 150; ++i) long += "ab"
        local up = long.toupper()
        local t = {}
        for (local i = 0; i < 20; ++i) t.rawset(i, i + 1)
        t.rawset("c", (67).tochar())
        print(s.slice(1, 4) + s.tolower().find("w") + up.len() + up.tolower().len() + t.len() +
              t.rawdelete(3) + (65).tochar() + (66.5).tochar() + t.rawget("c") +
              "7".tointeger() + "2.5".tofloat())
        t.clear()
    )";
    EXPECT_GT(runFailingEachAllocation(script,
                                       "ell630030021"
                                       "4ABC72.5"),
              10u);
}

}  // namespace
