// Function default delegate: call, pcall, acall and pacall with an explicit this.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

local obj = { name = "obj" }
local other = { name = "other" }
function describe(a = "-", b = "-") { return this.name + " " + a + " " + b }
::name <- "root"

row("call", describe.call(obj, 1, 2))
row("call without arguments", describe.call(other))
row("pcall", describe.pcall(obj, "x"))
row("acall", describe.acall([obj, 3, 4]))
row("pacall", describe.pacall([other, 5]))
row("acall with this only", describe.acall([obj]))
function isNull() { return this == null }
row("acall of an empty array", isNull.acall([]))
row("call with a null this", isNull.call(null))
row("call of a vararg function", (function(...) { return vargc }).call(null, 1, 2, 3))
row("acall forwards many", (function(...) { return vargc + " " + vargv[vargc - 1] })
    .acall([null, 1, 2, 3, 4, 5, 6, 7, 8, 9]))

// Errors reach the caller of call and pcall alike.
function fails() { throw "failed " + this.name }
row("call error", tryIt(function() : (obj) { return fails.call(obj) }))
row("pcall error", tryIt(function() : (obj) { return fails.pcall(obj) }))
row("acall error", tryIt(function() : (obj) { return fails.acall([obj]) }))
row("pacall error", tryIt(function() : (obj) { return fails.pacall([obj]) }))
row("wrong count through call", tryIt(function() : (obj) {
  return (function(a) { return a }).call(obj)
}))
row("call without this", tryIt(function() { return describe.call() }))
row("acall of a non-array", tryIt(function() { return describe.acall(1) }))

// Natives through call and pcall.
row("native through call", type.call(null, 5))
row("native through pcall", type.pcall(null, "s"))
row("native through acall", type.acall([null, 1.5]))
row("native error through pcall", tryIt(function() { return assert.pcall(null, false) }))
row("native tostring through call", (1).tostring.call(42))

// A generator function through call gives a generator.
function counter(n) { for (local i = 0; i < n; ++i) yield i }
local g = counter.call(obj, 3)
row("generator through call", typeof g + " " + resume g + " " + resume g)
local g2 = counter.acall([obj, 1])
row("generator through acall", typeof g2 + " " + g2.getstatus())

row("typeof method", typeof describe.call)
row("tostring", describe.tostring().slice(0, 12))
row("weakref", describe.weakref().ref() == describe)
row("call is no slot", "call" in describe)
