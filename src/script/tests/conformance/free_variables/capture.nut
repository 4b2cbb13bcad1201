// Free variables are captured by value when the closure is made; names not listed read `this`.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

// From a local of the enclosing function.
local x = 1
local fromLocal = function() : (x) { return x }
x = 2
row("captured from a local", fromLocal())
row("outer local now", x)

// From a free variable of the enclosing closure.
local y = 10
local outer = function() : (y) { return function() : (y) { return y * 2 } }
y = 11
local inner = outer()
row("captured from an outer free variable", inner())

// From a named lookup: this, then the root, at the moment the closure is made.
::zz <- "root zz"
local named = function() : (zz) { return zz }
::zz = "changed"
row("captured by name from the root", named())
local maker = {w = "maker w", function make() { return function() : (w) { return w } }}
local fromThis = maker.make()
maker.w = "maker w later"
row("captured by name from this", fromThis())
local rootOnly = {function make() { return function() : (zz) { return zz } }}
row("by name falling back to the root", rootOnly.make()())
row("by name, missing", tryIt(function() { return function() : (nowhere) { return nowhere } }))

// Tables and arrays are captured as the same object.
local t = {n = 1}
local a = [1]
local seeBoth = function() : (t, a) { return t.n + a[0] }
t.n = 20
a[0] = 300
row("same objects", seeBoth())
local change = function() : (t) { t.n = 5 }
change()
row("changed through the capture", t.n)

// One capture per closure made: each loop turn gives its own value.
local fs = [null, null, null]
for (local i = 0; i < 3; i++) fs[i] = function() : (i) { return i }
row("loop captures", fs[0]() + " " + fs[1]() + " " + fs[2]())

// Several names, and parameters beside them.
local p = "p", q = "q"
local both = function(r) : (p, q) { return p + q + r }
p = "P"
row("two captures and a parameter", both("r"))

// A name not listed is not captured: it reads `this` at run time (2.2 scoping).
local s = "local s"
::s <- "root s"
local notListed = function() { return s }
row("not listed, this is the root", notListed())
local holder = {s = "holder s", f = notListed}
row("not listed, this is a table", holder.f())
local nested = function() {
  local s = "nested local"
  return function() { return s }
}
row("nested local not listed", nested()())
local readsUnknown = function() { return unknown_name }
row("missing at run time", tryIt(readsUnknown))

// Captured values stay after the outer function returns.
local counterMaker = function(start) {
  local box = {v = start}
  return function() : (box) { box.v++; return box.v }
}
local c1 = counterMaker(5)
local c2 = counterMaker(100)
c1()
row("independent closures", c1() + " " + c2())
