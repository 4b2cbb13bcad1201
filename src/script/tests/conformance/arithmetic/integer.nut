// Integer arithmetic: 32-bit wrapping, division and remainder, shifts.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

local min = 0x80000000
row("max + 1", 2147483647 + 1)
row("min - 1", min - 1)
row("65536 * 65536", 65536 * 65536)
row("max * 2", 2147483647 * 2)
row("-min", -min)
row("-(-5)", -(-5))
local i = 2147483647
i++
row("max++", i)
local j = min
j--
row("min--", j)
local k = 5
row("k++ gives old", k++)
row("then k", k)
row("++k gives new", ++k)
local big = 2147483640
big += 10
row("max-ish += 10", big)

// Division truncates toward zero; the remainder has the sign of the left operand.
row("7 / 2", 7 / 2)
row("-7 / 2", -7 / 2)
row("7 / -2", 7 / -2)
row("-7 / -2", -7 / -2)
row("7 % 3", 7 % 3)
row("-7 % 3", -7 % 3)
row("7 % -3", 7 % -3)
row("-7 % -3", -7 % -3)
row("(a/b)*b + a%b", (-17 / 5) * 5 + -17 % 5)
row("min / -1", min / -1)
row("min % -1", min % -1)
row("1 / 0", tryIt(function() { return 1 / 0 }))
row("1 % 0", tryIt(function() { return 1 % 0 }))
row("0 / 0", tryIt(function() { return 0 / 0 }))
local z = 0
row("x /= 0", tryIt(function() : (z) { local x = 5; x /= z; return x }))

// Shift counts use their low 5 bits (3.3, unconfirmed).
row("1 << 31", 1 << 31)
row("1 << 32", 1 << 32)
row("1 << -1", 1 << -1)
row("256 >> 33", 256 >> 33)
row("-8 >> 1", -8 >> 1)
row("-8 >>> 28", -8 >>> 28)
row("-1 >>> 1", -1 >>> 1)
row("-1 >>> 0", -1 >>> 0)
row("-1 >>> 32", -1 >>> 32)
row("1 << 2 + 1", 1 << 2 + 1)

// Bitwise operators on integers.
row("5 & 3", 5 & 3)
row("5 | 3", 5 | 3)
row("5 ^ 3", 5 ^ 3)
row("~0", ~0)
row("~5", ~5)
row("0xFF & -1", 0xFF & -1)

// Precedence of the arithmetic levels.
row("2 + 3 * 4", 2 + 3 * 4)
row("(2 + 3) * 4", (2 + 3) * 4)
row("10 - 4 - 3", 10 - 4 - 3)
row("100 / 10 / 5", 100 / 10 / 5)
row("-2 * -3", -2 * -3)
