// The base functions: array, assert, print, type, compilestring, threads, the collector, the
// size and version values, and the functions 2.2 does not have.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
function show(a) {
  local s = "["
  foreach (i, v in a) s += (i > 0 ? " " : "") + v
  return s + "]"
}

// array
row("array(3)", show(array(3)))
row("array(2, 7)", show(array(2, 7)))
row("array(0)", show(array(0)))
row("array(2.9, x) truncates", show(array(2.9, "x")))
local fill = {}
local filled = array(2, fill)
row("the fill is shared", filled[0] == fill && filled[1] == fill)
row("array(-1)", tryIt(function() { return array(-1) }))  // reference 15: unconfirmed
row("array(string)", tryIt(function() { return array("3") }))
row("array()", tryIt(function() { return array() }))

// assert
function checked(v) {
  try { assert(v); return "passes" } catch (e) { return "error: " + e }
}
row("assert(false)", checked(false))
row("assert(null)", checked(null))
row("assert(0)", checked(0))
row("assert(0.0)", checked(0.0))
row("assert(-0.0)", checked(-0.0))
row("assert(true)", checked(true))
row("assert(1)", checked(1))
row("assert(0.5)", checked(0.5))
row("assert(empty string)", checked(""))
row("assert(table)", checked({}))
row("assert()", tryIt(function() { return assert() }))

// print: no line feed of its own, _tostring used
print("x"); print(12); print(-1.5); print(true); print(null); print(1000000.0); print("\n")
local named = delegate {_tostring = function() { return "T!" }} : {}
class Shown { function _tostring() { return "instance!" } }
print(named); print(" "); print(Shown()); print("\n")
row("print returns", print(""))
row("_tostring giving a number",
    tryIt(function() { return print(delegate {_tostring = function() { return 5 }} : {}) }))
row("print()", tryIt(function() { return print() }))
row("print(1, 2)", tryIt(function() { return print(1, 2) }))

// type against typeof
class Typed { function _typeof() { return "Typed!" } }
local custom = delegate {_typeof = function() { return "custom" }} : {}
function gen() { yield 1 }
local values = [null, 1, 1.5, true, "s", {}, [], row, print, Typed, Typed(), custom, gen(),
                newthread(row)]
foreach (v in values) row("type / typeof", type(v) + " / " + typeof v)
local w = fill.weakref()
row("type / typeof", type(w) + " / " + typeof w)
row("type()", tryIt(function() { return type() }))

// compilestring
local f = compilestring("return 6 * 7")
row("compilestring gives a function", typeof f)
row("calling it", f())
row("default source name", compilestring("return getstackinfos(1).src")())
row("given source name", compilestring("return getstackinfos(1).src", "mine.nut")())
row("its function name", compilestring("return getstackinfos(1).func")())
local later = compilestring("::ran <- true")
row("not run when compiled", "ran" in getroottable())
later()
row("run when called", ::ran)
row("syntax error", tryIt(function() { return compilestring("return 1 +") }))
row("lexical error", tryIt(function() { return compilestring("local s = \"open") }))
row("compilestring(5)", tryIt(function() { return compilestring(5) }))
row("compilestring(src, 5)", tryIt(function() { return compilestring("", 5) }))

// threads
local th = newthread(function(a) { local b = suspend(a + 1); return b * 2 })
row("newthread gives", typeof th)
row("suspend hands out", th.call(1))
row("wakeup hands in", th.wakeup(5))
row("newthread(5)", tryIt(function() { return newthread(5) }))
row("suspend outside a thread", tryIt(function() { return suspend(1) }))

// collectgarbage
local ring = {}
ring.self <- ring
ring = null
row("collectgarbage frees the ring", collectgarbage() >= 1)
row("collectgarbage(1)", tryIt(function() { return collectgarbage(1) }))

// seterrorhandler (the handler runs for host calls that raise: see the host tests)
row("seterrorhandler gives", seterrorhandler(function(e) {}))
row("seterrorhandler(null) gives", seterrorhandler(null))
row("seterrorhandler(1)", tryIt(function() { return seterrorhandler(1) }))
row("seterrorhandler()", tryIt(function() { return seterrorhandler() }))

// values
row("_version_", _version_)
row("_charsize_", _charsize_)
row("_intsize_", _intsize_)
row("_floatsize_", _floatsize_)

// what 2.2 does not have
foreach (name in ["error", "callee", "resurrectunreachable", "_versionnumber_"])
  row(name + " present", name in getroottable())
