// Arithmetic metamethods: a table's come from its delegate, an instance's from its class.
function row(label, v) { print(label + " = " + v + "\n") }
function tryIt(f) {
  try { return f() } catch (e) { return "error: " + e }
}

class Vec {
  x = 0
  constructor(v) { x = v }
  function _add(o) { return Vec(x + (typeof o == "integer" ? o : o.x)) }
  function _sub(o) { return Vec(x - (typeof o == "integer" ? o : o.x)) }
  function _mul(o) { return Vec(x * o) }
  function _div(o) { return Vec(x / o) }
  function _modulo(o) { return Vec(x % o) }
  function _unm() { return Vec(-x) }
}
class Derived extends Vec {}
class Plain {}
class Both {
  function _add(o) { return "added" }
  function _tostring() { return "B" }
}
class Bad { function _mul(o) { throw "boom" } }

a <- Vec(7)
local b = Vec(2)
row("_add", (a + b).x)
row("_sub", (a - b).x)
row("_mul", (a * 3).x)
row("_div", (a / 2).x)
row("_modulo", (a % 4).x)
row("_unm", (-a).x)
row("inherited _add", (Derived(4) + 1).x)
local c = Vec(1)
c += b
row("+= through _add", c.x)
c -= 1
row("-= through _sub", c.x)
local d = Vec(5)
d++
row("++ through _add", d.x)
d--
row("-- through _sub", d.x)
local e = Vec(1)
local old = e++
row("postfix gives the old value", old.x + " " + e.x)
++e
row("prefix ++", e.x)

// Never on the right operand; nothing without the metamethod.
row("right operand", tryIt(function() { return 1 + a }))
row("right operand *", tryIt(function() { return 2 * a }))
row("no metamethod", tryIt(function() { return Plain() * 2 }))
row("no _unm", tryIt(function() { return -Plain() }))
row("error inside propagates", tryIt(function() { return Bad() * 1 }))

// Concatenation with a string wins over _add.
row("string on the right", Both() + "x")
row("string on the left", "x" + Both())
row("no string", Both() + 1)

// Tables: the delegate holds them, through the delegate's own chain.
meta <- { _add = function(o) { return "t+" + o }, _unm = function() { return "neg" } }
local t = delegate meta : {}
row("table _add", t + 1)
row("table _unm", -t)
local t2 = delegate (delegate meta : {}) : {}
row("delegate of the delegate", t2 + 2)
local tv = delegate { _sub = function(o) { return this.v - o } } : { v = 10 }
row("this is the table", tv - 3)
own <- { _add = function(o) { return "own" } }
row("own slot is no metamethod", tryIt(function() { return own + 1 }))
tg <- t
row("own slot, right operand", tryIt(function() { return 1 + tg }))
local tc = delegate { _add = function(o) { return this.v + o } } : { v = 4 }
tc++
row("++ on a table", tc)
