// _tostring in concatenation and print; _typeof for typeof, which type() ignores.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class P { function _tostring() { return "P!" } }
class Q extends P {}
class NotText { function _tostring() { return 5 } }
class Ty { function _typeof() { return "mytype" } }

row("string + instance", "a" + P())
row("instance + string", P() + "b")
row("inherited", "" + Q())
print(P())
print("\n")
local t = delegate { _tostring = function() { return "T" + this.v } } : { v = 3 }
row("table through its delegate", "" + t)
print(t)
print("\n")
row("non-string result", tryIt(function() { return "" + NotText() }))
row("print with a non-string result", tryIt(function() { print(NotText()) }))
local s = "" + { _tostring = function() { return "own" } }
row("own slot is no metamethod", (s != "own") + " " + (s[0] == '('))

row("typeof", typeof Ty())
row("type() ignores _typeof", type(Ty()))
local tt = delegate { _typeof = function() { return "tabletype" } } : {}
row("typeof table", typeof tt)
row("type() of that table", type(tt))
row("own _typeof is no metamethod", typeof { _typeof = function() { return "x" } })
row("typeof without _typeof", typeof P())
