// Threads inside threads, generators inside threads, and the root and const tables, print and
// the error values shared with the VM.
function row(label, v) { print(label + " = " + v + "\n") }

function innerWork() {
  local v = suspend("inner paused")
  return "inner done with " + v
}
function outerWork() {
  local it = newthread(innerWork)
  local first = it.call()
  local woken = suspend(first + ", inner " + it.getstatus())
  return woken + " / " + it.wakeup("outer's value") + ", inner " + it.getstatus()
}
local ot = newthread(outerWork)
row("inner thread suspended", ot.call())
row("outer wakes the inner", ot.wakeup("outer woken"))

// A generator resumed inside a thread, across the thread's suspends.
function numbers() { yield 1; yield 2; return 3 }
function drive() {
  local g = numbers()
  local a = resume g
  suspend(a)
  local b = resume g
  suspend(b + ", " + g.getstatus())
  return resume g
}
local d = newthread(drive)
local seen = d.call() + " | " + d.wakeup() + " | " + d.wakeup()
row("generator inside a thread", seen)

// A generator's body may not suspend the thread through foreach either: it is a script frame.
function yielder() {
  suspend("from the generator body")
  yield "after"
}
function loops() {
  local out = ""
  foreach (v in yielder()) out += v
  return out
}
local l = newthread(loops)
row("suspend in a generator body", l.call())
row("loop finished", l.wakeup())

// `return suspend(v)` in a generator body: the wakeup value is what the generator returns.
function genTail() { yield 1; return suspend("tail in generator") }
function driveTail() { local g = genTail(); resume g; local r = resume g; return "returned " + r }
local dt = newthread(driveTail)
row("tail suspend in a generator", dt.call())
row("generator returned the wakeup value", dt.wakeup("w"))

// Same root table, const table and print.
const LIMIT = 7
enum Colour { red, green = 5 }
function shares() {
  ::written <- "by the thread"
  print("printed from the thread\n")
  return LIMIT + Colour.green + ::fromMain
}
::fromMain <- 100
row("const and root read", newthread(shares).call())
row("root slot written by the thread", written)

// A thread started inside a thread that then fails leaves both usable.
function failingInner() { throw "inner failure" }
function catchesInner() {
  try { newthread(failingInner).call() } catch (e) { return "caught " + e }
}
local ci = newthread(catchesInner)
row("inner failure caught by the outer thread", ci.call())
row("outer status", ci.getstatus())

// A thread suspended inside another one can be woken from anywhere.
function innerB() { local v = suspend("B first"); return "B got " + v }
function outerA() { ::bThread <- newthread(innerB); suspend(::bThread.call()); return "A done" }
local a = newthread(outerA)
row("A suspends with B's value", a.call())
row("main wakes B directly", ::bThread.wakeup("from main"))
row("A finishes", a.wakeup())
