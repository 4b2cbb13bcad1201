// Default delegates of integers, floats and bools: conversions, tochar, tostring and weakref.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function show(v) { return typeof v + " " + v }

local i = 42
row("integer tofloat", show(i.tofloat()))
row("integer tofloat rounds to float32", show((16777217).tofloat()))
row("integer tointeger", show(i.tointeger()))
row("integer tochar", show((65).tochar()))
row("tochar of 0x141", show((0x141).tochar()))
row("tochar of -1", (-1).tochar().len() + " " + (-1).tochar()[0])
row("tochar of 0", (0).tochar().len() + " " + (0).tochar()[0])
row("integer tostring", show((-7).tostring()))
row("integer weakref", show(i.weakref()))
row("integer has no len", tryIt(function() { local n = 1; return n.len() }))

local f = 2.75
row("float tofloat", show(f.tofloat()))
row("float tointeger", show(f.tointeger()))
row("negative float tointeger", (-2.75).tointeger())
// NaN and values outside the 32-bit range (3.13, unconfirmed).
row("tointeger of NaN", (0.0 / 0.0).tointeger())
row("tointeger of 3e9", (3000000000.0).tointeger())
row("tointeger of -3e9", (-3000000000.0).tointeger())
row("tointeger of inf", (1.0 / 0.0).tointeger())
row("tointeger of -2147483648.0", (-2147483648.0).tointeger())
row("float tochar", show((65.9).tochar()))
row("float tochar of 321.5", (321.5).tochar())
row("float tostring", show((0.1).tostring()))
row("float tostring of 1e6", (1000000.0).tostring())
row("float weakref", show(f.weakref()))

local yes = true
local no = false
row("true tofloat", show(yes.tofloat()))
row("false tofloat", show(no.tofloat()))
row("true tointeger", show(yes.tointeger()))
row("false tointeger", show(no.tointeger()))
row("bool tostring", show(no.tostring()))
row("bool weakref", show(yes.weakref()))
row("bool has no tochar", tryIt(function() { local b = true; return b.tochar() }))

// Counts and the type of `this` are checked.
row("argument to tofloat", tryIt(function() { return (1).tofloat(2) }))
row("tochar with an argument", tryIt(function() { return (1).tochar(2) }))
local holder = { m = i.tofloat, c = i.tochar }
row("tofloat on a table", tryIt(function() : (holder) { return holder.m() }))
row("tochar on a table", tryIt(function() : (holder) { return holder.c() }))
