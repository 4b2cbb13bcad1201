// The system library against a fixed clock, a fixed local time and a fixed time zone: clock,
// time, date in UTC and local time, and the refused functions. Clock also on the real counter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/win32/win32.h"
#include "script/api.h"
#include "script/lib/std_libs.h"
#include "script/vm.h"
#include "script/vm_test_support.h"

namespace {

// When this program started (static initialisation), for the age of the process.
const std::chrono::steady_clock::time_point systemLibTestStart = std::chrono::steady_clock::now();

double systemLibTestAge() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - systemLibTestStart)
        .count();
}

// Sets TZ for the test and restores the previous zone afterwards.
class SystemLibZone {
public:
    explicit SystemLibZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~SystemLibZone() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    SystemLibZone(const SystemLibZone&) = delete;
    SystemLibZone& operator=(const SystemLibZone&) = delete;

private:
    std::optional<std::string> previous_;
};

class SystemLibTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        VmFixture::SetUp();
        ASSERT_TRUE(sq::registerSystemLibrary(*vm, vm->rootTable()));
    }
    void TearDown() override {
        win32::setClock(win32::Clock{nullptr, 0});
        win32::setLocalTime(nullptr);
        VmFixture::TearDown();
    }
    static constexpr const char* kPrintDate =
        "function show(d) { print(d.year + \"-\" + d.month + \"-\" + d.day + \" \" + d.hour + "
        "\":\" "
        "+ d.min + \":\" + d.sec + \" w\" + d.wday + \" y\" + d.yday + \"\\n\") }\n";
    // The date printer `show`, then the script.
    static std::string withDatePrinter(const std::string& script) {
        std::string text = kPrintDate;
        text += script;
        return text;
    }
    // show(call) after the printer.
    static std::string showDate(const char* call) {
        std::string script = "show(";
        script += call;
        script += ")";
        return withDatePrinter(script);
    }
};

TEST_F(SystemLibTest, ClockReadsTheCounterInSeconds) {
    win32::setManualClock(1000);
    win32::setManualClockTicks(2500);
    EXPECT_EQ(output("print(clock())"), "2.5");
    EXPECT_EQ(output("print(typeof clock())"), "float");
    win32::advanceManualClock(250);
    EXPECT_EQ(output("print(clock())"), "2.75");
    // A machine without the counter: the millisecond count of the same clock.
    win32::setManualClock(0);
    win32::setManualClockTicks(1500);
    EXPECT_EQ(output("print(clock())"), "1.5");
}

TEST_F(SystemLibTest, ClockOnTheRealCounterCountsFromTheProcessStart) {
    ASSERT_TRUE(win32::isDefaultClockOn());
    // Early in the process the reading is small: at most the process's own age.
    sq::Value first;
    ASSERT_TRUE(run("return clock()", &first)) << errorText();
    ASSERT_TRUE(first.is(sq::Type::Float));
    EXPECT_GE(first.asFloat(), 0.0f);
    EXPECT_LE(first.asFloat(), systemLibTestAge() + 0.5);
    // A few milliseconds later (a bounded busy wait on the wall clock) it has moved by about as
    // much: a float counting from the process start still resolves milliseconds.
    const auto waitFrom = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - waitFrom < std::chrono::milliseconds(4)) {
    }
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - waitFrom).count();
    sq::Value second;
    ASSERT_TRUE(run("return clock()", &second)) << errorText();
    const double moved = static_cast<double>(second.asFloat()) - first.asFloat();
    EXPECT_GE(moved, 0.004 - 0.001);
    EXPECT_LE(moved, waited + 1.0);
}

TEST_F(SystemLibTest, TimeIsTheLocalTimeAsSecondsSince1970Utc) {
    SystemLibZone zone("JST-9");
    const win32::SYSTEMTIME local{2021, 3, 0, 4, 9, 0, 0, 0};  // 2021-03-04 00:00:00 UTC
    ASSERT_TRUE(win32::setLocalTime(&local));
    EXPECT_EQ(output("print(time())"), "1614816000");
    EXPECT_EQ(output("print(typeof time())"), "integer");
    // date() without a time reads the same moment.
    EXPECT_EQ(output(withDatePrinter("show(date()); show(date(null, 'u'))")),
              "2021-2-4 9:0:0 w4 y62\n2021-2-4 0:0:0 w4 y62\n");
    // Milliseconds do not round up.
    const win32::SYSTEMTIME late{2021, 3, 0, 4, 9, 0, 59, 999};
    ASSERT_TRUE(win32::setLocalTime(&late));
    EXPECT_EQ(output("print(time())"), "1614816059");
}

TEST_F(SystemLibTest, DateFieldsInUtcAndLocalTime) {
    SystemLibZone zone("JST-9");
    const struct {
        const char* call;
        const char* printed;
    } rows[] = {
        // 2024-02-29 23:59:59 UTC, a Thursday of a leap year.
        {"date(1709251199, 'u')", "2024-1-29 23:59:59 w4 y59\n"},
        // Nine hours east: the first of March, a Friday.
        {"date(1709251199, 'l')", "2024-2-1 8:59:59 w5 y60\n"},
        {"date(1709251199)", "2024-2-1 8:59:59 w5 y60\n"},
        {"date(0, 'u')", "1970-0-1 0:0:0 w4 y0\n"},
        {"date(-1, 'u')", "1969-11-31 23:59:59 w3 y364\n"},
        {"date(1735689598, 'u')", "2024-11-31 23:59:58 w2 y365\n"},
        {"date(2147483647, 'u')", "2038-0-19 3:14:7 w2 y18\n"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(output(showDate(row.call)), row.printed) << row.call;
    }
    SystemLibZone west("EST5");
    EXPECT_EQ(output(showDate("date(1709251199)")), "2024-1-29 18:59:59 w4 y59\n");
}

TEST_F(SystemLibTest, BadDateArgumentsAndRefusedFunctions) {
    const struct {
        const char* script;
        const char* error;
    } rows[] = {
        {"date(0, 'x')", "invalid format"},
        {"date(0, 0)", "invalid format"},
        {"date(0, 'u', 1)", "wrong number of parameters"},
        {"date(\"0\")", "parameter 1 has an invalid type 'string' ; expected: 'null|integer'"},
        {"getenv(\"HOME\")", "not available"},
        {"getenv()", "not available"},
        {"system(\"echo hi\")", "not available"},
        {"remove(\"file.txt\")", "not available"},
        {"rename(\"a\", \"b\")", "not available"},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(run(row.script)) << row.script;
        EXPECT_EQ(errorText(), row.error) << row.script;
    }
    EXPECT_EQ(output("print(typeof getenv + typeof system + typeof remove + typeof rename)"),
              "functionfunctionfunctionfunction");
}

TEST_F(SystemLibTest, DateUnderMemoryFailuresRaisesOutOfMemory) {
    runFailingEachAllocation("local d = date(86400, 'u'); print(d.year + \" \" + d.yday)",
                             "1970 1");
}

}  // namespace
