// && and || yield one of their operands and evaluate the right one only when needed
// (3.7, unconfirmed beyond the null case).
function row(label, v) { print(label + " = " + v + "\n") }

row("0 && \"x\"", 0 && "x")
row("1 && \"x\"", 1 && "x")
row("null && 1", null && 1)
row("\"\" && 5", "" && 5)
row("0.0 && 1", 0.0 && 1)
row("-0.0 && 1", -0.0 && 1)
row("false && 1", false && 1)
row("typeof (0 && 1.5)", typeof (0 && 1.5))
row("typeof (2 && 1.5)", typeof (2 && 1.5))
row("null || \"d\"", null || "d")
row("0 || 0.0", 0 || 0.0)
row("typeof (0 || 0.0)", typeof (0 || 0.0))
row("false || null", false || null)
row("\"a\" || \"b\"", "a" || "b")
row("5 || 7", 5 || 7)
row("1 && 2 && 3", 1 && 2 && 3)
row("1 && 0 && 3", 1 && 0 && 3)
row("0 || null || \"z\"", 0 || null || "z")
row("1 && 0 || \"y\"", 1 && 0 || "y")
row("null || 1 && 0", null || 1 && 0)
row("2 || 1 && 0", 2 || 1 && 0)
row("!(0 && 1)", !(0 && 1))
local t = {k = "v"}
row("(t && t.k)", t && t.k)
row("(null && null.k)", null && null.k)
local x = 0 || "fallback"
row("local x = 0 || fallback", x)

// The right side runs only when the left does not decide.
local calls = {n = 0, log = ""}
local side = function(v) : (calls) {
  calls.n++
  calls.log += v
  return v
}
row("0 && side(1)", 0 && side(1))
row("calls", calls.n)
row("1 || side(2)", 1 || side(2))
row("calls", calls.n)
row("5 || side(3)", 5 || side(3))
row("calls", calls.n)
row("1 && side(4)", 1 && side(4))
row("calls", calls.n)
row("null || side(5)", null || side(5))
row("calls", calls.n)
row("side(0) && side(6)", side(0) && side(6))
row("side(7) || side(8)", side(7) || side(8))
row("log", calls.log)
row("null || side(null) || side(9)", null || side(null) || side(9))
row("log", calls.log)

// The conditional operator evaluates one branch.
calls.log = ""
row("1 ? side(\"a\") : side(\"b\")", 1 ? side("a") : side("b"))
row("0 ? side(\"c\") : side(\"d\")", 0 ? side("c") : side("d"))
row("log", calls.log)
row("nested ?:", false ? 1 : null ? 2 : 3)

// In conditions.
local seen = ""
if (0 || "") seen += "or "
if (1 && null) seen += "and "
if (!(null && 1)) seen += "not "
row("conditions", seen)
