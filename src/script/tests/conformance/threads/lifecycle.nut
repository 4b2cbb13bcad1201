// Threads: newthread, call with arguments, values passed both ways by suspend and wakeup, the
// final return value, getstatus through a thread's life, and calling an idle thread again.
function row(label, v) { print(label + " = " + v + "\n") }

function worker(a, b) {
  local got = suspend(a + b)
  local again = suspend(got * 2)
  return "done " + again
}
local t = newthread(worker)
row("typeof", typeof t)
row("type()", type(t))
row("status before call", t.getstatus())
row("call gives the suspended value", t.call(1, 2))
row("status after suspend", t.getstatus())
row("wakeup value reaches suspend", t.wakeup(10))
row("final value", t.wakeup("x"))
row("status after return", t.getstatus())

function selfStatus() { return watched.getstatus() }
watched <- newthread(selfStatus)
row("status seen from inside", watched.call())
row("status afterwards", watched.getstatus())

function bare() { local v = suspend(); return "woken with " + v }
local b = newthread(bare)
row("bare suspend gives null", b.call())
row("bare wakeup gives null", b.wakeup())

function noSuspend() { return "no suspend" }
row("a thread that only returns", newthread(noSuspend).call())
row("no return value", newthread(function() {}).call())

local triple = newthread(function(x) { return x * 3 })
row("first run", triple.call(2))
row("second run of the same thread", triple.call(5))

// `return suspend(v)` is a tail call: the wakeup value becomes the final value.
function tail() { return suspend("paused") }
local tt = newthread(tail)
row("tail suspend", tt.call())
row("tail wakeup returns", tt.wakeup("woken"))
row("tail status", tt.getstatus())

// A suspend deep in the thread's own calls keeps every frame and local.
function inner(n) { local got = suspend(n); return got + n }
function outer() {
  local sum = 0
  for (local i = 1; i <= 3; i++) sum += inner(i)
  return "sum " + sum
}
local deep = newthread(outer)
local seen = "" + deep.call()
seen += "," + deep.wakeup(10)
seen += "," + deep.wakeup(20)
row("nested frames", seen + " -> " + deep.wakeup(30))

// A try region opened before a suspend still catches after the wakeup.
function guarded() {
  try {
    suspend("in try")
    throw "after wakeup"
  } catch (e) {
    return "caught " + e
  }
}
local g = newthread(guarded)
row("suspended inside try", g.call())
row("try region after wakeup", g.wakeup())

// The function runs with the root table as this.
::marker <- "root"
local obj = {
  marker = "object"
  function run() { return newthread(function() { return this.marker }).call() }
}
row("this is the root table", obj.run())

// Arguments count as for any call.
function two(a, b = "default") { return a + " " + b }
row("default parameter", newthread(two).call("given"))
row("vararg thread", newthread(function(...) { return vargc }).call(1, 2, 3))
