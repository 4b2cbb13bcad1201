// Cycles through every kind of object die only in a collection; a weakref watches each one.
// Reachable ones survive it.
function row(label, v) { print(label + " = " + v + "\n") }

function watch(label, make) {
  local w = make()
  row(label + " alive before", w.ref() != null)
  collectgarbage()
  row(label + " freed", w.ref() == null)
}

watch("closure free variable", function() {
  local t = {}
  t.f <- function() : (t) { return t }
  return t.weakref()
})

class Node {
  next = null
}
watch("instance field", function() {
  local n = Node()
  n.next = n
  return n.weakref()
})

watch("class static", function() {
  local C = class { static all = [null] }
  C.all[0] = C
  return C.weakref()
})

function gen(box) { yield box; yield null }
watch("generator frame", function() {
  local box = {}
  local g = gen(box)
  box.g <- g
  resume g
  return g.weakref()
})

watch("suspended thread stack", function() {
  local box = {}
  local t = newthread(function(b) { local keep = b; suspend(1); return keep })
  box.t <- t
  t.call(box)
  return t.weakref()
})

// The same shapes stay when something outside still reaches them.
local kept = Node()
kept.next = kept
local threadBox = {}
threadBox.t <- newthread(function(b) { local keep = b; return suspend(keep) })
threadBox.t.call(threadBox)
collectgarbage()
row("reachable instance cycle", kept.next == kept)
row("reachable suspended thread", threadBox.t.getstatus())
row("woken after the collection", threadBox.t.wakeup("done"))
