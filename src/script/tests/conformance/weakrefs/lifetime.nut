// Objects kept only by weakrefs die at once; cycles die at collectgarbage(), leaving their
// weakrefs null.
function row(label, v) { print(label + " = " + v + "\n") }

row("temporary", {}.weakref().ref())
local t = { a = 1 }
local w = t.weakref()
row("alive", w.ref().a)
t = null
row("last reference gone", w.ref())

class Node {
  next = null
  constructor(n) { next = n }
}
local holder = { node = Node(null) }
local wn = holder.node.weakref()
holder.node = null
row("instance", wn.ref())

// A weakref to itself is no cycle.
local s = {}
s.me <- s.weakref()
local ws = s.weakref()
row("self weakref", s.me == s)
s = null
row("self weakref dies", ws.ref())

// A table of weakrefs keeps nothing alive.
local list = {}
for (local i = 0; i < 3; ++i) list[i] <- [i].weakref()
local dead = 0
foreach (e in list) if (e == null) ++dead
row("table of weakrefs", dead)

function makeCycle() {
  local a = { name = "a" }
  local b = { other = a }
  a.other <- b
  return a.weakref()
}
local wc = makeCycle()
row("cycle before collect", wc.ref().name)
collectgarbage()
row("cycle after collect", wc.ref())

function makeInstanceCycle() {
  local n = Node(null)
  n.next = n
  return n.weakref()
}
local wi = makeInstanceCycle()
row("instance cycle before", typeof wi.ref())
collectgarbage()
row("instance cycle after", wi.ref())

// Reachable objects survive the collector and their weakrefs still read them.
keep <- { name = "kept" }
keep.self <- keep
local wk = keep.weakref()
collectgarbage()
row("reachable survives", wk.ref().name)
