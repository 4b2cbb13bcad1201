// Objects die with their last reference; the collector keeps what is reachable.
function row(label, v) { print(label + " = " + v + "\n") }

row("collectgarbage type", typeof collectgarbage())
// Reachable cycles survive a collection.
::keep <- {name = "kept"}
::keep.self <- ::keep
local held = [null]
held[0] = held
local selfish = {}
selfish.f <- function() : (selfish) { return selfish }
collectgarbage()
row("root cycle survives", ::keep.self.self.name)
row("local array cycle survives", held[0][0] == held)
row("closure through its table survives", selfish.f() == selfish)

// Unreachable cycles are freed: the count covers at least the two tables made here.
collectgarbage()
local a = {}
local b = {other = a}
a.other <- b
a = null
b = null
row("freed at least two", collectgarbage() >= 2)
row("nothing left to free", collectgarbage())

// Many short-lived objects in a loop.
local last = null
for (local i = 0; i < 100000; i++) {
  local t = {v = i}
  local s = "s" + i
  local arr = [t, s]
  last = arr[1]
}
row("loop finished", last)
