// The debug hook: "c" and "r" for script calls, "l" for each new line in code compiled with debug
// info; its this is the root table; null removes it; an error inside it is dropped.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}
::events <- ""
function hook(event, src, line, name) { ::events += event + " " + name + " " + src + ":" + line + "; " }
function callee(x) { local y = x * 2; return y }
function tail() { return callee(2) }

setdebughook(hook)
callee(1)
setdebughook(null)
row("without debug info", ::events)

::events = ""
setdebughook(hook)
tail()
setdebughook(null)
row("a tail call", ::events)

function counter() { yield 1; yield 2 }
::events = ""
setdebughook(hook)
local gen = counter()
resume gen
setdebughook(null)
row("a generator made, resumed, yielding", ::events)

enabledebuginfo(true)
local g = compilestring("local a = 1\nlocal b = a + 1\nreturn b\n", "dbg.nut")
local h = compilestring("local v = ::callee(3)\nreturn v", "dbg2.nut")
enabledebuginfo(null)
local plain = compilestring("local a = 1\nreturn a", "plain.nut")
::events = ""
setdebughook(hook)
local r = g()
setdebughook(null)
row("with debug info", ::events)
row("its result", r)
::events = ""
setdebughook(hook)
h()
setdebughook(null)
row("calling code without it", ::events)
::events = ""
setdebughook(hook)
plain()
setdebughook(null)
row("compiled after enabledebuginfo(null)", ::events)

// Any value but null enables it (reference 15).
enabledebuginfo(false)
local k = compilestring("return 1", "dbg3.nut")
enabledebuginfo(null)
::events = ""
setdebughook(hook)
k()
setdebughook(null)
row("enabledebuginfo(false)", ::events)

setdebughook(function(e, s, l, n) { throw "hook failed" })
row("an error in the hook is dropped", callee(5))
setdebughook(function(e, s, l, n) { ::hookThis <- this })
callee(1)
setdebughook(null)
row("the hook's this is the root table", ::hookThis == getroottable())
::count <- 0
setdebughook(function(e, s, l, n) { ::count++; setdebughook(null) })
callee(1)
row("a hook removing itself ran", ::count)
row("setdebughook gives", setdebughook(null))
row("setdebughook(5)", tryIt(function() { return setdebughook(5) }))
row("enabledebuginfo()", tryIt(function() { return enabledebuginfo() }))
row("enabledebuginfo gives", enabledebuginfo(null))
