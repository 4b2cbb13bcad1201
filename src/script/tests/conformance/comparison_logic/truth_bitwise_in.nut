// Truth, !, bitwise errors, and `in`.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function truth(v) { return v ? "true" : "false" }

row("0", truth(0))
row("1", truth(1))
row("-1", truth(-1))
row("0.0", truth(0.0))
row("-0.0", truth(-0.0))
row("0.5", truth(0.5))
row("\"\"", truth(""))
row("\"0\"", truth("0"))
row("null", truth(null))
row("false", truth(false))
row("true", truth(true))
row("{}", truth({}))
row("[]", truth([]))
row("function", truth(print))
local taken = "no"
if (-0.0) taken = "yes"
row("if (-0.0)", taken)
taken = "no"
if ("") taken = "yes"
row("if (\"\")", taken)
local loops = 0
while (loops) loops = 5
row("while (0)", loops)

row("!0", !0)
row("!1", !1)
row("!null", !null)
row("!\"\"", !"")
row("!-0.0", !-0.0)
row("!0.1", !0.1)
row("!!null", !!null)
row("typeof !5", typeof !5)

row("1.0 & 1", tryIt(function() { return 1.0 & 1 }))
row("1 | 2.0", tryIt(function() { return 1 | 2.0 }))
row("1 ^ null", tryIt(function() { return 1 ^ null }))
row("\"a\" & 1", tryIt(function() { return "a" & 1 }))
row("1 << 1.0", tryIt(function() { return 1 << 1.0 }))
row("2.0 >> 1", tryIt(function() { return 2.0 >> 1 }))
row("8 >>> true", tryIt(function() { return 8 >>> true }))
row("~1.5", tryIt(function() { return ~1.5 }))
row("~null", tryIt(function() { return ~null }))
row("~\"s\"", tryIt(function() { return ~"s" }))

local base = {inherited = 1}
local t = {own = 2}
delegate base : t
row("\"own\" in t", "own" in t)
row("\"inherited\" in t", "inherited" in t)
row("\"missing\" in t", "missing" in t)
row("\"len\" in {}", "len" in {})
row("\"len\" in t", "len" in t)
row("1 in {[1] = 0}", 1 in {[1] = 0})
row("1.0 in {[1] = 0}", 1.0 in {[1] = 0})
row("null slot value is in", "n" in {n = null})
local arr = [5, 6]
row("0 in arr", 0 in arr)
row("1 in arr", 1 in arr)
row("2 in arr", 2 in arr)
row("-1 in arr", -1 in arr)
row("\"len\" in arr", "len" in arr)
row("0 in \"ab\"", 0 in "ab")
row("1 in \"ab\"", 1 in "ab")
row("2 in \"ab\"", 2 in "ab")
row("-1 in \"ab\"", -1 in "ab")
row("-2 in \"ab\"", -2 in "ab")
row("0 in \"\"", 0 in "")
// Other right operands give false (3.9, unconfirmed).
row("1 in 5", 1 in 5)
row("\"x\" in null", "x" in null)
row("!(\"own\" in t)", !("own" in t))
