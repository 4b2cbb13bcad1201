// throw and try/catch: any value, nesting across calls, errors inside catch, unwinding.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function caught(v) {
  try { throw v } catch (e) { return e }
}

row("throw 5", caught(5))
row("throw 1.5", caught(1.5))
row("throw string", caught("text"))
row("throw true", caught(true))
row("throw null", caught(null))
row("typeof of a thrown null", typeof caught(null))
local thrownTable = {code = 7}
row("throw table is the same table", caught(thrownTable) == thrownTable)
row("throw array", caught([1, 2])[1])
row("throw function", caught(caught) == caught)

// Across calls.
function level3() { throw "from level3" }
function level2() { level3(); return "not reached" }
function level1() { local r = level2(); return "not reached either" }
local where = ""
try { level1() } catch (e) { where = e }
row("caught across calls", where)
row("runtime error across calls", tryIt(function() { local f = function() { return {}.x }; return f() }))

// Nested try.
local log = ""
try {
  try {
    throw "a"
  } catch (e) {
    log += "inner:" + e + " "
    throw e + "b"
  }
} catch (e2) {
  log += "outer:" + e2
}
row("error inside catch propagates", log)
log = ""
try {
  try { log += "t1 " } catch (e) { log += "c1 " }
  throw "x"
} catch (e) {
  log += "c2:" + e
}
row("finished inner try does not catch", log)
function rethrowing() {
  try { return tryIt(function() { throw "deep" }) } catch (e) { return "wrong handler" }
}
row("innermost handler wins", rethrowing())

// After a catch, execution goes on normally.
local total = 0
for (local i = 0; i < 5; i++) {
  try {
    if (i % 2) throw i
    total += i
  } catch (e) {
    total += 100
  }
}
row("try inside a loop", total)
function leaveByBreak() {
  for (local i = 0; i < 3; i++) {
    try { if (i == 1) break } catch (e) { return "stale handler" }
  }
  throw "after the loop"
}
row("break out of try pops its handler", tryIt(leaveByBreak))
function leaveByContinue() {
  local n = 0
  for (local i = 0; i < 3; i++) {
    try { n++; continue } catch (e) { return "stale handler" }
  }
  throw "continued " + n
}
row("continue out of try pops its handler", tryIt(leaveByContinue))
function leaveByReturn() {
  try { return "returned" } catch (e) { return "stale handler" }
}
leaveByReturn()
row("return out of try pops its handler", tryIt(function() { throw "outside" }))
function catchLocal() {
  local before = "kept"
  try { local inside = 1; throw "x" } catch (e) { return before + " " + e }
}
row("locals survive unwinding", catchLocal())

// Run-time errors are strings with the exact messages.
row("typeof a run-time error", tryIt(function() { try { local n = null; n() } catch (e) { return typeof e } }))
row("assert(false)", tryIt(function() { assert(false) }))
row("assert(0)", tryIt(function() { assert(0) }))
row("assert(null)", tryIt(function() { assert(null) }))
row("assert(\"\") passes", tryIt(function() { assert(""); return "passed" }))
row("assert(1) passes", tryIt(function() { assert(1); return "passed" }))
row("long key is cut to 50 bytes", tryIt(function() {
  return {}["0123456789012345678901234567890123456789012345678901234567890123456789"]
}))
row("type()", tryIt(function() { return type() }))
row("type of a table", type({}))
row("type of null", type(null))
row("type of a native", type(print))
row("collectgarbage returns an integer", type(collectgarbage()))
