// Arithmetic with objects on either side, ++/-- through _add/_sub, values that never take part,
// and float-to-integer truncation.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class V {
  n = 0
  constructor(x) { n = x }
  function _add(o) { return "add(" + o + ")" }
  function _sub(o) { return "sub(" + o + ")" }
  function _tostring() { return "V" + n }
}
local v = V(3)
// Concatenation is checked before the metamethod.
row("v + \"x\"", v + "x")
row("\"x\" + v", "x" + v)
row("v + 1", v + 1)
row("1 + v", tryIt(function() : (v) { return 1 + v }))
row("1.5 - v", tryIt(function() : (v) { return 1.5 - v }))

// ++ and -- on objects go through _add and _sub with the integer 1.
local w = v
w++
row("w++ then w", w)
local x = v
row("x-- gives the old value", x--)
row("then x", x)
local y = v
row("++y", ++y)
local holder = {o = v}
holder.o--
row("holder.o--", holder.o)
local td = delegate { _add = function(o) { return "table add " + o } } : {}
local z = td
z++
row("table ++", z)

// bool and null never take part in arithmetic.
row("true + 1", tryIt(function() { return true + 1 }))
row("1 - false", tryIt(function() { return 1 - false }))
row("null * 2", tryIt(function() { return null * 2 }))
row("2.0 / null", tryIt(function() { return 2.0 / null }))
local nb = null
row("null++", tryIt(function() : (nb) { local q = nb; q++; return q }))
local sb = "s"
sb += 1
row("string += 1", sb)
sb += null
row("string += null", sb)
row("-true", tryIt(function() { return -true }))
row("-\"s\"", tryIt(function() { return -"s" }))

// Float to integer truncates toward zero; NaN and out-of-range values give the minimum.
row("(-3.7).tointeger()", (-3.7).tointeger())
row("(3.99).tointeger()", (3.99).tointeger())
local big = 3000000000.0
row("3e9 to integer", big.tointeger())
row("-3e9 to integer", (-big).tointeger())
local nan = 0.0 / 0.0
row("nan to integer", nan.tointeger())
local inf = 1.0 / 0.0
row("inf to integer", inf.tointeger())
row("[10, 20, 30][1.9]", [10, 20, 30][1.9])
row("[10, 20, 30][-0.9]", [10, 20, 30][-0.9])
row("\"%d\" of -2.5", format("%d", -2.5))
