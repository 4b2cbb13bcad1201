// Members after declaration, shared defaults, statics and what an instance refuses.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class Foo {
  list = [0]
  tbl = {}
  n = 0
  static count = 1
  function m() { return "m" }
}

// Before the first instance members may be added both ways.
Foo.extra <- 10
function Foo::added() { return "added " + n }
Foo.n = 5

local a = Foo()
local b = Foo()
row("member added with <-", a.extra)
row("method added with ::", a.added())
row("changed default", b.n)

// 2.2: nothing can be added once an instance exists.
row("<- after instance", tryIt(function() { Foo.late <- 1 }))
row(":: after instance", tryIt(function() { function Foo::late2() {} }))
Foo.n = 9
row("changing a member afterwards", Foo.n + " " + Foo().n + " " + a.n)

// Defaults are the same objects in every instance.
a.list[0] = 42
a.tbl.k <- "shared"
row("shared default array", b.list[0])
row("shared default table", b.tbl.k)
a.list = [1]
row("replaced field stays own", a.list[0] + " " + b.list[0])

// Fields are settable; other writes are refused.
a.n = 3
row("field set", a.n + " " + b.n)
row("new slot on instance", tryIt(function():(a) { a.fresh <- 1 }))
row("assign missing key", tryIt(function():(a) { a.fresh = 1 }))
row("replace method", tryIt(function():(a) { a.m = function() { return "x" } }))
row("method kept", a.m())
row("static through instance", tryIt(function():(a) { a.count = 2 }))
row("static read through instance", a.count)
Foo.count = 7
row("static shared", a.count + " " + b.count)
row("delete from instance", tryIt(function():(a) { delete a.n }))
row("delete from class", tryIt(function() { delete Foo.n }))
row("missing member", tryIt(function():(a) { return a.nothing }))

// clone copies the field values and runs no constructor.
class Counted {
  v = 0
  constructor() { ::made <- (::made + 1) }
}
::made <- 0
local c = Counted()
c.v = 8
local d = clone c
c.v = 1
row("clone keeps values", d.v + " " + (d instanceof Counted) + " " + ::made)
