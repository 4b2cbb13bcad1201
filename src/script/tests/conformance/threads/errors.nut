// Thread errors: calling a thread that is not idle, waking one that is not suspended,
// suspending outside a thread or through a metamethod, a non-function for newthread, and an
// error inside a thread reaching call/wakeup and leaving the thread idle.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

function pauses() { suspend(1); return "ended" }
busy <- newthread(pauses)
busy.call()
row("call on a suspended thread", tryIt(function() { return busy.call() }))
row("still suspended", busy.getstatus())
row("then woken normally", busy.wakeup())

row("wakeup of an idle thread", tryIt(function() { return busy.wakeup(1) }))

function callSelf() { return tryIt(function() { return me.call() }) }
me <- newthread(callSelf)
row("call on a running thread", me.call())
function wakeSelf() { return tryIt(function() { return me2.wakeup() }) }
me2 <- newthread(wakeSelf)
row("wakeup of a running thread", me2.call())

row("suspend outside a thread", tryIt(function() { return suspend(1) }))

// A metamethod runs as a nested call: a suspend inside it cannot stop the thread.
local delegateTable = { function _add(other) { suspend("from _add"); return other } }
viaMeta <- delegate delegateTable : {}
function addInThread() { return tryIt(function() { return viaMeta + 1 }) }
local m = newthread(addInThread)
row("suspend inside a metamethod", m.call())
row("the thread went on and ended", m.getstatus())

row("newthread of an integer", tryIt(function() { return newthread(5) }))
row("newthread of a table", tryIt(function() { return newthread({}) }))

function fails(x) { throw "failed with " + x }
failing <- newthread(fails)
row("error inside the thread", tryIt(function() { return failing.call(7) }))
row("idle after the error", failing.getstatus())
row("called again", tryIt(function() { return failing.call(8) }))

function failsLater() {
  local v = suspend("first")
  return v.missing
}
later <- newthread(failsLater)
row("before the error", later.call())
row("error after wakeup", tryIt(function() { return later.wakeup({}) }))
row("idle after a wakeup error", later.getstatus())
row("callable again", later.call())

row("wrong argument count", tryIt(function() { return newthread(fails).call() }))

// A thread caught by its own try region goes on.
function catches() {
  try { throw "inner" } catch (e) { suspend("caught " + e) }
  return "resumed after catch"
}
local c = newthread(catches)
row("caught inside", c.call())
row("went on", c.wakeup())
