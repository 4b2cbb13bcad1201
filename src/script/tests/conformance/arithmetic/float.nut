// Float arithmetic in single precision, promotion, and %g formatting (3.11, unconfirmed).
function row(label, v) { print(label + " = " + v + "\n") }

// The %g table.
row("1.0", 1.0)
row("0.1", 0.1)
row("1.0 / 3", 1.0 / 3)
row("100000.0", 100000.0)
row("1000000.0", 1000000.0)
row("0.00001", 0.00001)
row("0.0001", 0.0001)
row("-0.0", -0.0)
row("123456.0", 123456.0)
row("1234567.0", 1234567.0)
row("3.14159", 3.14159)
row("1.0e10", 1.0e10)
row("-7.5", -7.5)
local inf = 1.0 / 0
local nan = 0.0 / 0.0
row("inf", inf)
row("-inf", -inf)
// The sign of a NaN made by 0.0/0.0 is the processor's (x86: negative); glibc prints it (3.11).
row("0.0 / 0.0", nan)
row("-(0.0 / 0.0)", -nan)

// Single-precision rounding shows in results.
row("16777217.0 - 16777216.0", 16777217.0 - 16777216.0)
row("(16777217 + 0.0) - 16777216", (16777217 + 0.0) - 16777216)
row("100000000.0 + 1 - 100000000.0", 100000000.0 + 1 - 100000000.0)
row("1.0 / 3 - 0.333333", 1.0 / 3 - 0.333333)
local s = 0.0
for (local n = 0; n < 10; n++) s += 0.1
row("ten times 0.1, minus 1", s - 1)
row("2147483647 + 1.0", 2147483647 + 1.0)
row("1.0e38 * 10", 1.0e38 * 10)

// Promotion: an integer meeting a float becomes a float.
row("1 + 0.5", 1 + 0.5)
row("7 / 2.0", 7 / 2.0)
row("7.0 / 2", 7.0 / 2)
row("7 % 2.5", 7 % 2.5)
row("-7 % 2.5", -7 % 2.5)
row("3 * 1.5", 3 * 1.5)
row("typeof (1 + 1.0)", typeof (1 + 1.0))
row("typeof (2.0 * 2)", typeof (2.0 * 2))
row("typeof (4 / 2)", typeof (4 / 2))
row("16777217 == 16777216.0", 16777217 == 16777216.0)
row("16777217 == 16777216", 16777217 == 16777216)
row("0.0 == -0.0", 0.0 == -0.0)
local f = 1.5
f++
row("1.5 ++", f)
f -= 3
row("then -= 3", f)
row("0 * -1.0", 0 * -1.0)

// Float division by zero never raises.
row("1 / 0.0", 1 / 0.0)
row("-1 / 0.0", -1 / 0.0)
row("1.0 / 0", 1.0 / 0)
row("inf - inf is nan", (inf - inf) != (inf - inf))
local r = 1.0 % 0
row("1.0 % 0 is nan", r != r)
row("nan == nan", nan == nan)
row("nan != nan", nan != nan)
row("nan is true", nan ? "yes" : "no")
