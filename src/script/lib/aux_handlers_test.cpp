// The aux handlers: the compile error line and the run-time report, printed through the VM's
// print function only.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/api.h"
#include "script/host.h"
#include "script/lib/std_libs.h"
#include "script/vm.h"
#include "script/vm_test_support.h"

namespace {

// Each line feed ends a line and is dropped, so "a\nb\n" gives two entries and no empty third one.
// Empty text gives an empty vector.
std::vector<std::string> auxTestLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class AuxHandlersTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        // The vm used below belongs to VmFixture, so its SetUp has to come first.
        VmFixture::SetUp();
        ASSERT_TRUE(sq::installAuxHandlers(*vm));
    }
    // Compiles (raising compile errors) and calls with raise set; the printed text.
    std::string failingRun(const std::string& source, const char* name) {
        // Clearing here makes the returned text that of this run alone, although the rows of a
        // test share one VM.
        out.clear();
        // A compile error returns early with what the compile handler printed. Otherwise the
        // script has to fail while running, and the text is the run-time report.
        if (!sq::compileBufferToStack(*vm, source.data(), source.size(), name, true)) return out;
        // The closure is copied out before the pop gives up its stack slot.
        sq::Value closure = sq::stackValue(*vm, -1);
        sq::popValues(*vm, 1);
        EXPECT_FALSE(sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr, true));
        return out;
    }
};

// Columns count from 1. In the first row the semicolon is the 11th character. The sources that end
// too early report the column just past their last character: 7 after "  foo(" and 15 after the 14
// characters of the unfinished string.
TEST_F(AuxHandlersTest, CompileErrorsPrintOneLine) {
    const struct {
        const char* source;
        const char* name;
        const char* printed;
    } rows[] = {
        {"local x = ;", "bad.nut",
         "bad.nut line = (1) column = (11) : error expression expected\n"},
        {"\n\n  foo(", "deep/path.nut",
         "deep/path.nut line = (3) column = (7) : error expression expected\n"},
        {"local s = \"abc", "str.nut",
         "str.nut line = (1) column = (15) : error unfinished string\n"},
        {"break;", "b.nut",
         "b.nut line = (1) column = (1) : error 'break' has to be in a loop block\n"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(failingRun(row.source, row.name), row.printed) << row.source;
    }
}

// Calls are listed innermost first, and the locals follow in the same order of frames. In the
// second row [x] and [t] belong to inner, and the two last [this] lines to outer and main. In the
// first row c is absent because its initializer failed. The native assert frame shows line -1 and
// adds no locals.
TEST_F(AuxHandlersTest, RunTimeErrorsPrintTheReport) {
    const struct {
        const char* source;
        std::vector<std::string> lines;
    } rows[] = {
        {"local a = 1;\nlocal b = \"two\";\nlocal c = a + null;\n",
         {"AN ERROR HAS OCCURRED [arith op + on between 'integer' and 'null']", "CALLSTACK",
          "*FUNCTION [main()] run.nut line [3]", "LOCALS", "[this] table", "[a] 1", "[b] two"}},
        {"function inner(x) {\n  local t = [x];\n  throw \"bad \" + x;\n}\nfunction "
         "outer() {\n  inner(5);\n}\nouter();\n",
         {"AN ERROR HAS OCCURRED [bad 5]", "CALLSTACK", "*FUNCTION [inner()] run.nut line [3]",
          "*FUNCTION [outer()] run.nut line [6]", "*FUNCTION [main()] run.nut line [8]", "LOCALS",
          "[this] table", "[x] 5", "[t] array", "[this] table", "[this] table"}},
        {"local f = 1.5;\nassert(f < 1);\n",
         {"AN ERROR HAS OCCURRED [assertion failed]", "CALLSTACK",
          "*FUNCTION [assert()] NATIVE line [-1]", "*FUNCTION [main()] run.nut line [2]", "LOCALS",
          "[this] table", "[f] 1.5"}},
    };
    for (const auto& row : rows) {
        const std::vector<std::string> printed = auxTestLines(failingRun(row.source, "run.nut"));
        EXPECT_EQ(printed, row.lines) << row.source;
    }
}

TEST_F(AuxHandlersTest, NothingGoesOutsideThePrintFunction) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    failingRun("local x = ;", "a.nut");
    failingRun("throw 1;", "b.nut");
    // Each failingRun starts by clearing out, so this looks at the report of the throw.
    EXPECT_NE(out, "");
    // With no print function set, both kinds of error must still leave stdout and stderr
    // untouched.
    sq::setPrintFunction(*vm, nullptr, nullptr);
    failingRun("local x = ;", "a.nut");
    failingRun("throw 1;", "b.nut");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The checks below read out again, so the fixture's print function goes back in.
    sq::setPrintFunction(*vm, &appendOut, &out);
    // Without raising, neither handler runs.
    out.clear();
    sq::Value closure;
    sq::CompileError error;
    EXPECT_FALSE(sq::compileString(*vm, "x = ;", 5, "c.nut", closure, &error));
    ASSERT_TRUE(sq::compileString(*vm, "throw 2;", 8, "d.nut", closure, &error));
    EXPECT_FALSE(sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr, false));
    EXPECT_EQ(out, "");
    // A script may replace the runtime handler.
    EXPECT_EQ(
        failingRun("seterrorhandler(function(e) { print(\"mine \" + e) }); throw 3;", "e.nut"),
        "mine 3");
}

}  // namespace
