// tostring() and weakref() of every type that has them; generator, thread and weakref methods;
// what 2.2 lacks.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
// The text of a reference up to its address.
function prefix(s) { return s.slice(0, s.find("0x") + 2) }

class C { x = 1 }
class Named { function _tostring() { return "named" } }
function gen() { yield 1 }
local thread = newthread(function(a) { return a })
local t = {}

row("integer tostring", (42).tostring())
row("float tostring", (1.5).tostring())
row("bool tostring", true.tostring() + " " + false.tostring())
row("string tostring", "text".tostring())
row("table tostring", prefix(t.tostring()))
row("array tostring", prefix([].tostring()))
row("function tostring", prefix(gen.tostring()))
row("native tostring", prefix(print.tostring()))
row("class tostring", prefix(C.tostring()))
row("instance tostring", prefix(C().tostring()))
row("instance _tostring", Named().tostring())
row("generator tostring", prefix(gen().tostring()))
row("thread tostring", prefix(thread.tostring()))
row("weakref tostring", prefix(t.weakref().tostring()))
row("null tostring", tryIt(function() { return null.tostring() }))

row("integer weakref", (42).weakref() + " " + typeof (42).weakref())
row("float weakref", (1.5).weakref() + " " + typeof (1.5).weakref())
row("bool weakref", true.weakref() + " " + typeof true.weakref())
local s = "text"
row("string weakref", typeof s.weakref() + " " + (s.weakref().ref() == s))
row("table weakref", typeof t.weakref() + " " + (t.weakref().ref() == t))
local a = []
row("array weakref", a.weakref().ref() == a)
row("function weakref", gen.weakref().ref() == gen)
row("native weakref", print.weakref().ref() == print)
row("class weakref", C.weakref().ref() == C)
local i = C()
row("instance weakref", i.weakref().ref() == i)
local g = gen()
row("generator weakref", g.weakref().ref() == g)
row("thread weakref", thread.weakref().ref() == thread)
local w = t.weakref()
row("weakref of a weakref", w.weakref() == w)
row("null weakref", tryIt(function() { return null.weakref() }))

row("weakref ref", w.ref() == t)
t = null
row("weakref ref after death", w.ref())
row("ref of a non-weakref", tryIt(function() { return {}.ref() }))

local g2 = gen()
row("generator getstatus", g2.getstatus())
resume g2
resume g2
row("generator getstatus at the end", g2.getstatus())
row("thread getstatus", thread.getstatus())
row("thread call", thread.call(5))
local sleeper = newthread(function() { local v = suspend("paused"); return "woke " + v })
row("thread suspended", sleeper.call() + " " + sleeper.getstatus())
row("thread wakeup", sleeper.wakeup("up") + " " + sleeper.getstatus())

// 2.2 lacks these.
local arr = [1, 2]
foreach (name in ["map", "apply", "reduce", "filter", "find"])
  row("array " + name, tryIt(function() : (arr, name) { return arr[name](function(x) {}) }))
local tab = {}
row("table setdelegate", tryIt(function() : (tab) { return tab.setdelegate({}) }))
row("table getdelegate", tryIt(function() : (tab) { return tab.getdelegate() }))
