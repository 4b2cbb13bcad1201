// `this` of each call form, argument counts, defaults and varargs.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

::name <- "root"
function who() { return this.name }
local o = {
  name = "o"
  who = who
  function viaRoot() { return ::who() }
  function viaBare() { return who() }
  function viaLocal() { local f = who; return f() }
}
row("o.m()", o.who())
row("o[\"m\"]()", o["who"]())
row("f() from main", who())
local f = o.who
row("local f() from main", f())
row("(o.m)()", (o.who)())
row("::f() from a method", o.viaRoot())
row("bare f() from a method", o.viaBare())
row("local f() from a method", o.viaLocal())

// Argument counts.
function two(a, b) { return a + b }
row("two(1, 2)", two(1, 2))
row("two(1)", tryIt(function() { return two(1) }))
row("two(1, 2, 3)", tryIt(function() { return two(1, 2, 3) }))
row("two()", tryIt(function() { return two() }))
function withDefault(a, b = 10) { return a + b }
row("withDefault(1)", withDefault(1))
row("withDefault(1, 2)", withDefault(1, 2))
row("withDefault()", tryIt(function() { return withDefault() }))
row("withDefault(1, 2, 3)", tryIt(function() { return withDefault(1, 2, 3) }))
function allDefaults(a = "a", b = "b") { return a + b }
row("allDefaults()", allDefaults())
row("allDefaults(1)", allDefaults(1))
function variadic(a, ...) { return a + ":" + vargc }
row("variadic(1)", variadic(1))
row("variadic(1, 2, 3)", variadic(1, 2, 3))
row("variadic()", tryIt(function() { return variadic() }))
function both(a, b = 2, ...) { return a + b + vargc }
row("both(1)", both(1))
row("both(1, 5)", both(1, 5))
row("both(1, 5, 0, 0, 0)", both(1, 5, 0, 0, 0))
row("both()", tryIt(function() { return both() }))
function none() { return "none" }
row("none()", none())
row("none(1)", tryIt(function() { return none(1) }))

// vargv.
function pick(i, ...) { return vargv[i] }
row("vargv[0]", pick(0, "a", "b"))
row("vargv[1]", pick(1, "a", "b"))
row("vargv[1.7]", pick(1.7, "a", "b"))
row("vargv[2]", tryIt(function() { return pick(2, "a", "b") }))
row("vargv[-1]", tryIt(function() { return pick(-1, "a", "b") }))
row("vargv[0] without extras", tryIt(function() { return pick(0) }))
row("vargv[\"x\"]", tryIt(function() { return pick("x", "a") }))
row("vargv[null]", tryIt(function() { return pick(null, "a") }))
function sumAll(...) {
  local s = 0
  for (local i = 0; i < vargc; i++) s += vargv[i]
  return s
}
row("sumAll(1, 2, 3, 4)", sumAll(1, 2, 3, 4))
row("sumAll()", sumAll())
function plainVargc(a) { return vargc }
row("vargc without ...", plainVargc(1))
row("vargc in main", vargc)

// Default values are made once, when the closure is made.
local counter = {n = 0}
local bump = function() : (counter) { counter.n++; return counter.n }
local dflt = function(x = bump()) { return x }
row("defaults evaluated at creation", counter.n)
row("dflt()", dflt())
row("dflt() again", dflt())
row("dflt(7)", dflt(7))
row("bump calls", counter.n)
local shared = function(a = []) { return a }
row("the same default object", shared() == shared())
local base = 5
local fromScope = function(v = base * 2) { return v }
base = 100
row("default from the enclosing scope", fromScope())

// Calling a non-function.
row("call an integer", tryIt(function() { local n = 5; return n() }))
row("call null", tryIt(function() { local n = null; return n() }))
row("call a string", tryIt(function() { return "text"() }))
row("call a missing slot", tryIt(function() { return {}.nothing() }))

// The value of a call.
function noReturn() { local a = 1 }
row("no return", noReturn())
function bareReturn() { return }
row("bare return", bareReturn())
row("native result", type(1.5))
